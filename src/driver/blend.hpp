// The trail blend: each byte of `blur` becomes the floor of the mean of
// itself and the new image. It averages palette indices, not colours.
#pragma once

#include "ringzoom/types.hpp"

namespace ringzoom {

void trail_blend(Frame& blur, const Frame& image);

}  // namespace ringzoom
