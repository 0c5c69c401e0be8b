#include <cmath>

#include "effects/rings.hpp"
#include "effects/trig.hpp"

namespace ringzoom {

std::uint8_t ring_pixel(std::int64_t dist1_squared, std::int64_t dist2_squared) {
    const double d1 = std::sqrt(static_cast<double>(dist1_squared));
    const double d2 = std::sqrt(static_cast<double>(dist2_squared));
    const double s = sine(PI * d1 / 180.0);
    const double q = cosine(PI * d2 / 180.0);
    // The product is added twice to 128 (not 128 * s * q): rounding differs.
    const double v = (64.0 * s * q + 128.0) + 64.0 * s * q;
    // trunc(v) is 0..256; 256 (s * q exactly 1) wraps to 0.
    return static_cast<std::uint8_t>(static_cast<int>(v));
}

void render_rings_reference(Frame& out, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                            std::int16_t y2) {
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        const int j = r - 100;
        for (int c = 0; c < SCREEN_WIDTH; ++c) {
            const int k = c - 160;
            // The differences are 16-bit (they wrap, as the originals did);
            // their squares are summed in 64 bits, since two squares of
            // -32768 overflow 32 bits.
            const std::int64_t dx1 = static_cast<std::int16_t>(x1 - k);
            const std::int64_t dy1 = static_cast<std::int16_t>(y1 - j);
            const std::int64_t dx2 = static_cast<std::int16_t>((x2 - x1) + k);
            const std::int64_t dy2 = static_cast<std::int16_t>((y2 - y1) + j);
            out[r * SCREEN_WIDTH + c] = ring_pixel(dx1 * dx1 + dy1 * dy1, dx2 * dx2 + dy2 * dy2);
        }
    }
}

}  // namespace ringzoom
