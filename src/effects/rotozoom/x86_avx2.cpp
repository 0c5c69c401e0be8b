// The rotozoomer of the avx2 set: the vector-extension rows (lanes.hpp) and
// the compiler's loops as AVX2 code, the near pixels found from a byte
// mask, the gather with BMI1. A row's offsets are stored, then gathered from
// memory: taken from the vector registers instead, each block's offsets
// cost a chain of moves and extracts that was slower than the store and the
// loads (with AVX-512 a third slower, with AVX2 a little).
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_X86_KERNELS

#include "effects/rotozoom/lanes.hpp"
#include "effects/rotozoom/terms.hpp"
#include "effects/rotozoom/x86_avx2.hpp"
#include "effects/rotozoom/x86_gather.hpp"

namespace ringzoom {

__attribute__((target("sse4.1,bmi"))) void gather_row_bmi(const std::uint8_t* __restrict src,
                                                         const std::uint16_t* __restrict offset,
                                                         std::uint8_t* __restrict out) {
    gather_sixteens<ExtractedOffsets>(src, offset, out);
}

RINGZOOM_AVX2 void fill_columns_avx2(Columns& columns, double step, int period) {
    fill_columns_body(columns, step, period);
}
RINGZOOM_AVX2 void row_terms_avx2(double column_step, double row_step, int centre, int period, RowTerms& terms) {
    row_terms_body(column_step, row_step, centre, period, terms);
}
RINGZOOM_AVX2 void near_offsets_avx2(Rotation f, const std::int32_t* __restrict x, const std::int32_t* __restrict y,
                                     int count, std::int32_t* __restrict offset) {
    near_offsets_body(f, x, y, count, offset);
}

namespace {

__attribute__((target("avx2,bmi"))) void rows(const std::uint8_t* src, const Columns& cu, const Columns& cv,
                                              const RowTerms& rows_u, const RowTerms& rows_v, std::uint8_t* dst) {
    lanes_rows<gather_row_bmi>(src, cu, cv, rows_u, rows_v, dst);
}

// The lanes at most NEAR_KEY from a byte mask (two bits a lane).
__attribute__((target("avx2"))) void find_near(const Columns& cu, const Columns& cv, const RowTerm& ru,
                                               const RowTerm& rv, NearPixels& near) {
    const __m256i fu = _mm256_set1_epi16(static_cast<std::int16_t>(ru.fraction));
    const __m256i fv = _mm256_set1_epi16(static_cast<std::int16_t>(rv.fraction));
    const __m256i near_key = _mm256_set1_epi16(NEAR_KEY);
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += 16) {
        const __m256i keys = _mm256_min_epu16(
            _mm256_add_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(cu.fraction + c0)), fu),
            _mm256_add_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(cv.fraction + c0)), fv));
        const __m256i lanes = _mm256_cmpeq_epi16(_mm256_min_epu16(keys, near_key), keys);  // keys <= NEAR_KEY
        for (auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes)) & 0x55555555u; bits != 0;
             bits &= bits - 1)
            near.add(c0 + __builtin_ctz(bits) / 2);
    }
}

}  // namespace

const RotozoomKernels ROTOZOOM_KERNELS_AVX2{fill_columns_avx2, row_terms_avx2, rows, find_near, near_offsets_avx2,
                                            gather_row_bmi};

}  // namespace ringzoom

#endif
