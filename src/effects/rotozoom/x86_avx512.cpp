// The rotozoomer of the avx512 set (AVX-512BW): 32 columns a vector, the
// carries and the columns inside a negative span as lane masks. A block
// takes about half the vector instructions of two AVX2 blocks, and its
// offsets go to the avx2 set's gather, sixteen at a time; the near pixels
// come from a mask register. The compiler's loops are the avx2 set's.
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_X86_KERNELS

#include "effects/rotozoom/x86_avx2.hpp"

namespace ringzoom {

namespace {

struct Axis512 {
    __m512i whole[2], step, carry_key, begin, end;
    __attribute__((target("avx512f,avx512bw"))) Axis512(const RowTerm& row, Span span)
        : whole{_mm512_set1_epi16(static_cast<std::int16_t>(row.whole[0])),
                _mm512_set1_epi16(static_cast<std::int16_t>(row.whole[1]))},
          step(_mm512_sub_epi16(whole[1], whole[0])),
          carry_key(_mm512_set1_epi16(row.carry_key)),
          begin(_mm512_set1_epi16(static_cast<std::int16_t>(span.begin))),
          end(_mm512_set1_epi16(static_cast<std::int16_t>(span.end))) {}
};

// The wrapped source positions on one axis for the 32 columns from c0.
template <int PERIOD>
[[gnu::always_inline]] inline __attribute__((target("avx512f,avx512bw"))) __m512i axis_wholes(const Columns& t,
                                                                                            const Axis512& row,
                                                                                            Span span, int c0) {
    constexpr int WIDTH = 32;
    __m512i sum;
    if (c0 >= span.begin && c0 + WIDTH <= span.end) {
        sum = _mm512_add_epi16(_mm512_loadu_si512(t.whole + c0), row.whole[1]);
    } else {
        sum = _mm512_add_epi16(_mm512_loadu_si512(t.whole + c0), row.whole[0]);
        if (c0 + WIDTH > span.begin && c0 < span.end) {  // across the span's edge
            const __m512i column = _mm512_loadu_si512(COLUMN_INDEX.data() + c0);
            const __mmask32 inside =
                _mm512_mask_cmplt_epi16_mask(_mm512_cmpge_epi16_mask(column, row.begin), column, row.end);
            sum = _mm512_mask_add_epi16(sum, inside, sum, row.step);
        }
    }
    const __mmask32 carry = _mm512_cmpgt_epi16_mask(row.carry_key, _mm512_loadu_si512(t.carry_key + c0));
    sum = _mm512_mask_add_epi16(sum, carry, sum, _mm512_set1_epi16(1));  // < 2 * PERIOD
    return _mm512_min_epu16(sum, _mm512_sub_epi16(sum, _mm512_set1_epi16(PERIOD)));
}

__attribute__((target("avx512f,avx512bw,bmi"))) void rows(const std::uint8_t* src, const Columns& cu,
                                                          const Columns& cv, const RowTerms& rows_u,
                                                          const RowTerms& rows_v, std::uint8_t* dst) {
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        const FrameRow row = frame_row(rows_u, rows_v, r);
        const Axis512 ru(row.ru, row.nu), rv(row.rv, row.nv);
        alignas(64) std::uint16_t offset[SCREEN_WIDTH];
        for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += 32) {
            const __m512i sx = axis_wholes<SCREEN_WIDTH>(cu, ru, row.nu, c0);
            const __m512i sy = axis_wholes<SCREEN_HEIGHT>(cv, rv, row.nv, c0);
            _mm512_storeu_si512(offset + c0, _mm512_add_epi16(_mm512_mullo_epi16(sy, _mm512_set1_epi16(SCREEN_WIDTH)), sx));
        }
        gather_row_bmi(src, offset, dst + r * SCREEN_WIDTH);
    }
}

__attribute__((target("avx512f,avx512bw"))) void find_near(const Columns& cu, const Columns& cv, const RowTerm& ru,
                                                           const RowTerm& rv, NearPixels& near) {
    const __m512i fu = _mm512_set1_epi16(static_cast<std::int16_t>(ru.fraction));
    const __m512i fv = _mm512_set1_epi16(static_cast<std::int16_t>(rv.fraction));
    const __m512i near_key = _mm512_set1_epi16(NEAR_KEY);
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += 32) {
        const __m512i keys = _mm512_min_epu16(_mm512_add_epi16(_mm512_loadu_si512(cu.fraction + c0), fu),
                                              _mm512_add_epi16(_mm512_loadu_si512(cv.fraction + c0), fv));
        for (auto bits = static_cast<std::uint32_t>(_mm512_cmple_epu16_mask(keys, near_key)); bits != 0;
             bits &= bits - 1)
            near.add(c0 + __builtin_ctz(bits));
    }
}

}  // namespace

const RotozoomKernels ROTOZOOM_KERNELS_AVX512{fill_columns_avx2, row_terms_avx2, rows, find_near, near_offsets_avx2,
                                              gather_row_bmi};

}  // namespace ringzoom

#endif
