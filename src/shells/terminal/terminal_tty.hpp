// The terminal the demo takes over: where it shows and where its keys come
// from, its modes, the sequences that enter and leave the full screen, and
// the way back. A signal handler may take the way back at any moment, so
// the state lives in plain globals (g_tty) and the way back calls only what
// is async-signal-safe.
//
// Every signal whose default ends the process puts the terminal back first
// and then ends it as the default would (HUP, QUIT, PIPE, ABRT, USR1, ALRM,
// XCPU, SEGV and the rest; not those the shell started the demo with
// ignored); INT and TERM end the demo as a key does; WINCH, TSTP and CONT
// are noted for the monitor. Each of them is unblocked while the picture
// runs, whatever mask the demo was started with.
#pragma once

#include <pthread.h>
#include <termios.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

#include "shells/terminal/image_encoder.hpp"

namespace ringzoom {

struct TerminalState {
    // What enters and leaves the full screen on this terminal (terminfo's),
    // and the way out after an image cut off mid-way (a signal, a stop):
    // that image ended first (ST), or the terminal would take what follows
    // as more of it. Only then: a lone ST is a stray the terminal complains of.
    char enter_screen[256] = "\033[?1049h\033[?25l";
    char leave_screen[256] = "\033[0m\033[?25h\033[?1049l";
    char leave_cut_image[256] = "\033\\\033[0m\033[?25h\033[?1049l";
    std::atomic<bool> image_open{false};  // an image's bytes are partly out
    std::atomic<bool> changed{false};     // the screen and modes are the demo's

    // The terminal the demo shows on (standard output, or the controlling
    // terminal when standard output is not one), and the one its keys come
    // from (the same terminal; standard input where that is it).
    std::atomic<int> screen_fd{1};
    std::atomic<int> keys_fd{0};
    // Where cells and sequences go: the terminal opened once more,
    // non-blocking, so that a terminal that stops taking output can never
    // hang the demo (the flag is this open file's own; standard output,
    // shared with the shell, keeps its).
    std::atomic<int> output_fd{1};
    // Images go through one more open of the terminal, a blocking one: the
    // kernel takes a pty's output a few kilobytes at a time, and one write
    // an image, in which the kernel waits for each piece, costs less than a
    // write and a poll for each of its hundred-odd pieces (image_writer.hpp).
    std::atomic<int> image_fd{-1};
    struct termios saved_modes {};
    bool have_saved_modes = false;  // saved_modes holds the modes found at the first start

    // The writer thread and what the way back asks of it.
    pthread_t writer_thread{};
    std::atomic<bool> writer_stop{false};     // to stop, even mid-frame
    std::atomic<bool> writer_writing{false};  // in the middle of a frame
    std::atomic<bool> image_writing{false};   // in (or about to be in) an image's blocking write

    // What the signal handlers note for the monitor.
    std::atomic<bool> quit{false};
    std::atomic<bool> resized{false};
    std::atomic<bool> suspend{false};
    // SIGCONTs seen, and how many there had been when the last SIGTSTP came.
    std::atomic<int> continued{0};
    std::atomic<int> continued_at_stop{0};
};
extern TerminalState g_tty;

// A signal of the writer's own that cuts its blocking image write short;
// ignored by default, so one that comes late does nothing.
constexpr int CUT_WRITE_SIGNAL = SIGURG;

// Finds the terminal to show on: standard output where it is one, else the
// controlling terminal; and the keys from that same terminal. False when
// there is none.
bool find_terminal();

// The terminal's size in cells (80x25 where it does not say) and, where it
// says, in pixels.
TerminalGeometry terminal_geometry();

enum class Written { all, gave_up, failed };
extern const std::atomic<bool> ALWAYS;  // `stop` for writes that only wait a moment

// Writes all of it to the output descriptor (in one write when the terminal
// has room). While the terminal takes nothing it waits, in short polls, for
// as long as `stop` is clear, then `patience_ms` more; a terminal that is
// gone fails at once.
Written write_patiently(const char* data, std::size_t size, const std::atomic<bool>& stop, int patience_ms);

// Async-signal-safe: cuts the writer's image write short, if it is in one.
void cut_image_write();

// The sequences that enter and leave the full screen on this terminal.
void keep_screen_sequences(const std::string& enter, const std::string& leave);
void keep_leave_sequence(const std::string& leave);

// Takes the terminal: its modes (keys one at a time, no echo, no output
// processing; Ctrl-C still a signal), the output's own open of it, the full
// screen.
void take_terminal();
// With images, their own (blocking) open of the terminal.
void open_image_output();

// Async-signal-safe: stops the writer (it gives up mid-frame: only one that
// is writing is waited for, briefly), then puts the terminal back as it was,
// giving the terminal a moment to take it. With `wait_for_terminal` (a
// normal end, not a signal's) the sequence goes out whole however long the
// terminal holds its output back (Ctrl-S), as the credits after it will:
// they must land on the main screen.
void restore_terminal_now(bool wait_for_terminal = false);

// After restore_terminal_now, the descriptors take_terminal opened closed.
void close_terminal_opens();

// The handlers of the signals above, for as long as the picture runs.
class TerminalSignals {
public:
    void install();
    void restore();

private:
    struct Kept {
        int signal_number;
        struct sigaction action;
    };
    std::vector<Kept> kept_;
    sigset_t old_mask_{};
};

}  // namespace ringzoom
