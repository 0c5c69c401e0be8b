/*
 * Compiles the shared byte loop for the build's baseline instruction set.
 */
#include "effects/blend/blend_kernels.hpp"
#include "effects/blend/bytes.hpp"

namespace ringzoom {

void blend_bytes_portable(Frame& blur, const Frame& image) { blend_bytes(blur, image); }

}  // namespace ringzoom
