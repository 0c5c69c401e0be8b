/*
 * Picks one table of effect functions from the caller's choice and the processor's features, and
 * keeps a pointer to it for the effects to call through. choose_kernels replaces that pointer; if
 * it is still null, kernels() selects the fastest set and stores it. The tables are constants that
 * live as long as the program, so a reference taken earlier stays valid after a new choice.
 */
#include "effects/kernel_choice.hpp"

#include <atomic>

#include "effects/blend/blend_kernels.hpp"
#include "effects/rings/ring_kernels.hpp"
#include "effects/rotozoom/fixed_point.hpp"

namespace ringzoom {

namespace {

// Every set this build has, each effect's table from the files named for it.
#ifndef RINGZOOM_NO_VECTOR_UNIT
constexpr KernelSet PORTABLE{"portable", &RING_KERNELS_PORTABLE, &ROTOZOOM_KERNELS_PORTABLE, blend_bytes_portable,
                             false};
#endif
#ifdef RINGZOOM_X86_KERNELS
constexpr KernelSet SSE41{"sse41", &RING_KERNELS_PORTABLE, &ROTOZOOM_KERNELS_SSE41, blend_bytes_portable, false};
constexpr KernelSet AVX2{"avx2", &RING_KERNELS_AVX2, &ROTOZOOM_KERNELS_AVX2, blend_bytes_avx2, true};
constexpr KernelSet AVX512{"avx512", &RING_KERNELS_AVX512, &ROTOZOOM_KERNELS_AVX512, blend_bytes_avx2, true};
#endif
#ifdef __wasm_simd128__
constexpr KernelSet SIMD128{"simd128", &RING_KERNELS_SIMD128, &ROTOZOOM_KERNELS_SIMD128, blend_simd128, false};
#endif
#ifdef RINGZOOM_NEON_KERNELS
constexpr KernelSet NEON{"neon", &RING_KERNELS_NEON, &ROTOZOOM_KERNELS_NEON, blend_neon, false};
#endif
#ifdef RINGZOOM_I386_LOOPS
constexpr KernelSet SCALAR{"scalar", &RING_KERNELS_I386, &ROTOZOOM_KERNELS_I386, blend_words_i386, false};
#else
constexpr KernelSet SCALAR{"scalar", &RING_KERNELS_SCALAR, &ROTOZOOM_KERNELS_SCALAR, blend_words, false};
#endif

#ifdef RINGZOOM_X86_KERNELS
struct Cpu {
    bool avx512, avx2, sse41;
    Cpu() {
        // Fills the compiler's CPU data, which may not be ready yet if this runs during static
        // initialisation.
        __builtin_cpu_init();
        // The AVX2 and AVX-512 kernels also use BMI1 (every such processor
        // has it), and the AVX-512 ones the 16-bit lanes of AVX-512BW.
        const bool bmi = __builtin_cpu_supports("bmi");
        avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && bmi;
        avx2 = __builtin_cpu_supports("avx2") && bmi;
        sse41 = __builtin_cpu_supports("sse4.1");
    }
};
#else
struct Cpu {
    bool avx512 = false, avx2 = false, sse41 = false;
};
#endif

const Cpu& cpu() {
    // Detection runs once, on the first call; concurrent first callers wait for it.
    static const Cpu has;
    return has;
}

// The best set the processor has that the choice allows (each choice allows
// the sets after it in KernelChoice).
const KernelSet* best_set(KernelChoice choice) {
    // Must come first: the WebAssembly and NEON tests below rule out only portable.
    if (choice == KernelChoice::scalar) return &SCALAR;
#ifdef RINGZOOM_NO_VECTOR_UNIT
    return &SCALAR;  // the only set of such a build
#else
    // Relies on the enum's order: avx2 (2) allows avx2 and sse41 (3), but not avx512 (1).
    const auto allows = [choice](KernelChoice set) {
        return choice == KernelChoice::fastest || static_cast<int>(choice) <= static_cast<int>(set);
    };
#ifdef RINGZOOM_X86_KERNELS
    // Best first, so a set the processor lacks falls through: avx512 asked of a processor with
    // only AVX2 and BMI1 gives AVX2.
    if (cpu().avx512 && allows(KernelChoice::avx512)) return &AVX512;
    if (cpu().avx2 && allows(KernelChoice::avx2)) return &AVX2;
    if (cpu().sse41 && allows(KernelChoice::sse41)) return &SSE41;
#endif
#ifdef __wasm_simd128__
    if (choice != KernelChoice::portable) return &SIMD128;
#endif
#ifdef RINGZOOM_NEON_KERNELS
    if (choice != KernelChoice::portable) return &NEON;
#endif
    return &PORTABLE;
#endif
}

// Null until the first choice. Relaxed order is enough because the tables are compile-time
// constants, so no earlier write has to become visible with the pointer.
std::atomic<const KernelSet*> in_use{nullptr};

}  // namespace

void choose_kernels(KernelChoice choice) { in_use.store(best_set(choice), std::memory_order_relaxed); }

const KernelSet& kernels() {
    const KernelSet* set = in_use.load(std::memory_order_relaxed);
    if (!set) {
        set = best_set(KernelChoice::fastest);
        in_use.store(set, std::memory_order_relaxed);
    }
    return *set;
}

bool kernels_available(KernelChoice choice) {
    switch (choice) {
    case KernelChoice::avx512: return cpu().avx512;
    case KernelChoice::avx2: return cpu().avx2;
    case KernelChoice::sse41: return cpu().sse41;
    default: return true;
    }
}

// Names the set actually selected, which can be lower than the one asked for.
const char* kernels_in_use() { return kernels().name; }

const char* kernel_choice_name(KernelChoice choice) {
    switch (choice) {
    case KernelChoice::fastest: return "fastest";
    case KernelChoice::avx512: return "avx512";
    case KernelChoice::avx2: return "avx2";
    case KernelChoice::sse41: return "sse41";
    case KernelChoice::portable: return "portable";
    case KernelChoice::scalar: return "scalar";
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn of an
    // unhandled enumerator.
    return "?";
}

}  // namespace ringzoom
