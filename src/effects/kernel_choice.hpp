// Which hand-written vector kernels the production kernels use: the fastest
// the processor has (AVX-512, AVX2 or SSE4.1 on x86-64), or at most a given
// set (for tests and benchmarks), or only the portable C++ loops, which
// every other machine runs. The WebAssembly build has kernels of its own
// (WebAssembly SIMD), used unless the portable loops are chosen. Tests check
// every set the machine has against the reference, the WebAssembly ones
// under Node.
#pragma once

// Where the hand-written x86 kernels can be built (GCC or clang on x86-64);
// they are used only where the processor has what they need.
#if defined(__x86_64__) && defined(__GNUC__)
#define RINGZOOM_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace ringzoom {

// From the most to the least: each allows the sets after it.
enum class KernelChoice { fastest, avx512, avx2, sse41, portable };

void choose_kernels(KernelChoice choice);

// The kernels an effect uses for a whole frame, chosen once for it, at its
// start: the best the processor has and the choice allows, in this one
// order, avx512 > avx2 > sse41 (the rotozoomer's gather only) > simd128
// (WebAssembly) > portable. The effects' own loops that the compiler
// vectorises run as AVX2 code with the avx2 and avx512 kernels
// (avx2_loops), as the baseline's otherwise.
enum class RowKernel { portable, sse41, avx2, avx512, simd128 };
RowKernel row_kernel();
inline bool avx2_loops(RowKernel kernel) { return kernel == RowKernel::avx2 || kernel == RowKernel::avx512; }

// Whether the processor has what a set needs (fastest and portable: yes).
bool kernels_available(KernelChoice choice);
// The kernels in use now, by name: "avx512", "avx2", "sse41", "simd128" or
// "portable", as --kernels= names them.
const char* kernels_in_use();
const char* kernel_choice_name(KernelChoice choice);

}  // namespace ringzoom
