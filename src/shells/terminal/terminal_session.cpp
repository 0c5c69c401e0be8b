#include "shells/terminal/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "host/dac_colours.hpp"
#include "host/demo_host.hpp"
#include "shells/posix/posix_clock.hpp"
#include "shells/posix/text_screen.hpp"
#include "shells/terminal/cell_encoder.hpp"
#include "shells/terminal/image_encoder.hpp"
#include "shells/terminal/terminal_replies.hpp"
#include "shells/terminal/terminal_caps.hpp"

namespace ringzoom {

namespace {

// What enters and leaves the full screen on this terminal (from terminfo);
// kept in plain storage, as the signal handlers write the second.
char g_enter_screen[256] = "\033[?1049h\033[?25l";
char g_leave_screen[256] = "\033[0m\033[?25h\033[?1049l";
// The same after an image cut off mid-way (a signal, a stop): ended first
// (ST), or the terminal would take what follows as more of it. Only then:
// a lone ST is a stray the terminal complains of.
char g_leave_cut_image[256] = "\033\\\033[0m\033[?25h\033[?1049l";
std::atomic<bool> g_image_open{false};  // an image's bytes are partly out

// State the signal handlers touch.
std::atomic<bool> g_quit{false};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_suspend{false};
std::atomic<bool> g_terminal_changed{false};
struct termios g_saved_termios;

// The terminal the demo shows on (standard output, or the controlling
// terminal when standard output is not one), and the one its keys come from
// (the same terminal; standard input where that is it).
std::atomic<int> g_screen_fd{STDOUT_FILENO};
std::atomic<int> g_keys_fd{STDIN_FILENO};
// Where cells and sequences go: the terminal opened once more, non-blocking,
// so that a terminal that stops taking output can never hang the demo (the
// flag is this open file's own; standard output, shared with the shell,
// keeps its).
std::atomic<int> g_output_fd{STDOUT_FILENO};
const std::atomic<bool> ALWAYS{true};  // "stop" for writes that only wait a moment
std::atomic<bool> g_writer_stop{false};  // the writer is to stop, even mid-frame
std::atomic<bool> g_writer_writing{false};  // the writer is in the middle of a frame
// Images go out through one more open of the terminal, a blocking one: the
// kernel takes a pty's output a few kilobytes at a time, and one write an
// image, in which the kernel waits for each piece, costs less than a write
// and a poll for each of an image's hundred-odd pieces. A writer blocked
// there is woken by a signal of its own (the write then returns what went),
// sent until it is out; the rest of the image then goes as any other
// output, and is given up on with it.
std::atomic<int> g_image_fd{-1};
std::atomic<bool> g_image_writing{false};  // the writer is in (or about to be in) that write
pthread_t g_writer_thread{};
constexpr int CUT_WRITE_SIGNAL = SIGURG;  // ignored by default: one that comes late does nothing
// SIGCONTs seen, and how many there had been when the last SIGTSTP came.
std::atomic<int> g_continued{0};
std::atomic<int> g_continued_at_stop{0};

enum class Written { all, gave_up, failed };

// Writes all of it (in one write when the terminal has room). While the
// terminal takes nothing it waits, in short polls, for as long as `stop` is
// clear, then `patience_ms` more; a terminal that is gone fails at once.
Written write_patiently(const char* data, std::size_t size, const std::atomic<bool>& stop, int patience_ms) {
    const int fd = g_output_fd;
    int waited_ms = 0;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Written::failed;
        if (stop && waited_ms >= patience_ms) return Written::gave_up;
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, 10);
        if (stop) waited_ms += 10;
    }
    return Written::all;
}

// Async-signal-safe: cuts the writer's image write short, if it is in one.
void cut_image_write() {
    if (g_image_writing) pthread_kill(g_writer_thread, CUT_WRITE_SIGNAL);
}
void on_cut_write_signal(int) {}

