/*
 * Compiles the same byte loop as AVX2 code, which the avx512 set also uses.
 */
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_X86_KERNELS

#include "effects/blend/blend_kernels.hpp"
#include "effects/blend/bytes.hpp"

namespace ringzoom {

RINGZOOM_AVX2 void blend_bytes_avx2(Frame& blur, const Frame& image) { blend_bytes(blur, image); }

}  // namespace ringzoom

#endif
