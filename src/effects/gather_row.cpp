#include "effects/gather_row.hpp"

#include <cstring>

#include "ringzoom/types.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RINGZOOM_GATHER_SSE41 1
#endif

namespace ringzoom {

void gather_row_portable(const std::uint8_t* __restrict src, const std::uint16_t* __restrict offset,
                         std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 4) {
        std::uint64_t four;  // four offsets a load
        std::memcpy(&four, offset + c, sizeof four);
        out[c] = src[four & 0xFFFF];
        out[c + 1] = src[(four >> 16) & 0xFFFF];
        out[c + 2] = src[(four >> 32) & 0xFFFF];
        out[c + 3] = src[four >> 48];
    }
}

#ifdef RINGZOOM_GATHER_SSE41

namespace {

// Eight bytes, from the offsets in `first` and `second`, into the low half of
// a vector: a chain of byte inserts, so no byte store per pixel.
__attribute__((target("sse4.1"))) inline __m128i eight_bytes(const std::uint8_t* src, std::uint64_t first,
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

__attribute__((target("sse4.1"))) void gather_row_sse41(const std::uint8_t* __restrict src,
                                                       const std::uint16_t* __restrict offset,
                                                       std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 16) {
        std::uint64_t q[4];
        std::memcpy(q, offset + c, sizeof q);
        // Two independent chains, joined at the end.
        const __m128i low = eight_bytes(src, q[0], q[1]);
        const __m128i high = eight_bytes(src, q[2], q[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_unpacklo_epi64(low, high));
    }
}

using GatherFn = void (*)(const std::uint8_t*, const std::uint16_t*, std::uint8_t*);

GatherFn pick_gather() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") ? gather_row_sse41 : gather_row_portable;
}

}  // namespace

void gather_row(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out) {
    static const GatherFn chosen = pick_gather();
    chosen(src, offset, out);
}

#else

void gather_row(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out) {
    gather_row_portable(src, offset, out);
}

#endif

}  // namespace ringzoom
