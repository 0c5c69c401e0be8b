// Frames of the demo computed straight from the effects, frame by frame as
// the driver composes them, to compare what the tools write against.
#pragma once

#include <vector>

#include "driver/blend.hpp"
#include "driver/demo.hpp"
#include "driver/motion.hpp"
#include "effects/rings.hpp"
#include "effects/rotozoom.hpp"

namespace ringzoom::testing {

struct FrameStages {
    Frame rings, rotozoom, shown;
};

struct Kernels {
    void (*rings)(Frame&, std::int16_t, std::int16_t, std::int16_t, std::int16_t);
    void (*rotozoom)(const Frame&, Frame&, float, float);
};
inline constexpr Kernels PRODUCTION_KERNELS{render_rings, rotozoom};
inline constexpr Kernels REFERENCE_KERNELS{render_rings_reference, rotozoom_reference};

// Frames 1..count, with blur starting at index 0.
inline std::vector<FrameStages> reference_frames(int count, Kernels kernels = PRODUCTION_KERNELS) {
    std::vector<FrameStages> frames(count);
    float phase = 0.0f;
    Frame blur{};
    for (FrameStages& f : frames) {
        const MotionParams m = next_motion(phase);
        kernels.rings(f.rings, m.x1, m.y1, m.x2, m.y2);
        kernels.rotozoom(f.rings, f.rotozoom, m.angle, m.scale);
        trail_blend(blur, f.rotozoom);
        f.shown = blur;
    }
    return frames;
}

inline const Frame& stage_of(const FrameStages& f, Stage stage) {
    return stage == Stage::rings ? f.rings : stage == Stage::rotozoom ? f.rotozoom : f.shown;
}

}  // namespace ringzoom::testing
