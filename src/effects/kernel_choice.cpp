#include "effects/kernel_choice.hpp"

#include <atomic>

namespace ringzoom {

namespace {

std::atomic<KernelChoice> chosen{KernelChoice::fastest};

#ifdef RINGZOOM_X86_KERNELS
bool cpu_has(bool avx2) {
    __builtin_cpu_init();
    return avx2 ? __builtin_cpu_supports("avx2") : __builtin_cpu_supports("sse4.1");
}
#else
bool cpu_has(bool) { return false; }
#endif

}  // namespace

void choose_kernels(KernelChoice choice) { chosen.store(choice, std::memory_order_relaxed); }

bool use_avx2_kernels() {
    static const bool has = cpu_has(true);
    return has && chosen.load(std::memory_order_relaxed) == KernelChoice::fastest;
}

bool use_sse41_kernels() {
    static const bool has = cpu_has(false);
    return has && chosen.load(std::memory_order_relaxed) == KernelChoice::fastest;
}

}  // namespace ringzoom
