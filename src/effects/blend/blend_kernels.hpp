// The trail blend's loop in each set of kernels: every byte of `blur`
// becomes floor((blur + image) / 2). The rule is the driver's
// (driver/blend.hpp); these are its loops, one file a set.
#pragma once

#include "ringzoom/types.hpp"

namespace ringzoom {

// A byte at a time, as the compiler vectorises it: for the x86-64 baseline
// and every other machine with a vector unit (portable.cpp) ...
void blend_bytes_portable(Frame& blur, const Frame& image);
// ... and the same loop for AVX2: twice the bytes a vector (x86_avx2.cpp).
void blend_bytes_avx2(Frame& blur, const Frame& image);
// Four bytes a 32-bit word, for machines with no vector unit (scalar.cpp),
// and the same in a 386's own instructions (i386.cpp).
void blend_words(Frame& blur, const Frame& image);
void blend_words_i386(Frame& blur, const Frame& image);
// With WebAssembly SIMD (wasm_simd128.cpp) and NEON (neon.cpp).
void blend_simd128(Frame& blur, const Frame& image);
void blend_neon(Frame& blur, const Frame& image);

}  // namespace ringzoom
