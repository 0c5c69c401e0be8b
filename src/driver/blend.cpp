#include "driver/blend.hpp"

#include "effects/avx2_loops.hpp"
#include "effects/kernel_choice.hpp"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace ringzoom {

namespace {

RINGZOOM_LOOP_BODY void blend_bytes(Frame& blur, const Frame& image) {
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) {
        // floor((a + b) / 2) without the 9-bit sum: the common bits plus half
        // the differing ones. Byte-wide, so the loop vectorises.
        const std::uint8_t a = blur[i], b = image[i];
        blur[i] = static_cast<std::uint8_t>((a & b) + ((a ^ b) >> 1));
    }
}

// Compiled for AVX2 as well as the baseline (avx2_loops.hpp): twice the bytes a vector.
RINGZOOM_AVX2 void blend_bytes_avx2(Frame& blur, const Frame& image) { blend_bytes(blur, image); }
void blend_bytes_baseline(Frame& blur, const Frame& image) { blend_bytes(blur, image); }

}  // namespace

void trail_blend(Frame& blur, const Frame& image) {
    const RowKernel kernel = row_kernel();
#ifdef __wasm_simd128__
    // WebAssembly has no byte shift (browsers make one of three steps):
    // the rounding-up average less the bit it rounded up by.
    if (kernel == RowKernel::simd128) {
        const v128_t one = wasm_i8x16_splat(1);
        for (std::size_t i = 0; i < FRAME_BYTES; i += 16) {
            const v128_t a = wasm_v128_load(&blur[i]), b = wasm_v128_load(&image[i]);
            wasm_v128_store(&blur[i], wasm_i8x16_sub(wasm_u8x16_avgr(a, b), wasm_v128_and(wasm_v128_xor(a, b), one)));
        }
        return;
    }
#endif
    if (avx2_loops(kernel)) blend_bytes_avx2(blur, image);
    else blend_bytes_baseline(blur, image);
}

}  // namespace ringzoom
