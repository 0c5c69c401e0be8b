// The ring field's row with AVX-512: 16 lanes and fewer operations a pixel.
// The sum takes 384 plus 2 units, so w's bits already hold the shifted
// field: within [256, 512) adding whole float steps rounds the same, and a
// w pushed to 512 or just past it has a field of 0 or 1, so it is looked at
// again as before. The field's bits above NEAR_FRACTION are tested at once
// into a lane mask, which marks just the pixels to look at again, and each
// pixel is the low byte of the bits above the field (256.0f has none there).
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_X86_KERNELS

#include "effects/rings/ring_kernels.hpp"

namespace ringzoom {

namespace {

// (GCC 12's AVX-512 header warns of its own undefined vectors: not ours.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((target("avx512f"))) bool ring_row_avx512(std::uint8_t* __restrict out,
                                                       const float* __restrict s128_row,
                                                       const float* __restrict q_row, Untrusted& untrusted) {
    const __m512 offset = _mm512_set1_ps(384.0f + 2 * 0x1p-15f);
    const __m512i trusted_bits = _mm512_set1_epi32(0x7FFF & ~NEAR_FRACTION);
    std::uint32_t any = 0;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        std::uint32_t near = 0;
        for (int k = 0; k < 2; ++k) {
            const int c = chunk * CHUNK + 16 * k;
            const __m512i w = _mm512_castps_si512(
                _mm512_add_ps(_mm512_mul_ps(_mm512_loadu_ps(s128_row + c), _mm512_loadu_ps(q_row + c)), offset));
            near |= static_cast<std::uint32_t>(_mm512_testn_epi32_mask(w, trusted_bits)) << (16 * k);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm512_cvtepi32_epi8(_mm512_srli_epi32(w, 15)));
        }
        untrusted.lanes[chunk] = near;
        any |= near;
    }
    return any != 0;
}
#pragma GCC diagnostic pop

bool render(Frame& out, RowStart at) { return render_float_rows(out, at, ring_row_avx512); }

}  // namespace

const RingKernels RING_KERNELS_AVX512{prepare_float_tables, render};

}  // namespace ringzoom

#endif
