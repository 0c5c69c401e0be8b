#include <cstring>

#include "effects/blend/blend_kernels.hpp"

namespace ringzoom {

// The same sum four bytes at a time, the differing bits' halves kept from
// spilling into the next byte.
void blend_words(Frame& blur, const Frame& image) {
    for (std::size_t i = 0; i < FRAME_BYTES; i += 4) {
        std::uint32_t a, b;
        std::memcpy(&a, &blur[i], sizeof a);
        std::memcpy(&b, &image[i], sizeof b);
        const std::uint32_t average = (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu);
        std::memcpy(&blur[i], &average, sizeof average);
    }
}

}  // namespace ringzoom
