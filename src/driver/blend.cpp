#include "driver/blend.hpp"

#include "effects/kernel_choice.hpp"

namespace ringzoom {

// The loop is the kernel set's (effects/blend/): the same bytes every way.
void trail_blend(Frame& blur, const Frame& image) { kernels().blend(blur, image); }

}  // namespace ringzoom
