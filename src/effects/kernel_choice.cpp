/*
 * Keeps one process-wide cap on the vector sets and combines it with what the processor reports.
 * choose_kernels stores the cap; row_kernel walks the sets from widest to narrowest and returns
 * the first that is both present and allowed. kernels_in_use names that result, while
 * kernels_available asks the processor alone and ignores the cap. In a build with no vector unit
 * the header fixes row_kernel to scalar, so the stored cap has no effect on it.
 */
#include "effects/kernel_choice.hpp"

#include <atomic>

namespace ringzoom {

namespace {

// Relaxed access is enough: the value stands alone and publishes no other data.
std::atomic<KernelChoice> chosen{KernelChoice::fastest};

#ifdef RINGZOOM_X86_KERNELS
struct Cpu {
    bool avx512, avx2, sse41;
    Cpu() {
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

// Detection runs once, on the first call; initialisation of a local static is thread-safe.
const Cpu& cpu() {
    static const Cpu has;
    return has;
}

#ifndef RINGZOOM_NO_VECTOR_UNIT
// Whether the choice allows a set of this rank (avx512 1 ... scalar 5).
bool allows(KernelChoice set) {
    const KernelChoice now = chosen.load(std::memory_order_relaxed);
    // Relies on the enum's order. With sse41 chosen (3), avx2 (2) is refused since 3 > 2, while
    // sse41 and portable (4) pass.
    return now == KernelChoice::fastest || static_cast<int>(now) <= static_cast<int>(set);
}
#endif

}  // namespace

void choose_kernels(KernelChoice choice) { chosen.store(choice, std::memory_order_relaxed); }

#ifndef RINGZOOM_NO_VECTOR_UNIT
RowKernel row_kernel() {
    if (cpu().avx512 && allows(KernelChoice::avx512)) return RowKernel::avx512;
    if (cpu().avx2 && allows(KernelChoice::avx2)) return RowKernel::avx2;
    if (cpu().sse41 && allows(KernelChoice::sse41)) return RowKernel::sse41;
    const KernelChoice now = chosen.load(std::memory_order_relaxed);
#ifdef __wasm_simd128__
    if (now != KernelChoice::portable && now != KernelChoice::scalar) return RowKernel::simd128;
#endif
#ifdef RINGZOOM_NEON_KERNELS
    // An x86 cap such as sse41 still gives neon here; only portable and scalar turn it off.
    if (now != KernelChoice::portable && now != KernelChoice::scalar) return RowKernel::neon;
#endif
    // Also reached when the cap names a set the processor lacks, which then falls back to
    // portable.
    return now == KernelChoice::scalar ? RowKernel::scalar : RowKernel::portable;
}
#endif

bool kernels_available(KernelChoice choice) {
    switch (choice) {
    case KernelChoice::avx512: return cpu().avx512;
    case KernelChoice::avx2: return cpu().avx2;
    case KernelChoice::sse41: return cpu().sse41;
    default: return true;
    }
}

const char* kernels_in_use() {
    switch (row_kernel()) {
    case RowKernel::avx512: return "avx512";
    case RowKernel::avx2: return "avx2";
    case RowKernel::sse41: return "sse41";
    case RowKernel::simd128: return "simd128";
    case RowKernel::neon: return "neon";
    case RowKernel::scalar: return "scalar";
    case RowKernel::portable: break;
    }
    return "portable";
}

const char* kernel_choice_name(KernelChoice choice) {
    switch (choice) {
    case KernelChoice::fastest: return "fastest";
    case KernelChoice::avx512: return "avx512";
    case KernelChoice::avx2: return "avx2";
    case KernelChoice::sse41: return "sse41";
    case KernelChoice::portable: return "portable";
    case KernelChoice::scalar: return "scalar";
    }
    return "?";
}

}  // namespace ringzoom
