// The rotozoomer's last step for one row: out[c] = src[offset[c]] for the
// 320 columns. Offsets are 16-bit (a frame has 64000 bytes).
//
// This is the one step where a byte is read from wherever the rotation put
// it, so it is bound by loads and stores; where SSE4.1 is present the bytes
// are collected in a vector register and stored sixteen at a time.
#pragma once

#include <cstdint>

#include "effects/kernel_choice.hpp"

namespace ringzoom {

void gather_row(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out);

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

#endif

}  // namespace ringzoom
