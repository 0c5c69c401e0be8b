#include "driver/blend.hpp"

#include "effects/kernel_choice.hpp"
#include "effects/vector_clones.hpp"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace ringzoom {

// Compiled for AVX2 as well as the baseline: the loader picks the one the
// processor runs, twice the bytes a vector.
RINGZOOM_VECTOR_CLONES
void trail_blend(Frame& blur, const Frame& image) {
#ifdef __wasm_simd128__
    // WebAssembly has no byte shift (browsers make one of three steps):
    // the rounding-up average less the bit it rounded up by.
    if (use_simd128_kernels()) {
        const v128_t one = wasm_i8x16_splat(1);
        for (std::size_t i = 0; i < FRAME_BYTES; i += 16) {
            const v128_t a = wasm_v128_load(&blur[i]), b = wasm_v128_load(&image[i]);
            wasm_v128_store(&blur[i], wasm_i8x16_sub(wasm_u8x16_avgr(a, b), wasm_v128_and(wasm_v128_xor(a, b), one)));
        }
        return;
    }
#endif
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) {
        // floor((a + b) / 2) without the 9-bit sum: the common bits plus half
        // the differing ones. Byte-wide, so the loop vectorises.
        const std::uint8_t a = blur[i], b = image[i];
        blur[i] = static_cast<std::uint8_t>((a & b) + ((a ^ b) >> 1));
    }
}

}  // namespace ringzoom
