// The scalar set's rows in a 386's own instructions: two pixels a step,
// twelve instructions each (its registers hold the loop, the two sums and
// the addresses; the row terms stay in memory), the arrays addressed from
// the run's end by a count that rises to 0.
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_I386_LOOPS

#include "effects/rotozoom/baseline.hpp"
#include "effects/rotozoom/scalar.hpp"

namespace ringzoom {

namespace {

void i386_run(const ScalarFrame& frame, int begin, int end, std::uint32_t u, std::uint32_t v, std::uint8_t* out) {
    if ((end - begin) & 1) scalar_pixel(frame, begin++, u, v, out);
    if (begin >= end) return;
    int i = begin - end;
#define RINGZOOM_ROTOZOOM_PIXEL(K)                      \
    "movl " #K "*8(%[uv],%[i],8), %%eax\n\t"          \
    "addl %[u], %%eax\n\t"                             \
    "shrl $16, %%eax\n\t"                              \
    "movzwl %c[wrap](,%%eax,2), %%eax\n\t"             \
    "movl " #K "*8+4(%[uv],%[i],8), %%edx\n\t"        \
    "addl %[v], %%edx\n\t"                             \
    "shrl $16, %%edx\n\t"                              \
    "movl (%[rows],%%edx,4), %%edx\n\t"                \
    "movb (%%edx,%%eax), %%al\n\t"                     \
    "movb %%al, " #K "(%[out],%[i])\n\t"
    asm volatile("1:\n\t" RINGZOOM_ROTOZOOM_PIXEL(0) RINGZOOM_ROTOZOOM_PIXEL(1)
                 "addl $2, %[i]\n\t"
                 "jnz 1b"
                 : [i] "+r"(i)
                 : [uv] "r"(frame.uv + end), [out] "r"(out + end), [rows] "r"(frame.row_address), [u] "m"(u),
                   [v] "m"(v), [wrap] "i"(COLUMN_WRAP.data())
                 : "eax", "edx", "memory", "cc");
#undef RINGZOOM_ROTOZOOM_PIXEL
}

}  // namespace

const RotozoomKernels ROTOZOOM_KERNELS_I386{fill_columns_baseline, row_terms_baseline, scalar_rows<i386_run>,
                                            find_near_scalar,
                                            near_offsets_baseline, gather_row_plain};

}  // namespace ringzoom

#endif
