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

// Whether to use the AVX-512 kernels; the AVX2 ones; the SSE4.1 gather.
bool use_avx512_kernels();
bool use_avx2_kernels();
bool use_sse41_kernels();
#ifdef __wasm_simd128__
bool use_simd128_kernels();
#endif

// The row kernels an effect uses for a whole frame, chosen once for it: the
// best set allowed, as for the uses above.
enum class RowKernel { portable, avx2, avx512, simd128 };
RowKernel row_kernel();

// Whether the processor has what a set needs (fastest and portable: yes).
bool kernels_available(KernelChoice choice);
// The best set in use now: "avx512", "avx2", "sse4.1", "simd128" (WebAssembly)
// or "portable".
const char* kernels_in_use();
const char* kernel_choice_name(KernelChoice choice);

}  // namespace ringzoom
