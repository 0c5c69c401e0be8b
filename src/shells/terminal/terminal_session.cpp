#include "shells/terminal/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "driver/demo.hpp"
#include "shells/posix/text_screen.hpp"
#include "shells/terminal/cell_encoder.hpp"
#include "shells/terminal/terminal_caps.hpp"
#include "vga/dac_colours.hpp"

namespace ringzoom {

namespace {

// What enters and leaves the full screen on this terminal (from terminfo);
// kept in plain storage, as the signal handlers write the second.
char g_enter_screen[256] = "\033[?1049h\033[?25l";
char g_leave_screen[256] = "\033[0m\033[?25h\033[?1049l";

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
// Where frames go: the terminal opened once more, non-blocking, so that a
// terminal that stops taking output can never hang the demo (the flag is
// this open file's own; standard output, shared with the shell, keeps its).
std::atomic<int> g_output_fd{STDOUT_FILENO};
const std::atomic<bool> ALWAYS{true};  // "stop" for writes that only wait a moment
std::atomic<bool> g_writer_stop{false};  // the writer is to stop, even mid-frame
std::atomic<bool> g_writer_writing{false};  // the writer is in the middle of a frame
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

// Async-signal-safe: stops the writer (it gives up mid-frame: only one that
// is writing is waited for, briefly), then puts the terminal back as it was,
// giving the terminal a moment to take it.
// With `wait_for_terminal` (a normal end, not a signal's) the sequence goes
// out whole however long the terminal holds its output back (Ctrl-S), as
// the credits after it will: they must land on the main screen.
void restore_terminal_now(bool wait_for_terminal = false) {
    g_writer_stop = true;
    for (int waited_ms = 0; g_writer_writing && waited_ms < 500; waited_ms += 10) poll(nullptr, 0, 10);
    if (!g_terminal_changed.exchange(false)) return;
    if (wait_for_terminal) {
        const char* rest = g_leave_screen;
        std::size_t size = std::strlen(g_leave_screen);
        while (size > 0) {  // the terminal blocks, as the credits' write will
            const ssize_t n = ::write(g_screen_fd, rest, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            rest += n;
            size -= static_cast<std::size_t>(n);
        }
    } else {
        write_patiently(g_leave_screen, std::strlen(g_leave_screen), ALWAYS, 1000);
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

void terminal_size(int& columns, int& rows) {
    winsize ws{};
    if (ioctl(g_screen_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        columns = ws.ws_col;
        rows = ws.ws_row;
    } else {
        columns = 80;
        rows = 25;
    }
}

void keep(char (&storage)[256], const std::string& text) {
    const std::size_t n = std::min(text.size(), sizeof storage - 1);
    std::memcpy(storage, text.data(), n);
    storage[n] = '\0';
}

class TerminalSession final : public Monitor, public DosServices {
public:
    explicit TerminalSession(const TerminalCaps& caps) : encoder_(caps) {
        keep(g_enter_screen, caps.enter);
        keep(g_leave_screen, caps.leave);
    }
    ~TerminalSession() override { leave(); }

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

    void clear_text_screen() override { clear_terminal_screen(); }
    void print(std::string_view text) override { out_.print(text); }
    int final_status(int demo_status) const { return out_.final_status(demo_status); }

    bool key_waiting() override {
        if (g_suspend.exchange(false)) suspend();
        if (g_resized.exchange(false)) {
            std::lock_guard lock(mutex_);
            resize_ = true;
        }
        if (g_quit || writer_failed_) return true;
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
            tcsetattr(g_keys_fd, TCSANOW, &raw);
        }
        g_terminal_changed = true;
        install_handlers();
        const char* tty = ttyname(g_screen_fd);
        const int fd = tty ? ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
        g_output_fd = fd >= 0 ? fd : g_screen_fd.load();
        write_patiently(g_enter_screen, std::strlen(g_enter_screen), ALWAYS, 1000);
        active_ = true;
        stop_ = false;
        resize_ = true;
        g_writer_stop = false;
        writer_ = std::thread([this] { write_frames(); });
    }

    void leave() {
        if (!active_) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        g_writer_stop = true;
        writer_.join();  // it gives up on a terminal that takes nothing
        active_ = false;
        restore_terminal_now(true);
        restore_handlers();
        const int fd = g_output_fd.exchange(g_screen_fd);
        if (fd != g_screen_fd) ::close(fd);
    }

    void install_handlers() {
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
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
        // Ctrl-Z, unless the shell started the demo with it ignored.
        sigaction(SIGTSTP, nullptr, &old_tstp_);
        if (old_tstp_.sa_handler != SIG_IGN) {
            sa.sa_handler = on_suspend_signal;
            sa.sa_flags = SA_RESTART;
            sigaction(SIGTSTP, &sa, nullptr);
        }
    }

    void restore_handlers() {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
        sigaction(SIGWINCH, &old_winch_, nullptr);
        sigaction(SIGHUP, &old_hup_, nullptr);
        sigaction(SIGPIPE, &old_pipe_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
        sigaction(SIGCONT, &old_cont_, nullptr);
        sigaction(SIGTSTP, &old_tstp_, nullptr);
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
                int columns = 0, rows = 0;
                terminal_size(columns, rows);
                screen.reset(columns, rows);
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

    CellEncoder encoder_;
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
    struct sigaction old_int_ {}, old_term_ {}, old_winch_ {}, old_hup_ {}, old_pipe_ {}, old_tstp_ {},
        old_quit_ {}, old_cont_ {};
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

int run_demo_in_terminal() {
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
    MonotonicClock clock;
    VirtualVga vga(clock);
    TerminalSession session(caps);
    vga.attach(&session);
    MallocHeap heap;
    const int status = run_demo(vga, session, heap);
    vga.attach(nullptr);
    return session.final_status(status);
}

}  // namespace ringzoom
