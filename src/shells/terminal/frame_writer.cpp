#include "shells/terminal/frame_writer.hpp"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <initializer_list>
#include <new>
#include <string_view>

#include "host/dac_colours.hpp"
#include "shells/terminal/image_encoder.hpp"

namespace ringzoom {

namespace {

constexpr char STATUS_REQUEST[] = "\033[5n";
// The largest Sixel image the terminal shows now (XTSMGRAPHICS): asked
// again when its size changes, since xterm's answer is its size of the moment.
constexpr char SIXEL_SIZE_QUERY[] = "\033[?2;1;0S";
constexpr int GIVE_UP_MS = 200;  // the patience with a terminal that takes nothing, once the demo ends

// An image and what goes with it, whole unless the demo is ending (then as
// write_patiently gives up on it); blocking where there is the image's open
// of the terminal, the parts gathered by the kernel (no copy of them).
Written write_image(std::initializer_list<std::string_view> parts) {
    iovec pieces[3];
    int count = 0;
    for (const std::string_view part : parts)
        if (!part.empty() && count < 3) pieces[count++] = {const_cast<char*>(part.data()), part.size()};
    iovec* piece = pieces;
    const int fd = g_tty.image_fd;
    if (fd >= 0) {
        g_tty.image_writing = true;  // before the stop is looked at: a stopper sees one or the other
        while (count > 0 && !g_tty.writer_stop) {
            ssize_t n = ::writev(fd, piece, count);
            if (n < 0 && errno != EINTR) {
                g_tty.image_writing = false;
                return Written::failed;
            }
            for (; n > 0 && count > 0; ++piece, --count) {  // past what went
                if (static_cast<std::size_t>(n) < piece->iov_len) {
                    piece->iov_base = static_cast<char*>(piece->iov_base) + n;
                    piece->iov_len -= static_cast<std::size_t>(n);
                    break;
                }
                n -= static_cast<ssize_t>(piece->iov_len);
            }
        }
        g_tty.image_writing = false;
    }
    for (; count > 0; ++piece, --count) {
        const Written written = write_patiently(static_cast<const char*>(piece->iov_base), piece->iov_len,
                                                g_tty.writer_stop, GIVE_UP_MS);
        if (written != Written::all) return written;
    }
    return Written::all;
}

}  // namespace

void FrameWriter::start(TerminalImages images, SixelLimits sixel) {
    images_ = images;
    sixel_ = sixel;
    stop_ = false;
    resize_ = true;
    g_tty.writer_stop = false;
    thread_ = std::thread([this] {
        g_tty.writer_thread = pthread_self();
        sigset_t cut;  // a mask inherited from whoever started the demo must not hold it back
        sigemptyset(&cut);
        sigaddset(&cut, CUT_WRITE_SIGNAL);
        pthread_sigmask(SIG_UNBLOCK, &cut, nullptr);
        try {
            if (images_ == TerminalImages::cells) write_cells();
            else write_images();
        } catch (const std::bad_alloc&) {
            // No memory for a frame's output: the demo ends, the terminal
            // put back as after a key, and it is said.
            out_of_memory_ = true;
            failed_ = true;
        }
    });
}

void FrameWriter::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        wake_.notify_one();
    }
    g_tty.writer_stop = true;
    // It gives up on a terminal that takes nothing; blocked in an image's
    // write, it is woken until it is out of it.
    while (g_tty.image_writing) {
        cut_image_write();
        poll(nullptr, 0, 10);
    }
    thread_.join();
}

void FrameWriter::read_last_answer() {
    for (int waited_ms = 0; awaiting_status_ && waited_ms < STATUS_TIMEOUT_MS / 4; waited_ms += 10)
        input_.read(10, [this](const TerminalReply& reply) { take_answer(reply); });
    awaiting_status_ = false;
}

void FrameWriter::hand(const Frame& frame, const Palette& dac) {
    std::lock_guard lock(mutex_);
    latest_ = frame;
    latest_rgb_ = dac_rgb888(dac);
    frame_waiting_ = true;
    wake_.notify_one();
}

void FrameWriter::resize() {
    std::lock_guard lock(mutex_);
    resize_ = true;
}

bool FrameWriter::next_frame(int wait_ms, bool& have, bool& resize) {
    std::unique_lock lock(mutex_);
    const auto ready = [this] { return stop_ || frame_waiting_; };
    if (wait_ms < 0) wake_.wait(lock, ready);
    else wake_.wait_for(lock, std::chrono::milliseconds(wait_ms), ready);
    if (stop_ || g_tty.writer_stop) return false;
    have = frame_waiting_;
    resize = false;
    if (have) {
        frame_ = latest_;
        rgb_ = latest_rgb_;
        frame_waiting_ = false;
        resize = resize_;
        resize_ = false;
    }
    return true;
}

