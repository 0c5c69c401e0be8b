// What a monitor sees of the DAC: 6-bit levels widened to 8 bits as
// round(level * 255 / 63), so 0 stays black and 63 becomes full 255.
#pragma once

#include <array>
#include <cstdint>

#include "ringzoom/types.hpp"

namespace ringzoom {

// round(level * 255 / 63); level * 255 / 63 never ends in exactly .5.
constexpr std::uint8_t expand_dac_level(std::uint8_t level) {
    return static_cast<std::uint8_t>(((level & 0x3F) * 255 + 31) / 63);
}

// The 256 DAC entries as 0x00RRGGBB.
inline std::array<std::uint32_t, PALETTE_ENTRIES> dac_rgb888(const Palette& dac) {
    std::array<std::uint32_t, PALETTE_ENTRIES> rgb{};
    for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
        rgb[i] = std::uint32_t{expand_dac_level(dac[3 * i])} << 16 |
                 std::uint32_t{expand_dac_level(dac[3 * i + 1])} << 8 |
                 expand_dac_level(dac[3 * i + 2]);
    }
    return rgb;
}

}  // namespace ringzoom
