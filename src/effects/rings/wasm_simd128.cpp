// The ring field's row with WebAssembly SIMD: the compiler's version moves
// each group of four pixels to bytes with a shuffle and a store of its own;
// two saturating narrowings pack sixteen at once (256 to 255, for pixels
// redone). As in the AVX-512 kernel the sum takes 384 plus 2 units, so w's
// bits hold the field as they are; the bits above it are taken less
// 256.0f's once a pair of vectors is narrowed to 16 bits.
#ifdef __wasm_simd128__

#include <wasm_simd128.h>

#include "effects/rings/ring_kernels.hpp"

namespace ringzoom {

namespace {

[[gnu::noinline]] bool ring_row_wasm(std::uint8_t* __restrict out, const float* __restrict s128_row,
                                     const float* __restrict q_row, Untrusted& untrusted) {
    const v128_t offset = wasm_f32x4_splat(384.0f + 2 * 0x1p-15f);
    const v128_t base = wasm_i16x8_splat(static_cast<std::int16_t>(W_BASE >> 15));
    const v128_t fraction_mask = wasm_i32x4_splat(0x7FFF);
    bool any = false;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        v128_t nearest = fraction_mask;
        for (int half = 0; half < 2; ++half) {
            v128_t pixels[4];
            for (int k = 0; k < 4; ++k) {
                const int c = chunk * CHUNK + 16 * half + 4 * k;
                const v128_t w = wasm_f32x4_add(wasm_f32x4_mul(wasm_v128_load(s128_row + c), wasm_v128_load(q_row + c)),
                                                offset);
                nearest = wasm_u32x4_min(nearest, wasm_v128_and(w, fraction_mask));
                pixels[k] = wasm_u32x4_shr(w, 15);
            }
            const v128_t low = wasm_i16x8_sub(wasm_u16x8_narrow_i32x4(pixels[0], pixels[1]), base);
            const v128_t high = wasm_i16x8_sub(wasm_u16x8_narrow_i32x4(pixels[2], pixels[3]), base);
            wasm_v128_store(out + chunk * CHUNK + 16 * half, wasm_u8x16_narrow_i16x8(low, high));
        }
        const bool near = wasm_v128_any_true(wasm_u32x4_le(nearest, wasm_i32x4_splat(NEAR_FRACTION)));
        untrusted.lanes[chunk] = whole_chunk_if(near);
        any |= near;
    }
    return any;
}

bool render(Frame& out, RowStart at) { return render_float_rows(out, at, ring_row_wasm); }

}  // namespace

const RingKernels RING_KERNELS_SIMD128{prepare_float_tables, render};

}  // namespace ringzoom

#endif