// An image and what goes with it, whole unless the demo is ending (then as
// write_patiently gives up on it); blocking where there is the image's open
// of the terminal, the parts gathered by the kernel (no copy of them).
Written write_image(std::initializer_list<std::string_view> parts) {
    iovec pieces[4];
    int count = 0;
    for (const std::string_view part : parts)
        if (!part.empty() && count < 4) pieces[count++] = {const_cast<char*>(part.data()), part.size()};
    iovec* piece = pieces;
    const int fd = g_image_fd;
    if (fd >= 0) {
        g_image_writing = true;  // before the stop is looked at: a stopper sees one or the other
        while (count > 0 && !g_writer_stop) {
            ssize_t n = ::writev(fd, piece, count);
            if (n < 0 && errno != EINTR) {
                g_image_writing = false;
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
        g_image_writing = false;
    }
    for (; count > 0; ++piece, --count) {
        const Written written =
            write_patiently(static_cast<const char*>(piece->iov_base), piece->iov_len, g_writer_stop, 200);
        if (written != Written::all) return written;
    }
    return Written::all;
}

// Async-signal-safe: stops the writer (it gives up mid-frame: only one that
// is writing is waited for, briefly), then puts the terminal back as it was,
// giving the terminal a moment to take it.
// With `wait_for_terminal` (a normal end, not a signal's) the sequence goes
// out whole however long the terminal holds its output back (Ctrl-S), as
// the credits after it will: they must land on the main screen.
void restore_terminal_now(bool wait_for_terminal = false) {
    g_writer_stop = true;
    for (int waited_ms = 0; g_writer_writing && waited_ms < 500; waited_ms += 10) {
        cut_image_write();
        poll(nullptr, 0, 10);
    }
    if (!g_terminal_changed.exchange(false)) return;
    const char* leave = g_image_open.exchange(false) ? g_leave_cut_image : g_leave_screen;
    if (wait_for_terminal) {
        const char* rest = leave;
        std::size_t size = std::strlen(leave);
        while (size > 0) {  // the terminal blocks, as the credits' write will
            const ssize_t n = ::write(g_screen_fd, rest, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            rest += n;
            size -= static_cast<std::size_t>(n);
        }
    } else {
        write_patiently(leave, std::strlen(leave), ALWAYS, 1000);
    }
    if (isatty(g_keys_fd)) tcsetattr(g_keys_fd, TCSANOW, &g_saved_termios);
}

void on_quit_signal(int) { g_quit = true; }
void on_resize_signal(int) { g_resized = true; }
void on_suspend_signal(int) {
    g_continued_at_stop = g_continued.load();
    g_suspend = true;
}
void on_continue_signal(int) { ++g_continued; }
void on_hangup_signal(int signal_number) {
    restore_terminal_now();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// The terminal's size in cells (80x25 where it does not say) and, where it
// says, in pixels.
TerminalGeometry terminal_geometry() {
    TerminalGeometry g;
    g.columns = 80;
    g.rows = 25;
    winsize ws{};
    if (ioctl(g_screen_fd, TIOCGWINSZ, &ws) != 0) return g;
    if (ws.ws_col > 0 && ws.ws_row > 0) {
        g.columns = ws.ws_col;
        g.rows = ws.ws_row;
    }
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        g.width_px = ws.ws_xpixel;
        g.height_px = ws.ws_ypixel;
    }
    return g;
}

// What the terminal is asked at the start: first kitty's graphics (a 1x1
// query image); where that is not answered, the Sixel colour registers and
// largest image (XTSMGRAPHICS). Each time last the device attributes, which
// every terminal answers: once they come, all the answers there will be are
// in (and they say whether there is Sixel).
constexpr char KITTY_QUERY[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[c";
constexpr char SIXEL_QUERY[] = "\033[?1;1;0S\033[?2;1;0S\033[c";
constexpr int QUERY_TIMEOUT_MS = 500;
constexpr int STATUS_TIMEOUT_MS = 1000;  // a status answer not had by then: the next frame anyway
constexpr int LONE_ESCAPE_MS = 50;       // an ESC with nothing after it this long is the Esc key
constexpr char STATUS_REQUEST[] = "\033[5n";

void keep(char (&storage)[256], const std::string& text) {
    const std::size_t n = std::min(text.size(), sizeof storage - 1);
    std::memcpy(storage, text.data(), n);
    storage[n] = '\0';
}

// What leaves the full screen, after a whole image and after a cut one.
void keep_leave(const std::string& leave) {
    keep(g_leave_screen, leave);
    keep(g_leave_cut_image, "\033\\" + leave);
}

// The terminal as the demo's monitor; it reads the terminal too, so the
// keyboard and text screen (TerminalServices) are asked of it.
class TerminalMonitor final : public Monitor {
public:
    TerminalMonitor(const TerminalCaps& caps, TerminalImages images)
        : caps_(caps), encoder_(caps), images_(images) {
        keep(g_enter_screen, caps.enter);
        keep_leave(caps.leave);
    }
    ~TerminalMonitor() override { leave(); }

private:
    // Takes the answer to the status request that follows each image.
    auto status_answer() {
        return [this](const TerminalReply& reply) {
            if (reply.kind == TerminalReply::status_ok) awaiting_status_ = false;
        };
    }

public:
    void mode_changed(const VirtualVga& vga) override {
        if (vga.mode() == VirtualVga::MODE_13H) enter();
        else leave();
    }

    void scan_out(const VirtualVga& vga) override {
        std::lock_guard lock(mutex_);
        latest_ = vga.window();
        latest_rgb_ = dac_rgb888(vga.dac());
        frame_waiting_ = true;
        wake_.notify_one();
    }

    void clear_text_screen() { clear_terminal_screen(); }
    void print(std::string_view text) { out_.print(text); }
    int final_status(int demo_status) const {
        if (!out_of_memory_) return out_.final_status(demo_status);
        std::fprintf(stderr, "ringzoom: out of memory for the picture in this terminal\n");
        return 1;
    }

    bool key_waiting() {
        if (g_suspend.exchange(false)) suspend();
        if (g_resized.exchange(false)) {
            std::lock_guard lock(mutex_);
            resize_ = true;
        }
        if (g_quit || writer_failed_ || typed_) return true;
        if (late_answers_ > 0 && images_ == TerminalImages::cells) {
            // An answer to the start-up question is still on its way (a slow
            // link): the input is read until it has come, so that it is not
            // taken for a key. (With images the input is read anyway.)
            read_input(0, [this](const TerminalReply& reply) {
                if (reply.kind == TerminalReply::device_attributes && late_answers_ > 0) --late_answers_;
            });
            return typed_;
        }
        if (images_ != TerminalImages::cells) {
            // The writer reads the input between images; while it is busy
            // writing one (a slow terminal), the keys are read here.
            std::unique_lock input(input_mutex_, std::try_to_lock);
            if (input.owns_lock() && active_) read_input(0, status_answer());
            return typed_;
        }
        if (!isatty(g_keys_fd)) return false;
        pollfd input{g_keys_fd, POLLIN, 0};
        return poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP));
    }

private:
    // Ctrl-Z: the terminal goes back to the shell as it was, the process
    // stops; when it is continued, the demo takes the terminal again and
    // paints it whole. Done here, between frames, with the writer stopped,
    // so no frame reaches the shell's screen.
    // The rest of the job (a make or a sh that started the demo) stops at
    // once; the demo stops only once it has given the terminal back. A `fg`
    // that came in between has already continued the job: then the demo
    // does not stop at all, or it would stay stopped alone.
    void suspend() {
        if (!active_) return;
        leave();  // also gives SIGTSTP back its default action
        if (g_continued == g_continued_at_stop) std::raise(SIGTSTP);
        enter();
    }

    void enter() {
        if (active_) return;
        // The modes to go back to are the ones found at the first start
        // (a shell may hand a continued job its modes of the moment).
        if (isatty(g_keys_fd) && (saved_termios_ || tcgetattr(g_keys_fd, &g_saved_termios) == 0)) {
            saved_termios_ = true;
            struct termios raw = g_saved_termios;
            raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);  // ISIG stays: Ctrl-C works
            // But Ctrl-C must not make the kernel throw away what is queued
            // for the terminal: that cuts an image short, and the terminal
            // would take what follows (the way back) as the image's rest.
            raw.c_lflag |= NOFLSH;
            // No output processing: nothing sent while the picture runs is a
            // line feed, and the kernel then copies the images' hundreds of
            // kilobytes as they are instead of looking at every byte.
            raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            tcsetattr(g_keys_fd, TCSANOW, &raw);
        }
        g_terminal_changed = true;
        install_handlers();
        const char* tty = ttyname(g_screen_fd);
        const int fd = tty ? ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
        g_output_fd = fd >= 0 ? fd : g_screen_fd.load();
        write_patiently(g_enter_screen, std::strlen(g_enter_screen), ALWAYS, 1000);
        if (!asked_) choose_images();
        if (images_ != TerminalImages::cells && tty) g_image_fd = ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        active_ = true;
        stop_ = false;
        resize_ = true;
        g_writer_stop = false;
        writer_ = std::thread([this] {
            g_writer_thread = pthread_self();
            sigset_t cut;  // a mask inherited from whoever started the demo must not hold it back
            sigemptyset(&cut);
            sigaddset(&cut, CUT_WRITE_SIGNAL);
            pthread_sigmask(SIG_UNBLOCK, &cut, nullptr);
            try {
                if (images_ == TerminalImages::cells) write_frames();
                else write_images();
            } catch (const std::bad_alloc&) {
                // No memory for a frame's output: the demo ends, the
                // terminal put back as after a key, and it is said.
                out_of_memory_ = true;
                writer_failed_ = true;
            }
        });
    }

    void leave() {
        if (!active_) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        g_writer_stop = true;
        // It gives up on a terminal that takes nothing; blocked in an
        // image's write, it is woken until it is out of it.
        while (g_image_writing) {
            cut_image_write();
            poll(nullptr, 0, 10);
        }
        writer_.join();
        if (awaiting_status_) {
            // The answer to the last status request is read here, so that it
            // does not reach the shell as typed text.
            for (int waited_ms = 0; awaiting_status_ && waited_ms < STATUS_TIMEOUT_MS / 4; waited_ms += 10)
                read_input(10, status_answer());
            awaiting_status_ = false;
        }
        active_ = false;
        restore_terminal_now(true);
        restore_handlers();
        const int fd = g_output_fd.exchange(g_screen_fd);
        if (fd != g_screen_fd) ::close(fd);
        const int image_fd = g_image_fd.exchange(-1);
        if (image_fd >= 0) ::close(image_fd);
    }

    void install_handlers() {
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = on_cut_write_signal;  // no SA_RESTART: the write returns
        sigaction(CUT_WRITE_SIGNAL, &sa, &old_cut_);
        sa.sa_handler = on_quit_signal;
        sigaction(SIGINT, &sa, &old_int_);
        sigaction(SIGTERM, &sa, &old_term_);
        sa.sa_handler = on_resize_signal;
        sa.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &sa, &old_winch_);
        sa.sa_handler = on_continue_signal;
        sa.sa_flags = SA_RESTART;
        sigaction(SIGCONT, &sa, &old_cont_);
        // Those that end the process: the terminal first, then their default.
        sa.sa_handler = on_hangup_signal;
        sa.sa_flags = SA_RESETHAND;
        sigaction(SIGHUP, &sa, &old_hup_);
        sigaction(SIGPIPE, &sa, &old_pipe_);
        sigaction(SIGQUIT, &sa, &old_quit_);
        sigaction(SIGABRT, &sa, &old_abrt_);  // whatever aborts, the terminal is put back first
        // Ctrl-Z, unless the shell started the demo with it ignored.
        sigaction(SIGTSTP, nullptr, &old_tstp_);
        if (old_tstp_.sa_handler != SIG_IGN) {
            sa.sa_handler = on_suspend_signal;
            sa.sa_flags = SA_RESTART;
            sigaction(SIGTSTP, &sa, nullptr);
        }
    }

    void restore_handlers() {
        sigaction(CUT_WRITE_SIGNAL, &old_cut_, nullptr);
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
        sigaction(SIGWINCH, &old_winch_, nullptr);
        sigaction(SIGHUP, &old_hup_, nullptr);
        sigaction(SIGPIPE, &old_pipe_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
        sigaction(SIGABRT, &old_abrt_, nullptr);
        sigaction(SIGCONT, &old_cont_, nullptr);
        sigaction(SIGTSTP, &old_tstp_, nullptr);
    }

    // Asks the terminal what it shows, once, and settles how the picture
    // goes: forced, or kitty's images, else Sixel, else cells. The Linux
    // console is not asked (it shows no images, and would show the query).
    void choose_images() {
        asked_ = true;
        const char* term = std::getenv("TERM");
        const bool console = term && std::strncmp(term, "linux", 5) == 0;
        if (images_ == TerminalImages::cells || (images_ == TerminalImages::automatic && console)) {
            images_ = TerminalImages::cells;
            return;
        }
        // Forced, kitty needs nothing asked, Sixel only its registers and size.
        bool kitty = images_ == TerminalImages::kitty, sixel = images_ == TerminalImages::sixel;
        if (images_ == TerminalImages::automatic) {
            ask(KITTY_QUERY, [&](const TerminalReply& reply) {
                if (reply.kind == TerminalReply::kitty_graphics) kitty = kitty || reply.ok;
                if (reply.kind == TerminalReply::device_attributes)
                    for (std::size_t i = 1; i < reply.numbers.size(); ++i) sixel = sixel || reply.numbers[i] == 4;
            });
        }
        if (sixel && !kitty) {
            ask(SIXEL_QUERY, [&](const TerminalReply& reply) {
                if (reply.kind == TerminalReply::colour_registers && reply.numbers[0] >= 2) registers_ = reply.numbers[0];
                if (reply.kind == TerminalReply::sixel_geometry) {
                    sixel_w_ = reply.numbers[0];
                    sixel_h_ = reply.numbers[1];
                }
            });
        }
        if (images_ == TerminalImages::automatic)
            images_ = kitty ? TerminalImages::kitty : sixel ? TerminalImages::sixel : TerminalImages::cells;
        // Leaving, kitty's images are deleted.
        if (images_ == TerminalImages::kitty) keep_leave(kitty_delete_all() + caps_.leave);
    }

    // Sends `query` (ending in a device attributes request) and hands the
    // answers to `on_reply` until those attributes come, or the timeout.
    template <class OnReply>
    void ask(const char* query, OnReply&& on_reply) {
        write_patiently(query, std::strlen(query), ALWAYS, QUERY_TIMEOUT_MS);
        bool answered = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(QUERY_TIMEOUT_MS);
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            read_input(10, [&](const TerminalReply& reply) {
                answered = answered || reply.kind == TerminalReply::device_attributes;
                on_reply(reply);
            });
        }
        if (!answered) ++late_answers_;  // may yet come
    }

    // Reads what the terminal has sent within `wait_ms`: keys are noted,
    // answers handed to `on_reply`. A terminal that has hung up is a key.
    // With images the writer and key_waiting both read: under input_mutex_.
    template <class OnReply>
    void read_input(int wait_ms, OnReply&& on_reply) {
        pollfd input{g_keys_fd, POLLIN, 0};
        const int ready = poll(&input, 1, wait_ms);
        const auto now = std::chrono::steady_clock::now();
        if (ready <= 0) {
            if (parser_.in_sequence() && now - last_input_ >= std::chrono::milliseconds(LONE_ESCAPE_MS))
                note(parser_.flush(), on_reply);
            return;
        }
        last_input_ = now;
        unsigned char bytes[4096];
        const ssize_t n = ::read(g_keys_fd, bytes, sizeof bytes);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN) || (input.revents & (POLLHUP | POLLERR))) {
            typed_ = true;
            return;
        }
        for (ssize_t i = 0; i < n; ++i) note(parser_.feed(bytes[i]), on_reply);
    }

    template <class OnReply>
    void note(const TerminalReply& reply, OnReply& on_reply) {
        if (reply.kind == TerminalReply::key) typed_ = true;
        else if (reply.kind != TerminalReply::none) on_reply(reply);
    }

    // The writer thread for images: the newest frame as one image, then a
    // status request, and no other frame until the terminal has answered.
    void write_images() {
        SixelEncoder sixel(registers_);
        Frame frame;
        std::array<std::uint32_t, PALETTE_ENTRIES> rgb{};
        ImageBox box;
        std::string before, kitty;  // the clear and the cursor's move; a kitty image
        for (;;) {
            bool have = false, resize = false;
            {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_ || frame_waiting_; });
                if (stop_ || g_writer_stop) return;
                if (frame_waiting_) {
                    frame = latest_;
                    rgb = latest_rgb_;
                    frame_waiting_ = false;
                    have = true;
                    resize = resize_;
                    resize_ = false;
                }
            }
            {
                std::lock_guard input(input_mutex_);
                read_input(0, status_answer());  // keys typed meanwhile, a late answer
            }
            if (!have) continue;
            before.clear();
            if (resize) {
                TerminalGeometry geometry = terminal_geometry();
                if (geometry.width_px == 0 && sixel_w_ > 0 && sixel_h_ > 0) {
                    geometry.width_px = sixel_w_;
                    geometry.height_px = sixel_h_;
                }
                // A Sixel image larger than the terminal takes is not shown at all.
                const bool sixel = images_ == TerminalImages::sixel;
                const int most_w = sixel_w_ > 0 ? std::min(sixel_w_, MAX_SIXEL_SIDE) : MAX_SIXEL_SIDE;
                const int most_h = sixel_h_ > 0 ? std::min(sixel_h_, MAX_SIXEL_SIDE) : MAX_SIXEL_SIDE;
                box = sixel ? image_box(geometry, most_w, most_h) : image_box(geometry);
                if (images_ == TerminalImages::kitty) before += kitty_delete_all();
                before += caps_.clear;
            }
            before += caps_.cup.empty() ? "\033[" + std::to_string(box.row + 1) + ";" + std::to_string(box.column + 1) + "H"
                                        : move_cursor_to(caps_.cup, box.row, box.column);
            std::string_view image;
            if (images_ == TerminalImages::sixel) {
                image = sixel.encode(frame, rgb.data(), box);
            } else {
                kitty = kitty_image(frame, rgb.data(), box);
                image = kitty;
            }
            // Set before the request goes: its answer may be read (by
            // key_waiting) before the write returns.
            awaiting_status_ = true;
            g_writer_writing = true;
            if (!g_writer_stop) g_image_open = true;
            const Written written = g_writer_stop ? Written::gave_up : write_image({before, image, STATUS_REQUEST});
            if (written == Written::all) g_image_open = false;
            g_writer_writing = false;
            if (written == Written::failed) writer_failed_ = true;
            if (written != Written::all) {
                awaiting_status_ = false;  // the request did not (all) go
                return;
            }
            // Drawn, once the terminal answers; keys are read meanwhile.
            for (int waited_ms = 0; awaiting_status_ && waited_ms < STATUS_TIMEOUT_MS && !g_writer_stop; waited_ms += 10) {
                std::lock_guard input(input_mutex_);
                read_input(10, status_answer());
            }
            if (awaiting_status_ && !g_writer_stop) awaiting_status_ = false;  // late or never: the next frame anyway
        }
    }

    // The writer thread: the newest frame, as the changed cells, in one write.
    void write_frames() {
        CellScreen screen;
        Frame frame;
        std::array<std::uint32_t, PALETTE_ENTRIES> rgb{};
        for (;;) {
            bool resize = false;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || frame_waiting_; });
                if (stop_ || g_writer_stop) return;
                frame = latest_;
                rgb = latest_rgb_;
                frame_waiting_ = false;
                resize = resize_;
                resize_ = false;
            }
            if (resize) {
                const TerminalGeometry geometry = terminal_geometry();
                screen.reset(geometry.columns, geometry.rows);
            }
            const std::string out = encoder_.encode(frame.data(), SCREEN_WIDTH, SCREEN_HEIGHT, rgb.data(), screen);
            // A frame is written whole, however slowly the terminal takes it,
            // unless the demo is ending; a terminal that is gone ends the demo.
            g_writer_writing = true;
            const Written written = out.empty() || g_writer_stop
                                        ? Written::all
                                        : write_patiently(out.data(), out.size(), g_writer_stop, 200);
            g_writer_writing = false;
            if (written == Written::failed) writer_failed_ = true;
            if (written != Written::all) return;
        }
    }

    TerminalCaps caps_;
    CellEncoder encoder_;
    TerminalImages images_;
    bool asked_ = false;        // the terminal has been asked what it shows
    int registers_ = 256;       // Sixel colour registers, where it says
    int sixel_w_ = 0, sixel_h_ = 0;  // the largest Sixel image, where it says
    ReplyParser parser_;
    std::chrono::steady_clock::time_point last_input_{};
    std::atomic<bool> typed_{false};  // a key was read (where the input is read, not peeked at)
    std::atomic<bool> awaiting_status_{false};  // a status request is out, not answered yet
    std::mutex input_mutex_;  // the reader of the input, with images: the writer or key_waiting
    // Device attributes asked for and not had (in cells: the input is read till they come).
    int late_answers_ = 0;
    StandardOutput out_;
    bool active_ = false;
    bool saved_termios_ = false;  // g_saved_termios holds the modes found at the start
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Frame latest_{};
    std::array<std::uint32_t, PALETTE_ENTRIES> latest_rgb_{};
    bool frame_waiting_ = false, stop_ = false, resize_ = false;
    std::atomic<bool> writer_failed_{false};
    std::atomic<bool> out_of_memory_{false};
    struct sigaction old_int_ {}, old_term_ {}, old_winch_ {}, old_hup_ {}, old_pipe_ {}, old_tstp_ {},
        old_quit_ {}, old_cont_ {}, old_abrt_ {}, old_cut_ {};
};

