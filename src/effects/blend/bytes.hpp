// The blend a byte at a time, the loop body the compiler vectorises for
// each set that uses it (avx2_loops.hpp).
#pragma once

#include "effects/avx2_loops.hpp"
#include "ringzoom/types.hpp"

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

}  // namespace
}  // namespace ringzoom
