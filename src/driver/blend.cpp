#include "driver/blend.hpp"

namespace ringzoom {

void trail_blend(Frame& blur, const Frame& image) {
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) {
        // The sum reaches 510, so it is formed wider than a byte.
        blur[i] = static_cast<std::uint8_t>((unsigned{blur[i]} + image[i]) >> 1);
    }
}

}  // namespace ringzoom