// The demo's keyboard and text screen in the terminal: the monitor's.
class TerminalServices final : public DosServices {
public:
    explicit TerminalServices(TerminalMonitor& monitor) : monitor_(monitor) {}
    void clear_text_screen() override { monitor_.clear_text_screen(); }
    void print(std::string_view text) override { monitor_.print(text); }
    bool key_waiting() override { return monitor_.key_waiting(); }

private:
    TerminalMonitor& monitor_;
};

}  // namespace

// The terminal to show on: standard output where it is one, else the
// controlling terminal; and the keys from that same terminal. False when
// there is none.
bool find_terminal() {
    int screen = STDOUT_FILENO;
    if (!isatty(screen)) {
        screen = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (screen < 0) return false;
    }
    g_screen_fd = screen;
    g_output_fd = screen;
    struct stat shown {}, typed {};
    const bool same = isatty(STDIN_FILENO) && fstat(STDIN_FILENO, &typed) == 0 && fstat(screen, &shown) == 0 &&
                      typed.st_rdev == shown.st_rdev;
    if (same) {
        g_keys_fd = STDIN_FILENO;
    } else {
        // Standard input is a pipe, a file or another terminal: the keys
        // are read (peeked at) where the demo is shown.
        const char* tty = ttyname(screen);
        const int keys = tty ? ::open(tty, O_RDONLY | O_NOCTTY | O_CLOEXEC) : -1;
        g_keys_fd = keys >= 0 ? keys : screen;
    }
    return true;
}

int run_demo_in_terminal(TerminalImages images) {
    if (!find_terminal()) {
        std::fprintf(stderr, "ringzoom: no terminal to show the demo on (standard output is not one, "
                             "and there is no controlling terminal)\n");
        return 1;
    }
    const TerminalCaps caps = read_terminal_caps(nullptr, std::getenv("COLORTERM"), g_screen_fd);
    if (!caps.can_position) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "ringzoom: this terminal (TERM=%s) cannot move its cursor, so it cannot show the demo\n",
                     term ? term : "");
        return 1;
    }
    PosixClock clock;
    TerminalMonitor monitor(caps, images);
    TerminalServices dos(monitor);
    const int status = run_demo_on(clock, monitor, dos);
    return monitor.final_status(status);
}

}  // namespace ringzoom
