// The frame loop's state before any frame, in about the same time for every
// frame number, and exactly what running every frame from the first gives.
//
// - The phase after m frames is m single-precision additions, which stop
//   changing it where the sum no longer grows (at 2097152.0, after frame
//   24,935,264, a step is less than half a unit in the last place); within
//   a binade each adds the same amount, so they are taken a binade at once.
// - The trail blend floor((blur + new) / 2) is monotone in blur. So if two
//   runs of the n frames before, one from a blur of all 0 and one of all
//   255, agree in every pixel, every history gives that blur; n starts at
//   32 and doubles until they agree (or a run from the first frame is as
//   cheap).
// - Once the phase has stopped, every frame has the same input, and the
//   blend of a constant input reaches a fixed point within a few frames:
//   any later blur is that fixed point.
#pragma once

#include "driver/demo.hpp"

namespace ringzoom {

// The state after `frames` frames (0: the start).
void loop_state_after(long long frames, LoopState& state);

// The phase after `frames` frames: each step of one binade of float adds
// the same amount, so a binade's steps are taken at once (some hundred
// steps of work for any number of frames).
float phase_after_frames(long long frames);

// The first frame whose phase step changes nothing, counted from 1.
long long frame_where_phase_stops();

}  // namespace ringzoom
