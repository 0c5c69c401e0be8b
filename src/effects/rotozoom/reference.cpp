/*
 * Draws a rotated, zoomed frame by evaluating the rotation about column 160, row 100 in double for
 * each pixel and copying the wrapped source byte.
 */
#include <cmath>

#include "effects/rotozoom.hpp"
#include "effects/trig.hpp"

namespace ringzoom {

void rotozoom_reference(const Frame& src, Frame& dst, float angle, float scale) {
    const double ca = cosine(static_cast<double>(angle));
    const double sa = sine(static_cast<double>(angle));
    const double zoom = scale;
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        const double y = r - 100;
        for (int c = 0; c < SCREEN_WIDTH; ++c) {
            const double x = c - 160;
            // The narrowing to float shapes the result; near_offsets_body rounds the same way to
            // match.
            const float u = static_cast<float>(zoom * (x * ca - y * sa));
            const float v = static_cast<float>(zoom * (x * sa + y * ca));
            dst[r * SCREEN_WIDTH + c] = src[source_offset(u, v)];
        }
    }
}

}  // namespace ringzoom
