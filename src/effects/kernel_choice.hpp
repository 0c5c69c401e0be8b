// Which hand-written vector kernels the production kernels use: the fastest
// the processor has (AVX2 or SSE4.1 on x86-64), or only the portable C++
// loops, which every other machine and the web build run. Tests check both
// against the reference.
#pragma once

// Where the hand-written x86 kernels can be built (GCC or clang on x86-64);
// they are used only where the processor has what they need.
#if defined(__x86_64__) && defined(__GNUC__)
#define RINGZOOM_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace ringzoom {

enum class KernelChoice { fastest, portable };

void choose_kernels(KernelChoice choice);

// Whether to use the AVX2 kernels; the SSE4.1 gather.
bool use_avx2_kernels();
bool use_sse41_kernels();

}  // namespace ringzoom
