// The integer tables' pixel (ring_kernels.hpp has the argument), for the
// scalar row and the 386's.
#pragma once

#include <cstdint>

#include "effects/rings/ring_kernels.hpp"

namespace ringzoom {

// The high word of S Q plus 128 pixels and one unit, as unsigned bits: the
// pixel is its bits 21 to 28 wherever H's fraction can be trusted (the unit
// added carries only from 2^21 - 1, which is redone).
constexpr std::uint32_t PIXEL_BIAS = (128u << 21) + 1;
inline std::uint32_t biased_high(std::int32_t s, std::int32_t q) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::int64_t{s} * q) >> 32) + PIXEL_BIAS;
}

// Whether H's fraction is 2^21 - 1 or 0: the biased one's is 0 or 1.
inline bool near_integer(std::uint32_t biased) { return (biased & (FIXED_FRACTION_MASK - 1)) == 0; }

}  // namespace ringzoom
