// The writer thread: the newest frame the monitor hands it, out to the
// terminal, so that a slow terminal never slows the demo's own clock.
//
// - Cells: only the cells that changed, a whole frame in one write where
//   the terminal has room; a frame it cannot take in time is dropped (the
//   newest wins).
// - Images (Sixel or kitty): the newest frame as one image, then a status
//   request, and no other frame until the terminal has answered it (or a
//   second has passed), so a slow terminal or link gets fewer frames, never
//   a queue of them. An image goes in one blocking write on the image's own
//   open of the terminal; when the demo ends meanwhile, the stopper cuts
//   that write short with CUT_WRITE_SIGNAL (terminal_tty.hpp), and the rest
//   goes, or is given up on, as any other output.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ringzoom/types.hpp"
#include "shells/terminal/cell_encoder.hpp"
#include "shells/terminal/terminal_caps.hpp"
#include "shells/terminal/terminal_input.hpp"
#include "shells/terminal/terminal_session.hpp"

namespace ringzoom {

// What the terminal said it takes, for Sixel images.
struct SixelLimits {
    int registers = 256;            // colour registers
    int width = 0, height = 0;      // the largest image, where it says
};

class FrameWriter {
public:
    static constexpr int STATUS_TIMEOUT_MS = 1000;  // a status answer not had by then: the next frame anyway

    FrameWriter(const TerminalCaps& caps, TerminalInput& input) : caps_(caps), encoder_(caps), input_(input) {}
    ~FrameWriter() { stop(); }

    // Starts the thread, drawing as `images` says (never automatic here).
    void start(TerminalImages images, SixelLimits sixel);
    // Stops it (cut short where it is in an image's write) and waits for it.
    void stop();

    // The newest frame and the colours to show it in.
    void hand(const Frame& frame, const Palette& dac);
    // The terminal's size changed: the next frame is placed anew.
    void resize();

    // The writer ended because the terminal is gone, or memory ran out.
    bool failed() const { return failed_; }
    bool out_of_memory() const { return out_of_memory_; }

    // The status request that follows each image, and its answer.
    bool awaiting_status() const { return awaiting_status_; }
    void take_answer(const TerminalReply& reply) {
        if (reply.kind == TerminalReply::status_ok) awaiting_status_ = false;
    }
    // After the thread has stopped: the last answer read, so that it does
    // not reach the shell as typed text.
    void read_last_answer();

private:
    void write_images();
    void write_cells();
    // The largest Sixel image the terminal takes now, asked again after a
    // resize (the start-up question's answer serves the first picture).
    void ask_sixel_size();
    // The next frame to draw, waiting up to `wait_ms` for one (-1: for as
    // long as it takes); false when the writer is to stop.
    bool next_frame(int wait_ms, bool& have, bool& resize);

    const TerminalCaps& caps_;
    CellEncoder encoder_;
    TerminalInput& input_;
    TerminalImages images_ = TerminalImages::cells;
    SixelLimits sixel_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Frame latest_{}, frame_{};
    std::array<std::uint32_t, PALETTE_ENTRIES> latest_rgb_{}, rgb_{};
    bool frame_waiting_ = false, stop_ = false, resize_ = false;
    std::atomic<bool> awaiting_status_{false};
    bool asked_size_once_ = false;
    std::atomic<bool> failed_{false};
    std::atomic<bool> out_of_memory_{false};
};

}  // namespace ringzoom
