#include "driver/seek.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "driver/blend.hpp"
#include "driver/motion.hpp"

namespace ringzoom {

namespace {

constexpr long long FIRST_WINDOW = 32;  // frames the two bounds are first run over

// The power of two above a positive float's binade, from its exponent
// bits (the DOS program has no maths library to ask).
double binade_top(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t top_bits = ((bits >> 23 & 0xFF) + 1) << 23;
    float top;
    std::memcpy(&top, &top_bits, sizeof top);
    return top;
}

struct PhaseRun {
    float phase = 0.0f;
    long long stopped_at = 0;
};

// The phase after `frames` steps from 0, and the first step that changed
// nothing (counted from 1; 0 if every step of them changed it).
//
// Within one binade of float [2^e, 2^(e+1)), every step adds the same
// amount: the sum is rounded to a multiple of the binade's unit u, and
// phase + PHASE_STEP rounds to phase + round(PHASE_STEP / u) * u, the
// rounding the same whatever the multiple of u the phase is (no ties at
// these binades; the loop over every step in tests/core/driver_test.cpp checks
// it). So the steps that stay inside a binade are taken at once, and only
// the few at its ends one by one: some hundred steps of work for the 25
// million to where the phase stops (at 2^21, where a step is under half a
// unit).
PhaseRun run_phase(long long frames) {
    PhaseRun run;
    for (long long done = 0; done < frames;) {
        const float before = run.phase;
        advance_phase(run.phase);
        ++done;
        if (run.phase == before) {
            run.stopped_at = done;
            return run;  // it never grows again: every later step is the same
        }
        const float step = run.phase - before;  // exact: two floats of one or two binades
        if (before <= 0.0f) continue;
        const double top = binade_top(before);
        if (run.phase >= top) continue;  // it just left its binade
        // Steps that surely stay below the binade's top, two to spare.
        const long long inside = static_cast<long long>((top - run.phase) / step) - 2;
        const long long jump = std::min(inside, frames - done);
        if (jump <= 0) continue;
        run.phase = static_cast<float>(static_cast<double>(run.phase) + static_cast<double>(jump) * step);
        done += jump;
    }
    return run;
}

struct Blocks {
    Frame buffer, sprite;
};

// `count` frames of the loop from `state`, in place.
void run_frames(LoopState& state, long long count, Blocks& work) {
    const FrameBlocks blocks{work.buffer, state.blur, work.sprite};
    for (long long i = 0; i < count; ++i) compose_frame(blocks, state.phase);
}

}  // namespace

float phase_after_frames(long long frames) { return run_phase(frames).phase; }

long long frame_where_phase_stops() {
    static const long long frame = run_phase(LLONG_MAX).stopped_at;
    return frame;
}

namespace {

// The two-bound window search, doubling the window until the bounds agree.
// Each frame of a window is made once and blended into both bounds.
void bounded_state_after(long long frames, LoopState& state, Blocks& work) {
    for (long long n = FIRST_WINDOW;; n *= 2) {
        if (n >= frames) {  // every frame from the first: exact by definition
            state = LoopState{};
            run_frames(state, frames, work);
            return;
        }
        auto low = std::make_unique<LoopState>();
        low->phase = run_phase(frames - n).phase;
        auto high = std::make_unique<LoopState>(*low);
        high->blur.fill(255);
        for (long long i = 0; i < n; ++i) {
            compute_stages(next_motion(low->phase), work.sprite, work.buffer);
            trail_blend(low->blur, work.buffer);
            trail_blend(high->blur, work.buffer);
        }
        if (low->blur == high->blur) {
            state = *low;
            return;
        }
    }
}

}  // namespace

void loop_state_after(long long frames, LoopState& state) {
    auto work = std::make_unique<Blocks>();
    const long long stop = run_phase(frames).stopped_at;  // the first frame whose step changes nothing, or 0
    if (stop == 0) {
        bounded_state_after(frames, state, *work);
        return;
    }
    // The frames before the stop still vary, so the two bounds agree over
    // the window that ends there. From the stop on, every frame has the same
    // input: run on until a frame changes nothing (the fixed point, within a
    // few frames), which every later frame then keeps.
    bounded_state_after(stop, state, *work);
    auto before = std::make_unique<Frame>();
    for (long long at = stop; at < frames; ++at) {
        *before = state.blur;
        run_frames(state, 1, *work);
        if (state.blur == *before) return;
    }
}

}  // namespace ringzoom