void FrameWriter::write_images() {
    SixelEncoder sixel(sixel_.registers);
    ImageBox box;
    std::string before, kitty;  // the clear and the cursor's move; a kitty image
    const auto answer = [this](const TerminalReply& reply) { take_answer(reply); };
    for (;;) {
        bool have = false, resize = false;
        if (!next_frame(10, have, resize)) return;
        {
            std::lock_guard input(input_.lock);
            input_.read(0, answer);  // keys typed meanwhile, a late answer
        }
        if (!have) continue;
        before.clear();
        if (resize) {
            if (images_ == TerminalImages::sixel && sixel_.width > 0) ask_sixel_size();
            TerminalGeometry geometry = terminal_geometry();
            if (geometry.width_px == 0 && sixel_.width > 0 && sixel_.height > 0) {
                geometry.width_px = sixel_.width;
                geometry.height_px = sixel_.height;
            }
            // A Sixel image larger than the terminal takes is not shown at all.
            const bool sixel_images = images_ == TerminalImages::sixel;
            const int most_w = sixel_.width > 0 ? std::min(sixel_.width, MAX_SIXEL_SIDE) : MAX_SIXEL_SIDE;
            const int most_h = sixel_.height > 0 ? std::min(sixel_.height, MAX_SIXEL_SIDE) : MAX_SIXEL_SIDE;
            box = sixel_images ? image_box(geometry, most_w, most_h) : image_box(geometry);
            if (images_ == TerminalImages::kitty) before += kitty_delete_all();
            before += caps_.clear;
        }
        before += caps_.cup.empty() ? "\033[" + std::to_string(box.row + 1) + ";" + std::to_string(box.column + 1) + "H"
                                    : move_cursor_to(caps_.cup, box.row, box.column);
        std::string_view image;
        if (images_ == TerminalImages::sixel) {
            image = sixel.encode(frame_, rgb_.data(), box);
        } else {
            kitty = kitty_image(frame_, rgb_.data(), box);
            image = kitty;
        }
        // Set before the request goes: its answer may be read (by the
        // monitor's key test) before the write returns.
        awaiting_status_ = true;
        g_tty.writer_writing = true;
        if (!g_tty.writer_stop) g_tty.image_open = true;
        const Written written = g_tty.writer_stop ? Written::gave_up : write_image({before, image, STATUS_REQUEST});
        if (written == Written::all) g_tty.image_open = false;
        g_tty.writer_writing = false;
        if (written == Written::failed) failed_ = true;
        if (written != Written::all) {
            awaiting_status_ = false;  // the request did not (all) go
            return;
        }
        // Drawn, once the terminal answers; keys are read meanwhile.
        for (int waited_ms = 0; awaiting_status_ && waited_ms < STATUS_TIMEOUT_MS && !g_tty.writer_stop;
             waited_ms += 10) {
            std::lock_guard input(input_.lock);
            input_.read(10, answer);
        }
        if (awaiting_status_ && !g_tty.writer_stop) awaiting_status_ = false;  // late or never: the next frame anyway
    }
}

void FrameWriter::ask_sixel_size() {
    if (asked_size_once_) {  // the first answer came with the start-up question
        write_patiently(SIXEL_SIZE_QUERY, sizeof SIXEL_SIZE_QUERY - 1, g_tty.writer_stop, GIVE_UP_MS);
        bool answered = false;
        for (int waited_ms = 0; !answered && waited_ms < TerminalInput::QUERY_TIMEOUT_MS && !g_tty.writer_stop;
             waited_ms += 10) {
            std::lock_guard input(input_.lock);
            input_.read(10, [&](const TerminalReply& reply) {
                if (reply.kind == TerminalReply::sixel_geometry && reply.numbers[0] > 0 && reply.numbers[1] > 0) {
                    sixel_.width = reply.numbers[0];
                    sixel_.height = reply.numbers[1];
                    answered = true;
                }
                take_answer(reply);
            });
        }
    }
    asked_size_once_ = true;
}

void FrameWriter::write_cells() {
    CellScreen screen;
    for (;;) {
        bool have = false, resize = false;
        if (!next_frame(-1, have, resize)) return;
        if (resize) {
            const TerminalGeometry geometry = terminal_geometry();
            screen.reset(geometry.columns, geometry.rows);
        }
        const std::string out = encoder_.encode(frame_.data(), SCREEN_WIDTH, SCREEN_HEIGHT, rgb_.data(), screen);
        // A frame is written whole, however slowly the terminal takes it,
        // unless the demo is ending; a terminal that is gone ends the demo.
        g_tty.writer_writing = true;
        const Written written = out.empty() || g_tty.writer_stop
                                    ? Written::all
                                    : write_patiently(out.data(), out.size(), g_tty.writer_stop, GIVE_UP_MS);
        g_tty.writer_writing = false;
        if (written == Written::failed) failed_ = true;
        if (written != Written::all) return;
    }
}

}  // namespace ringzoom
