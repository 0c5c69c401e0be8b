// The x86 kernels' gather: out[c] = src[offset[c]] for a row, sixteen bytes
// collected in a vector register by two chains of byte inserts (SSE4.1),
// stored at once. The offsets come four to a 64-bit word; the middle two of
// each are taken with a shift and a zero extension, or with BMI1's bit-field
// extract, one instruction, where the set has it (AVX2 and AVX-512).
#pragma once

#include <cstdint>
#include <cstring>

#include "effects/kernel_choice.hpp"
#include "ringzoom/types.hpp"

namespace ringzoom {
namespace {

// Offset K (0 to 3) of a word of four, by shifts.
struct ShiftedOffsets {
    template <int K>
    [[gnu::always_inline]] static std::uint64_t take(std::uint64_t word) {
        return K == 3 ? word >> 48 : (word >> (16 * K)) & 0xFFFF;
    }
};

// The same, the middle two by BEXTR (written as an instruction of its own:
// the intrinsic would need the whole gather compiled for BMI1, and the
// SSE4.1 set's processors may not have it).
struct ExtractedOffsets {
    template <int K>
    [[gnu::always_inline]] static std::uint64_t take(std::uint64_t word) {
        if constexpr (K == 1 || K == 2) {
            std::uint64_t field;
            asm("bextr %2, %1, %0" : "=r"(field) : "r"(word), "r"(std::uint64_t{16 * K | 16 << 8}));
            return field;
        } else {
            return ShiftedOffsets::take<K>(word);
        }
    }
};

template <typename Offsets>
__attribute__((target("sse4.1"))) inline __m128i gather_eight(const std::uint8_t* src,
                                                                              std::uint64_t first,
                                                                              std::uint64_t second) {
    __m128i bytes = _mm_cvtsi32_si128(src[Offsets::template take<0>(first)]);
    bytes = _mm_insert_epi8(bytes, src[Offsets::template take<1>(first)], 1);
    bytes = _mm_insert_epi8(bytes, src[Offsets::template take<2>(first)], 2);
    bytes = _mm_insert_epi8(bytes, src[Offsets::template take<3>(first)], 3);
    bytes = _mm_insert_epi8(bytes, src[Offsets::template take<0>(second)], 4);
    bytes = _mm_insert_epi8(bytes, src[Offsets::template take<1>(second)], 5);
    bytes = _mm_insert_epi8(bytes, src[Offsets::template take<2>(second)], 6);
    bytes = _mm_insert_epi8(bytes, src[Offsets::template take<3>(second)], 7);
    return bytes;
}

template <typename Offsets>
__attribute__((target("sse4.1"))) inline void gather_sixteens(const std::uint8_t* __restrict src,
                                                                              const std::uint16_t* __restrict offset,
                                                                              std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 16) {
        std::uint64_t q[4];
        std::memcpy(q, offset + c, sizeof q);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
                         _mm_unpacklo_epi64(gather_eight<Offsets>(src, q[0], q[1]), gather_eight<Offsets>(src, q[2], q[3])));
    }
}

}  // namespace
}  // namespace ringzoom
