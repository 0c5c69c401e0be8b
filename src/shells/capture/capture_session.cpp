#include "shells/capture/capture_session.hpp"

#include <memory>

#include "driver/seek.hpp"
#include "shells/capture/frames_ahead.hpp"

namespace ringzoom {

CaptureSession::CaptureSession(Encoder& encoder, Stage stage, long long first, long long count,
                               Progress progress, int threads)
    : encoder_(encoder), stage_(stage), first_(first), last_(first + count - 1), progress_(std::move(progress)),
      threads_(threads) {}

int CaptureSession::run() {
    MallocHeap heap;
    // A late start picks the loop up where frame first-1 left it, found in
    // about the same time whatever the frame (see driver/seek.hpp).
    std::unique_ptr<LoopState> state;
    if (first_ > 1) {
        state = std::make_unique<LoopState>();
        loop_state_after(first_ - 1, *state);
        frame_ = first_ - 1;
    }
    std::unique_ptr<FramesAhead> ahead;
    if (threads_ > 1) ahead = std::make_unique<FramesAhead>(state ? state->phase : 0.0f, shared_workers(threads_));
    return run_demo(vga_, *this, heap, this, state.get(), ahead.get());
}

void CaptureSession::observe(Stage stage, const Frame& frame) {
    if (stage == Stage::rings) ++frame_;
    if (stage != stage_ || frame_ < first_ || frame_ > last_ || error_) return;
    try {
        encoder_.frame(frame, frame_, vga_.dac());
    } catch (...) {
        error_ = std::current_exception();
        return;
    }
    if (progress_) progress_(frame_ - first_ + 1, last_ - first_ + 1);
}

}  // namespace ringzoom
