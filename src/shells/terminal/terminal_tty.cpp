#include "shells/terminal/terminal_tty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ringzoom {

TerminalState g_tty;
const std::atomic<bool> ALWAYS{true};

bool find_terminal() {
    int screen = STDOUT_FILENO;
    if (!isatty(screen)) {
        screen = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (screen < 0) return false;
    }
    g_tty.screen_fd = screen;
    g_tty.output_fd = screen;
    struct stat shown {}, typed {};
    const bool same = isatty(STDIN_FILENO) && fstat(STDIN_FILENO, &typed) == 0 && fstat(screen, &shown) == 0 &&
                      typed.st_rdev == shown.st_rdev;
    if (same) {
        g_tty.keys_fd = STDIN_FILENO;
    } else {
        // Standard input is a pipe, a file or another terminal: the keys
        // are read (peeked at) where the demo is shown.
        const char* tty = ttyname(screen);
        const int keys = tty ? ::open(tty, O_RDONLY | O_NOCTTY | O_CLOEXEC) : -1;
        g_tty.keys_fd = keys >= 0 ? keys : screen;
    }
    return true;
}

TerminalGeometry terminal_geometry() {
    TerminalGeometry g;
    g.columns = 80;
    g.rows = 25;
    winsize ws{};
    if (ioctl(g_tty.screen_fd, TIOCGWINSZ, &ws) != 0) return g;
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

Written write_patiently(const char* data, std::size_t size, const std::atomic<bool>& stop, int patience_ms) {
    const int fd = g_tty.output_fd;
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

void cut_image_write() {
    if (g_tty.image_writing) pthread_kill(g_tty.writer_thread, CUT_WRITE_SIGNAL);
}

namespace {

void keep(char (&storage)[256], const std::string& text) {
    const std::size_t n = std::min(text.size(), sizeof storage - 1);
    std::memcpy(storage, text.data(), n);
    storage[n] = '\0';
}

}  // namespace

void keep_leave_sequence(const std::string& leave) {
    keep(g_tty.leave_screen, leave);
    keep(g_tty.leave_cut_image, "\033\\" + leave);
}

void keep_screen_sequences(const std::string& enter, const std::string& leave) {
    keep(g_tty.enter_screen, enter);
    keep_leave_sequence(leave);
}

void take_terminal() {
    // The modes to go back to are the ones found at the first start (a
    // shell may hand a continued job its modes of the moment).
    const int keys = g_tty.keys_fd;
    if (isatty(keys) && (g_tty.have_saved_modes || tcgetattr(keys, &g_tty.saved_modes) == 0)) {
        g_tty.have_saved_modes = true;
        struct termios raw = g_tty.saved_modes;
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);  // ISIG stays: Ctrl-C works
        // But Ctrl-C must not make the kernel throw away what is queued for
        // the terminal: that cuts an image short, and the terminal would
        // take what follows (the way back) as the image's rest.
        raw.c_lflag |= NOFLSH;
        // No output processing: nothing sent while the picture runs is a
        // line feed, and the kernel then copies the images' hundreds of
        // kilobytes as they are instead of looking at every byte.
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(keys, TCSANOW, &raw);
    }
    g_tty.changed = true;
    const char* tty = ttyname(g_tty.screen_fd);
    const int fd = tty ? ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
    g_tty.output_fd = fd >= 0 ? fd : g_tty.screen_fd.load();
    write_patiently(g_tty.enter_screen, std::strlen(g_tty.enter_screen), ALWAYS, 1000);
}

void open_image_output() {
    const char* tty = ttyname(g_tty.screen_fd);
    if (tty) g_tty.image_fd = ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

void restore_terminal_now(bool wait_for_terminal) {
    g_tty.writer_stop = true;
    for (int waited_ms = 0; g_tty.writer_writing && waited_ms < 500; waited_ms += 10) {
        cut_image_write();
        poll(nullptr, 0, 10);
    }
    if (!g_tty.changed.exchange(false)) return;
    const char* leave = g_tty.image_open.exchange(false) ? g_tty.leave_cut_image : g_tty.leave_screen;
    if (wait_for_terminal) {
        const char* rest = leave;
        std::size_t size = std::strlen(leave);
        while (size > 0) {  // the terminal blocks, as the credits' write will
            const ssize_t n = ::write(g_tty.screen_fd, rest, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            rest += n;
            size -= static_cast<std::size_t>(n);
        }
    } else {
        write_patiently(leave, std::strlen(leave), ALWAYS, 1000);
    }
    if (isatty(g_tty.keys_fd)) tcsetattr(g_tty.keys_fd, TCSANOW, &g_tty.saved_modes);
}

void close_terminal_opens() {
    const int fd = g_tty.output_fd.exchange(g_tty.screen_fd);
    if (fd != g_tty.screen_fd) ::close(fd);
    const int image_fd = g_tty.image_fd.exchange(-1);
    if (image_fd >= 0) ::close(image_fd);
}

namespace {

void on_cut_write_signal(int) {}
void on_quit_signal(int) { g_tty.quit = true; }
void on_resize_signal(int) { g_tty.resized = true; }
void on_suspend_signal(int) {
    g_tty.continued_at_stop = g_tty.continued.load();
    g_tty.suspend = true;
}
void on_continue_signal(int) { ++g_tty.continued; }
// A signal that ends the process: the terminal first, then its default.
void on_ending_signal(int signal_number) {
    restore_terminal_now();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// The signals whose default action ends the process (the real-time ones
// too), but for INT and TERM, which end the demo as a key does, and those
// the program itself raises on purpose (TSTP stops it, the writer's own).
std::vector<int> ending_signals() {
    std::vector<int> ending = {SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                               SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGILL, SIGFPE, SIGSEGV, SIGBUS};
#ifdef SIGPOLL
    ending.push_back(SIGPOLL);
#endif
#ifdef SIGSTKFLT
    ending.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    ending.push_back(SIGPWR);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) ending.push_back(s);
#endif
    return ending;
}

}  // namespace

void TerminalSignals::install() {
    kept_.clear();
    sigset_t handled;
    sigemptyset(&handled);
    const auto handle = [&](int signal_number, void (*handler)(int), int flags, bool unless_ignored) {
        struct sigaction old {};
        if (sigaction(signal_number, nullptr, &old) != 0) return;  // not a signal here (a taken real-time one)
        if (unless_ignored && old.sa_handler == SIG_IGN) return;   // as the shell wants it: left so
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = handler;
        sa.sa_flags = flags;
        if (sigaction(signal_number, &sa, nullptr) != 0) return;
        kept_.push_back({signal_number, old});
        sigaddset(&handled, signal_number);
    };
    handle(CUT_WRITE_SIGNAL, on_cut_write_signal, 0, false);  // no SA_RESTART: the write returns
    handle(SIGINT, on_quit_signal, 0, false);
    handle(SIGTERM, on_quit_signal, 0, false);
    handle(SIGWINCH, on_resize_signal, SA_RESTART, false);
    handle(SIGCONT, on_continue_signal, SA_RESTART, false);
    // Ctrl-Z, unless the shell started the demo with it ignored.
    handle(SIGTSTP, on_suspend_signal, SA_RESTART, true);
    for (const int s : ending_signals()) handle(s, on_ending_signal, SA_RESETHAND, true);
    // A mask inherited from whoever started the demo must not hold them back.
    pthread_sigmask(SIG_UNBLOCK, &handled, &old_mask_);
}

void TerminalSignals::restore() {
    for (const Kept& k : kept_) sigaction(k.signal_number, &k.action, nullptr);
    kept_.clear();
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

}  // namespace ringzoom
