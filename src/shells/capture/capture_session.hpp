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

using CaptureProgress = std::function<void(long long written, long long total)>;

// The capture tool's monitor: it sees every frame of the chosen stage (and
// the DAC's colours) and hands those asked for to the encoder.
class CaptureMonitor final : public Monitor, public FrameObserver {
public:
    CaptureMonitor(Encoder& encoder, Stage stage, long long first, long long last, CaptureProgress progress)
        : encoder_(encoder), stage_(stage), first_(first), last_(last), progress_(std::move(progress)) {}

    void mode_changed(const VirtualVga& vga) override { vga_ = &vga; }
    void scan_out(const VirtualVga&) override {}
    void observe(Stage stage, const Frame& frame) override;

    void start_after(long long frame) { frame_ = frame; }
    // All asked for is written, or the encoder failed.
    bool done() const { return error_ || frame_ >= last_; }
    std::exception_ptr error() const { return error_; }

private:
    Encoder& encoder_;
    Stage stage_;
    long long first_, last_;
    CaptureProgress progress_;
    const VirtualVga* vga_ = nullptr;
    long long frame_ = 0;  // the frame under way, from 1
    std::exception_ptr error_;
};

// Its keyboard (a key once the monitor is done) and text screen (kept).
class CaptureServices final : public DosServices {
public:
    explicit CaptureServices(const CaptureMonitor& monitor) : monitor_(monitor) {}
    void clear_text_screen() override {}
    void print(std::string_view text) override { printed_ += text; }
    bool key_waiting() override { return monitor_.done(); }
    const std::string& printed() const { return printed_; }

private:
    const CaptureMonitor& monitor_;
    std::string printed_;
};

class CaptureSession {
public:
    // `threads` > 1: the ring field and rotozoomer of the coming frames are
    // computed on that many worker threads (same bytes, in less time).
    CaptureSession(Encoder& encoder, Stage stage, long long first, long long count, CaptureProgress progress = {},
                   int threads = 1);

    // The demo's exit status; encoder failures are kept in error().
    int run();
    std::exception_ptr error() const { return monitor_.error(); }
    // What the demo printed (its allocation-failure message, its credits).
    const std::string& printed() const { return services_.printed(); }

private:
    VirtualClock clock_;
    long long first_, count_;
    int threads_;
    CaptureMonitor monitor_;
    CaptureServices services_{monitor_};
};

}  // namespace ringzoom
