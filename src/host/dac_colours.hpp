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

struct DacColour {
    std::uint8_t red, green, blue;
};

// DAC entry i as a monitor shows it: the levels at bytes 3i, 3i + 1, 3i + 2.
inline DacColour dac_colour(const Palette& dac, std::size_t i) {
    return {expand_dac_level(dac[3 * i]), expand_dac_level(dac[3 * i + 1]), expand_dac_level(dac[3 * i + 2])};
}

// The 256 DAC entries as 0x00RRGGBB.
inline std::array<std::uint32_t, PALETTE_ENTRIES> dac_rgb888(const Palette& dac) {
    std::array<std::uint32_t, PALETTE_ENTRIES> rgb{};
    for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
        const DacColour c = dac_colour(dac, i);
        rgb[i] = std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
    }
    return rgb;
}

}  // namespace ringzoom
