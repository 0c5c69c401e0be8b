#include "effects/gather_row.hpp"

#include <cstring>

#include "effects/kernel_choice.hpp"
#include "ringzoom/types.hpp"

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

#ifdef RINGZOOM_X86_KERNELS

namespace {

__attribute__((target("sse4.1"))) void gather_row_sse41(const std::uint8_t* __restrict src,
                                                       const std::uint16_t* __restrict offset,
                                                       std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 16) {
        std::uint64_t q[4];
        std::memcpy(q, offset + c, sizeof q);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), gather_sixteen(src, q[0], q[1], q[2], q[3]));
    }
}

}  // namespace

void gather_row(RowKernel kernel, const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out) {
    if (kernel == RowKernel::sse41) {
        gather_row_sse41(src, offset, out);
    } else {
        gather_row_portable(src, offset, out);
    }
}

#elif defined(RINGZOOM_NEON_KERNELS)

namespace {

// NEON has no gather: each byte is a load of its own, eight of them put
// together in a 64-bit register for one store (a store a byte made the
// stores the limit, as in the WebAssembly kernel).
void gather_row_neon(const std::uint8_t* __restrict src, const std::uint16_t* __restrict offset,
                     std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 8) {
        std::uint64_t bytes = 0;
        for (int k = 0; k < 8; ++k) bytes |= std::uint64_t{src[offset[c + k]]} << (8 * k);
        std::memcpy(out + c, &bytes, sizeof bytes);
    }
}

}  // namespace

void gather_row(RowKernel kernel, const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out) {
    if (kernel == RowKernel::neon) {
        gather_row_neon(src, offset, out);
    } else {
        gather_row_portable(src, offset, out);
    }
}

#else

// Elsewhere (WebAssembly's own rotozoom kernel gathers from addresses).
void gather_row(RowKernel, const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out) {
    gather_row_portable(src, offset, out);
}

#endif

}  // namespace ringzoom
