/*
 * A run drives the demo with the monitor as both display and frame observer; an encoder's
 * exception stays in the monitor, for error() to hand over after run() returns.
 */
#include "shells/capture/capture_session.hpp"

#include <memory>

#include "driver/seek.hpp"
#include "host/demo_host.hpp"
#include "shells/capture/frames_ahead.hpp"

namespace ringzoom {

CaptureSession::CaptureSession(Encoder& encoder, Stage stage, long long first, long long count,
                               CaptureProgress progress, int threads)
    : first_(first), count_(count), threads_(threads), monitor_(encoder, stage, first, first + count - 1, std::move(progress)) {}

int CaptureSession::run() {
    // A late start picks the loop up where frame first-1 left it, found in
    // about the same time whatever the frame (see driver/seek.hpp).
    std::unique_ptr<LoopState> state;
    if (first_ > 1) {
        state = std::make_unique<LoopState>();
        loop_state_after(first_ - 1, *state);
        // With first_ 500 the count starts at 499, so the next rings stage makes it 500.
        monitor_.start_after(first_ - 1);
    }
    std::unique_ptr<FramesAhead> ahead;
    if (threads_ > 1) ahead = std::make_unique<FramesAhead>(state ? state->phase : 0.0f, count_, shared_workers(threads_));
    return run_demo_on(clock_, monitor_, services_, &monitor_, state.get(), ahead.get());
}

void CaptureMonitor::observe(Stage stage, const Frame& frame) {
    // Counted on rings whichever stage is captured, so this comes before the stage test.
    if (stage == Stage::rings) ++frame_;
    if (stage != stage_ || frame_ < first_ || frame_ > last_ || error_) return;
    try {
        encoder_.frame(frame, frame_, vga_->dac());
    } catch (...) {
        // Kept rather than thrown through the driver: done() turns true and later frames are
        // skipped.
        error_ = std::current_exception();
        return;
    }
    if (progress_) progress_(frame_ - first_ + 1, last_ - first_ + 1);
}

}  // namespace ringzoom
