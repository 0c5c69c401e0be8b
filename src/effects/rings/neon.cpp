// The ring field's row with NEON, as the WebAssembly kernel: the sum takes
// 384 plus 2 units, so w's bits hold the field as they are. A narrowing
// shift takes the bits above the field to 16-bit lanes, less 256.0f's
// there; a saturating narrowing packs sixteen pixels to bytes (256 to 255,
// for pixels redone); the lanes' smallest field, taken across the vector,
// tells whether a chunk holds one to look at again. (vmulq and vaddq are two
// roundings: the build's -ffp-contract=off keeps GCC from fusing them.)
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_NEON_KERNELS

#include "effects/rings/ring_kernels.hpp"

namespace ringzoom {

namespace {

bool ring_row_neon(std::uint8_t* __restrict out, const float* __restrict s128_row, const float* __restrict q_row,
                   Untrusted& untrusted) {
    const float32x4_t offset = vdupq_n_f32(384.0f + 2 * 0x1p-15f);
    const uint16x8_t base = vdupq_n_u16(static_cast<std::uint16_t>(W_BASE >> 15));
    const uint32x4_t fraction_mask = vdupq_n_u32(0x7FFF);
    bool any = false;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        uint32x4_t nearest = fraction_mask;
        for (int half = 0; half < 2; ++half) {
            uint16x8_t pixels[2];
            for (int k = 0; k < 2; ++k) {
                uint32x4_t w[2];
                for (int j = 0; j < 2; ++j) {
                    const int c = chunk * CHUNK + 16 * half + 8 * k + 4 * j;
                    w[j] = vreinterpretq_u32_f32(
                        vaddq_f32(vmulq_f32(vld1q_f32(s128_row + c), vld1q_f32(q_row + c)), offset));
                    nearest = vminq_u32(nearest, vandq_u32(w[j], fraction_mask));
                }
                pixels[k] = vsubq_u16(vcombine_u16(vshrn_n_u32(w[0], 15), vshrn_n_u32(w[1], 15)), base);
            }
            vst1q_u8(out + chunk * CHUNK + 16 * half,
                     vcombine_u8(vqmovun_s16(vreinterpretq_s16_u16(pixels[0])),
                                 vqmovun_s16(vreinterpretq_s16_u16(pixels[1]))));
        }
        const bool near = vminvq_u32(nearest) <= NEAR_FRACTION;
        untrusted.lanes[chunk] = whole_chunk_if(near);
        any |= near;
    }
    return any;
}

bool render(Frame& out, RowStart at) { return render_float_rows(out, at, ring_row_neon); }

}  // namespace

const RingKernels RING_KERNELS_NEON{prepare_float_tables, render};

}  // namespace ringzoom

#endif
