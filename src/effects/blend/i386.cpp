#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_I386_LOOPS

#include "effects/blend/blend_kernels.hpp"

namespace ringzoom {

// blend_words in a 386's instructions: eight bytes a step, ten instructions
// a word, the frames addressed from their ends by a count that rises to 0.
void blend_words_i386(Frame& blur, const Frame& image) {
    static_assert(FRAME_BYTES % 8 == 0);
    int i = -static_cast<int>(FRAME_BYTES);
#define RINGZOOM_BLEND_WORD(K)                      \
    "movl " #K "(%[a],%[i]), %%eax\n\t"           \
    "movl " #K "(%[b],%[i]), %%edx\n\t"           \
    "movl %%eax, %%ecx\n\t"                        \
    "andl %%edx, %%ecx\n\t"                        \
    "xorl %%edx, %%eax\n\t"                        \
    "shrl $1, %%eax\n\t"                           \
    "andl $0x7F7F7F7F, %%eax\n\t"                  \
    "addl %%ecx, %%eax\n\t"                        \
    "movl %%eax, " #K "(%[a],%[i])\n\t"
    asm volatile("1:\n\t" RINGZOOM_BLEND_WORD(0) RINGZOOM_BLEND_WORD(4)
                 "addl $8, %[i]\n\t"
                 "jnz 1b"
                 : [i] "+r"(i)
                 : [a] "r"(blur.data() + FRAME_BYTES), [b] "r"(image.data() + FRAME_BYTES)
                 : "eax", "ecx", "edx", "memory", "cc");
#undef RINGZOOM_BLEND_WORD
}

}  // namespace ringzoom

#endif
