// The motion path: the effect's choreography. Each frame advances a
// single-precision phase by 4 degrees and derives the two ring centres, the
// rotation angle and the zoom from it. The path loops every 90 frames, apart
// from the drift that the float accumulator brings as it grows.
#pragma once

#include "ringzoom/types.hpp"

namespace ringzoom {

// 4 degrees in radians with the demo's PI (bit pattern 3FB1DF46A2529843).
inline constexpr double PHASE_STEP = 4.0 * PI / 180.0;

// The phase accumulator's step alone: phase + PHASE_STEP in double, stored
// rounded to float. Returns the unrounded sum, which the frame uses.
inline double advance_phase(float& phase) {
    const double a = phase + PHASE_STEP;
    phase = static_cast<float>(a);
    return a;
}

// One step: advances `phase` (stored rounded to float; the frame itself uses
// the unrounded double) and returns that frame's steering values.
MotionParams next_motion(float& phase);

}  // namespace ringzoom
