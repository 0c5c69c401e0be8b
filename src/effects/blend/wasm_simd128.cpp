#ifdef __wasm_simd128__

#include <wasm_simd128.h>

#include "effects/blend/blend_kernels.hpp"

namespace ringzoom {

// WebAssembly has no byte shift (browsers make one of three steps): the
// rounding-up average less the bit it rounded up by.
void blend_simd128(Frame& blur, const Frame& image) {
    const v128_t one = wasm_i8x16_splat(1);
    for (std::size_t i = 0; i < FRAME_BYTES; i += 16) {
        const v128_t a = wasm_v128_load(&blur[i]), b = wasm_v128_load(&image[i]);
        wasm_v128_store(&blur[i], wasm_i8x16_sub(wasm_u8x16_avgr(a, b), wasm_v128_and(wasm_v128_xor(a, b), one)));
    }
}

}  // namespace ringzoom

#endif
