#include "driver/seek.hpp"

#include <climits>
#include <memory>

#include "driver/motion.hpp"

namespace ringzoom {

namespace {

constexpr long long FIRST_WINDOW = 40;
// The fixed point of a constant input is reached within 9 frames (a pixel
// moves at least halfway each frame); this leaves room, and is checked.
constexpr long long SETTLE = 32;

// The phase after `frames` frames; stops early once it no longer grows.
float phase_after(long long frames) {
    float phase = 0.0f;
    for (long long i = 0; i < frames; ++i) {
        const float before = phase;
        advance_phase(phase);
        if (phase == before) break;
    }
    return phase;
}

struct Blocks {
    Frame buffer, sprite;
};

// `count` frames of the loop from `state`, in place.
void run_frames(LoopState& state, long long count, Blocks& work) {
    const FrameBlocks blocks{work.buffer, state.blur, work.sprite};
    for (long long i = 0; i < count; ++i) compose_frame(blocks, state.phase);
}

// The first frame whose phase step changes nothing, when it comes within
// `limit` frames; else 0. As many steps as that, so an early frame costs
// little and a late one at most the 25 million steps to the stop.
long long phase_stops_within(long long limit) {
    float phase = 0.0f;
    for (long long n = 1; n <= limit; ++n) {
        const float before = phase;
        advance_phase(phase);
        if (phase == before) return n;
    }
    return 0;
}

}  // namespace

long long frame_where_phase_stops() {
    static const long long frame = phase_stops_within(LLONG_MAX);
    return frame;
}

namespace {

// The two-bound window search, doubling the window until the bounds agree.
void bounded_state_after(long long frames, LoopState& state, Blocks& work) {
    for (long long n = FIRST_WINDOW;; n *= 2) {
        if (n >= frames) {  // every frame from the first: exact by definition
            state = LoopState{};
            run_frames(state, frames, work);
            return;
        }
        auto low = std::make_unique<LoopState>();
        low->phase = phase_after(frames - n);
        auto high = std::make_unique<LoopState>(*low);
        high->blur.fill(255);
        run_frames(*low, n, work);
        run_frames(*high, n, work);
        if (low->blur == high->blur) {
            state = *low;
            return;
        }
    }
}

}  // namespace

void loop_state_after(long long frames, LoopState& state) {
    auto work = std::make_unique<Blocks>();
    const long long stop = phase_stops_within(frames);
    if (stop == 0 || frames <= stop + SETTLE) {
        bounded_state_after(frames, state, *work);
        return;
    }
    const long long settled = stop + SETTLE;
    // Constant input from the stop on: run on from `settled` until a frame
    // changes nothing (the fixed point), which every later frame then keeps.
    bounded_state_after(settled, state, *work);
    auto before = std::make_unique<Frame>();
    for (long long at = settled; at < frames; ++at) {
        *before = state.blur;
        run_frames(state, 1, *work);
        if (state.blur == *before) return;
    }
}

}  // namespace ringzoom
