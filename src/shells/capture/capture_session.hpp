// Runs the demo's own driver on a virtual VGA and a virtual clock (which
// jumps from retrace to retrace), passing the chosen stage of frames
// first..first+count-1 to an encoder. The "key" is pressed once the last
// of them has been shown, or as soon as the encoder fails. A late first frame
// costs about the same as frame 1: the loop resumes from the state before it.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "driver/demo.hpp"
#include "shells/capture/encoders.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom {

class CaptureSession final : public DosServices, public FrameObserver {
public:
    using Progress = std::function<void(long long written, long long total)>;

    // `threads` > 1: the ring field and rotozoomer of the coming frames are
    // computed on that many worker threads (same bytes, in less time).
    CaptureSession(Encoder& encoder, Stage stage, long long first, long long count, Progress progress = {},
                   int threads = 1);

    // The demo's exit status; encoder failures are kept in error().
    int run();
    std::exception_ptr error() const { return error_; }
    // What the demo printed (its allocation-failure message, its credits).
    const std::string& printed() const { return printed_; }

    void clear_text_screen() override {}
    void print(std::string_view text) override { printed_ += text; }
    bool key_waiting() override { return error_ || frame_ >= last_; }
    void observe(Stage stage, const Frame& frame) override;

private:
    VirtualClock clock_;
    VirtualVga vga_{clock_};
    Encoder& encoder_;
    Stage stage_;
    long long first_, last_;
    Progress progress_;
    int threads_;
    long long frame_ = 0;  // the frame under way, from 1
    std::exception_ptr error_;
    std::string printed_;
};

}  // namespace ringzoom
