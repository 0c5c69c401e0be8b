// The rotozoomer's last step for one row: out[c] = src[offset[c]] for the
// 320 columns. Offsets are 16-bit (a frame has 64000 bytes).
//
// This is the one step where a byte is read from wherever the rotation put
// it, so it is bound by loads and stores; where SSE4.1 is present the bytes
// are collected in a vector register and stored sixteen at a time.
#pragma once

#include <cstdint>
#include <cstring>

#include "effects/kernel_choice.hpp"
#include "ringzoom/types.hpp"

namespace ringzoom {

// With the sse41 kernel the SSE4.1 gather; with any other the plain loop.
void gather_row(RowKernel kernel, const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out);

// The plain loop, for testing the faster one against.
void gather_row_portable(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out);

#ifdef RINGZOOM_X86_KERNELS

// Eight bytes, from the offsets packed four to a word in `first` and
// `second`, into the low half of a vector: a chain of byte inserts rather
// than a byte store per pixel.
__attribute__((target("sse4.1"))) inline __m128i gather_eight(const std::uint8_t* src, std::uint64_t first,
                                                              std::uint64_t second) {
    __m128i bytes = _mm_cvtsi32_si128(src[first & 0xFFFF]);
    bytes = _mm_insert_epi8(bytes, src[(first >> 16) & 0xFFFF], 1);
    bytes = _mm_insert_epi8(bytes, src[(first >> 32) & 0xFFFF], 2);
    bytes = _mm_insert_epi8(bytes, src[first >> 48], 3);
    bytes = _mm_insert_epi8(bytes, src[second & 0xFFFF], 4);
    bytes = _mm_insert_epi8(bytes, src[(second >> 16) & 0xFFFF], 5);
    bytes = _mm_insert_epi8(bytes, src[(second >> 32) & 0xFFFF], 6);
    bytes = _mm_insert_epi8(bytes, src[second >> 48], 7);
    return bytes;
}

// Sixteen bytes from sixteen offsets (q[0] holds the first four): two
// independent insert chains, joined at the end.
__attribute__((target("sse4.1"))) inline __m128i gather_sixteen(const std::uint8_t* src, std::uint64_t q0,
                                                                std::uint64_t q1, std::uint64_t q2, std::uint64_t q3) {
    return _mm_unpacklo_epi64(gather_eight(src, q0, q1), gather_eight(src, q2, q3));
}

// The same with BMI1's bit-field extract: one instruction for each middle
// offset of a word, where a shift and a zero extension take two and a copy.
__attribute__((target("sse4.1,bmi"))) inline __m128i gather_eight_bmi(const std::uint8_t* src, std::uint64_t first,
                                                                     std::uint64_t second) {
    constexpr unsigned BITS_16_TO_31 = 16 | 16 << 8, BITS_32_TO_47 = 32 | 16 << 8;
    __m128i bytes = _mm_cvtsi32_si128(src[first & 0xFFFF]);
    bytes = _mm_insert_epi8(bytes, src[__bextr_u64(first, BITS_16_TO_31)], 1);
    bytes = _mm_insert_epi8(bytes, src[__bextr_u64(first, BITS_32_TO_47)], 2);
    bytes = _mm_insert_epi8(bytes, src[first >> 48], 3);
    bytes = _mm_insert_epi8(bytes, src[second & 0xFFFF], 4);
    bytes = _mm_insert_epi8(bytes, src[__bextr_u64(second, BITS_16_TO_31)], 5);
    bytes = _mm_insert_epi8(bytes, src[__bextr_u64(second, BITS_32_TO_47)], 6);
    bytes = _mm_insert_epi8(bytes, src[second >> 48], 7);
    return bytes;
}

__attribute__((target("sse4.1,bmi"))) inline __m128i gather_sixteen_bmi(const std::uint8_t* src, std::uint64_t q0,
                                                                       std::uint64_t q1, std::uint64_t q2,
                                                                       std::uint64_t q3) {
    return _mm_unpacklo_epi64(gather_eight_bmi(src, q0, q1), gather_eight_bmi(src, q2, q3));
}

// A row with gather_sixteen_bmi, for the kernels that have BMI1.
__attribute__((target("sse4.1,bmi"))) inline void gather_row_bmi(const std::uint8_t* __restrict src,
                                                                 const std::uint16_t* __restrict offset,
                                                                 std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 16) {
        std::uint64_t q[4];
        std::memcpy(q, offset + c, sizeof q);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), gather_sixteen_bmi(src, q[0], q[1], q[2], q[3]));
    }
}

#endif

}  // namespace ringzoom
