// The ring field's row with AVX2 intrinsics: the compiler's version masks
// each lane before packing it to bytes, which the values (0 to 256, and 256
// only where the pixel is redone) never need.
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_X86_KERNELS

#include "effects/rings/ring_kernels.hpp"

namespace ringzoom {

namespace {

__attribute__((target("avx2"))) bool ring_row_avx2(std::uint8_t* __restrict out, const float* __restrict s128_row,
                                                   const float* __restrict q_row, Untrusted& untrusted) {
    const __m256 offset = _mm256_set1_ps(384.0f);
    const __m256i base = _mm256_set1_epi32(static_cast<int>(W_BASE - 2));
    const __m256i fraction_mask = _mm256_set1_epi32(0x7FFF);
    const __m256i untrusted_below = _mm256_set1_epi32(NEAR_FRACTION + 1);
    bool any = false;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        __m256i shifted[4], nearest = fraction_mask;
        for (int k = 0; k < 4; ++k) {
            const int c = chunk * CHUNK + 8 * k;
            const __m256 w = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(s128_row + c), _mm256_loadu_ps(q_row + c)),
                                           offset);
            shifted[k] = _mm256_sub_epi32(_mm256_castps_si256(w), base);
            nearest = _mm256_min_epi32(nearest, _mm256_and_si256(shifted[k], fraction_mask));
            shifted[k] = _mm256_srli_epi32(shifted[k], 15);
        }
        const __m256i words = _mm256_packus_epi16(_mm256_packus_epi32(shifted[0], shifted[1]),
                                                  _mm256_packus_epi32(shifted[2], shifted[3]));
        // The packs work within 128-bit halves: put the four quarters back in order.
        const __m256i bytes = _mm256_permutevar8x32_epi32(words, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + chunk * CHUNK), bytes);
        const bool near = _mm256_movemask_epi8(_mm256_cmpgt_epi32(untrusted_below, nearest)) != 0;
        untrusted.lanes[chunk] = whole_chunk_if(near);
        any |= near;
    }
    return any;
}

bool render(Frame& out, RowStart at) { return render_float_rows(out, at, ring_row_avx2); }

}  // namespace

const RingKernels RING_KERNELS_AVX2{prepare_float_tables, render};

}  // namespace ringzoom

#endif
