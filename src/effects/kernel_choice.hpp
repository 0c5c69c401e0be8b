// Which kernels the effects use: the fastest set the processor has (AVX-512,
// AVX2 or SSE4.1 on x86-64), or at most a given set (for tests and
// benchmarks), or only the portable C++ loops, which every other machine
// with a vector unit runs. The WebAssembly build has kernels of its own
// (WebAssembly SIMD), and the AArch64 build too (NEON, which every such
// processor has), used unless the portable loops are chosen. A machine with
// no vector unit (a 386 or 486 with its 387: the DOS program) runs the
// scalar kernels, 32-bit integer loops a word or a pixel at a time; any
// build can be asked for them. Tests check every set the machine has
// against the reference, the WebAssembly ones under Node.
//
// A set is a table of functions for each effect (the ring field's, the
// rotozoomer's, the trail blend's loop), filled here once for each choice;
// the effects call through the table in use and never ask again which set
// it is. Each set's kernels live in files of their own, named for it, in
// each effect's folder (rings/, rotozoom/, blend/).
#pragma once

#include "ringzoom/types.hpp"

// Where the hand-written x86 kernels can be built (GCC or clang on x86-64);
// they are used only where the processor has what they need.
#if defined(__x86_64__) && defined(__GNUC__)
#define RINGZOOM_X86_KERNELS 1
#include <immintrin.h>
#endif

// The NEON kernels, for 64-bit ARM.
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__GNUC__)
#define RINGZOOM_NEON_KERNELS 1
#include <arm_neon.h>
#endif

// A build for a processor with no vector unit: the scalar kernels are its
// own (GCC's vectors would become loops of single lanes there).
#if !defined(__SSE2__) && !defined(__ARM_NEON) && !defined(__wasm_simd128__) && !defined(__ALTIVEC__)
#define RINGZOOM_NO_VECTOR_UNIT 1
#endif

// There, on a 386 (the DOS program, and its objects hosted on Linux/i386),
// the scalar kernels' inner loops are written in its own instructions:
// GCC's take a third more of them, keeping loop values in memory.
#if defined(RINGZOOM_NO_VECTOR_UNIT) && defined(__i386__) && defined(__GNUC__) && !defined(__PIC__)
#define RINGZOOM_I386_LOOPS 1
#endif

namespace ringzoom {

// From the most to the least: each allows the sets after it.
enum class KernelChoice { fastest, avx512, avx2, sse41, portable, scalar };

void choose_kernels(KernelChoice choice);

// Whether the processor has what a set needs (fastest and portable: yes).
bool kernels_available(KernelChoice choice);
// The kernels in use now, by name: "avx512", "avx2", "sse41", "simd128",
// "neon", "portable" or "scalar" (--kernels= names all but simd128 and neon,
// which the fastest choice picks on their machines).
const char* kernels_in_use();
const char* kernel_choice_name(KernelChoice choice);

struct RingKernels;      // effects/rings/ring_kernels.hpp
struct RotozoomKernels;  // effects/rotozoom/fixed_point.hpp

// One set: the best the processor has and the choice allows, in this one
// order, avx512 > avx2 > sse41 (the rotozoomer's gather only) > simd128
// (WebAssembly) or neon (AArch64) > portable > scalar.
struct KernelSet {
    const char* name;
    const RingKernels* rings;
    const RotozoomKernels* rotozoom;
    void (*blend)(Frame& blur, const Frame& image);
    // The loops that the compiler vectorises (the effects' own and the
    // picture scaler's) run as AVX2 code with the avx2 and avx512 sets, as
    // the baseline's otherwise (avx2_loops.hpp).
    bool avx2_loops;
};

// The set in use; an effect takes it once at a frame's start.
const KernelSet& kernels();

}  // namespace ringzoom
