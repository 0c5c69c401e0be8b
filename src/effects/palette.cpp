#include "effects/palette.hpp"
#include "effects/trig.hpp"

#include <cmath>

namespace ringzoom {

void build_palette(Palette& palette) {
    for (int i = 0; i < 256; ++i) {
        // Red is offset by 50, green and blue share 30; periods 300, 240, 760.
        const double red = 32.0 + 31.0 * sine(PI * (i + 50) / 150.0);
        const double green = 32.0 + 31.0 * sine(PI * (i + 30) / 120.0);
        const double blue = 42.0 + 21.0 * sine(PI * (i + 30) / 380.0);
        // Conversion truncates toward zero; every value fits 1..63.
        palette[3 * i + 0] = static_cast<std::uint8_t>(static_cast<int>(red));
        palette[3 * i + 1] = static_cast<std::uint8_t>(static_cast<int>(green));
        palette[3 * i + 2] = static_cast<std::uint8_t>(static_cast<int>(blue));
    }
}

}  // namespace ringzoom
