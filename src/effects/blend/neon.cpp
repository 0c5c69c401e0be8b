#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_NEON_KERNELS

#include "effects/blend/blend_kernels.hpp"

namespace ringzoom {

// NEON's halving add is the truncating average itself, sixteen bytes an instruction.
void blend_neon(Frame& blur, const Frame& image) {
    for (std::size_t i = 0; i < FRAME_BYTES; i += 16)
        vst1q_u8(&blur[i], vhaddq_u8(vld1q_u8(&blur[i]), vld1q_u8(&image[i])));
}

}  // namespace ringzoom

#endif
