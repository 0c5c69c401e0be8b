#include "driver/blend.hpp"

#include "effects/vector_clones.hpp"

namespace ringzoom {

// Compiled for AVX2 as well as the baseline: the loader picks the one the
// processor runs, twice the bytes a vector.
RINGZOOM_VECTOR_CLONES
void trail_blend(Frame& blur, const Frame& image) {
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) {
        // floor((a + b) / 2) without the 9-bit sum: the common bits plus half
        // the differing ones. Byte-wide, so the loop vectorises.
        const std::uint8_t a = blur[i], b = image[i];
        blur[i] = static_cast<std::uint8_t>((a & b) + ((a ^ b) >> 1));
    }
}

}  // namespace ringzoom
