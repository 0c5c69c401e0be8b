// The scalar set's ring row in a 386's own instructions: four pixels a step,
// eight instructions each, the rows addressed from their ends by a count
// that rises to 0. The first pixel too near an integer ends the loop: the
// row is then made again by the plain scalar row (about one row in ten
// frames), which marks it for the direct formula.
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_I386_LOOPS

#include "effects/rings/fixed_point.hpp"

namespace ringzoom {

namespace {

bool ring_row_i386(std::uint8_t* __restrict out, const std::int32_t* __restrict s_row,
                   const std::int32_t* __restrict q_row) {
    static_assert(SCREEN_WIDTH % 4 == 0);
    int i = -SCREEN_WIDTH;
#define RINGZOOM_RING_PIXEL(K)                                        \
    "movl " #K "*4(%[s],%[i],4), %%eax\n\t"                         \
    "imull " #K "*4(%[q],%[i],4)\n\t"                               \
    "addl %[bias], %%edx\n\t"                                        \
    "movl %%edx, %%eax\n\t"                                          \
    "shrl $21, %%eax\n\t"                                            \
    "movb %%al, " #K "(%[out],%[i])\n\t"                            \
    "testl %[near_bits], %%edx\n\t"                                  \
    "jz 2f\n\t"
    asm volatile("1:\n\t" RINGZOOM_RING_PIXEL(0) RINGZOOM_RING_PIXEL(1) RINGZOOM_RING_PIXEL(2)
                     RINGZOOM_RING_PIXEL(3)
                 "addl $4, %[i]\n\t"
                 "jnz 1b\n\t"
                 "2:"
                 : [i] "+r"(i)
                 : [s] "r"(s_row + SCREEN_WIDTH), [q] "r"(q_row + SCREEN_WIDTH), [out] "r"(out + SCREEN_WIDTH),
                   [bias] "i"(PIXEL_BIAS), [near_bits] "i"(FIXED_FRACTION_MASK - 1)
                 : "eax", "edx", "memory", "cc");
#undef RINGZOOM_RING_PIXEL
    return i != 0 && ring_row_scalar(out, s_row, q_row);
}

bool render(Frame& out, RowStart at) { return render_fixed_rows(out, at, ring_row_i386); }

}  // namespace

const RingKernels RING_KERNELS_I386{prepare_fixed_tables, render};

}  // namespace ringzoom

#endif
