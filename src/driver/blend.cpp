#include "driver/blend.hpp"

#include <cstring>

#include "effects/avx2_loops.hpp"
#include "effects/kernel_choice.hpp"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace ringzoom {

namespace {

RINGZOOM_LOOP_BODY void blend_bytes(Frame& blur, const Frame& image) {
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) {
        // floor((a + b) / 2) without the 9-bit sum: the common bits plus half
        // the differing ones. Byte-wide, so the loop vectorises.
        const std::uint8_t a = blur[i], b = image[i];
        blur[i] = static_cast<std::uint8_t>((a & b) + ((a ^ b) >> 1));
    }
}

// Four bytes a 32-bit word, for the scalar kernels (machines with no vector
// unit): the same sum, the differing bits' halves kept from spilling into
// the next byte. On a 386 eight bytes a step, ten instructions a word.
void blend_words(Frame& blur, const Frame& image) {
#ifdef RINGZOOM_I386_LOOPS
    static_assert(FRAME_BYTES % 8 == 0);
    int i = -static_cast<int>(FRAME_BYTES);  // up to 0, the frames addressed from their ends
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
#else
    for (std::size_t i = 0; i < FRAME_BYTES; i += 4) {
        std::uint32_t a, b;
        std::memcpy(&a, &blur[i], sizeof a);
        std::memcpy(&b, &image[i], sizeof b);
        const std::uint32_t average = (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu);
        std::memcpy(&blur[i], &average, sizeof average);
    }
#endif
}

// Compiled for AVX2 as well as the baseline (avx2_loops.hpp): twice the bytes a vector.
RINGZOOM_AVX2 void blend_bytes_avx2(Frame& blur, const Frame& image) { blend_bytes(blur, image); }
void blend_bytes_baseline(Frame& blur, const Frame& image) { blend_bytes(blur, image); }

}  // namespace

void trail_blend(Frame& blur, const Frame& image) {
    const RowKernel kernel = row_kernel();
#ifdef __wasm_simd128__
    // WebAssembly has no byte shift (browsers make one of three steps):
    // the rounding-up average less the bit it rounded up by.
    if (kernel == RowKernel::simd128) {
        const v128_t one = wasm_i8x16_splat(1);
        for (std::size_t i = 0; i < FRAME_BYTES; i += 16) {
            const v128_t a = wasm_v128_load(&blur[i]), b = wasm_v128_load(&image[i]);
            wasm_v128_store(&blur[i], wasm_i8x16_sub(wasm_u8x16_avgr(a, b), wasm_v128_and(wasm_v128_xor(a, b), one)));
        }
        return;
    }
#endif
#ifdef RINGZOOM_NEON_KERNELS
    // NEON's halving add is the truncating average itself, sixteen bytes an instruction.
    if (kernel == RowKernel::neon) {
        for (std::size_t i = 0; i < FRAME_BYTES; i += 16)
            vst1q_u8(&blur[i], vhaddq_u8(vld1q_u8(&blur[i]), vld1q_u8(&image[i])));
        return;
    }
#endif
    if (avx2_loops(kernel)) blend_bytes_avx2(blur, image);
    else if (kernel == RowKernel::scalar) blend_words(blur, image);
    else blend_bytes_baseline(blur, image);
}

}  // namespace ringzoom
