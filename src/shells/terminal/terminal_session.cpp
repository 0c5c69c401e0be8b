#include "shells/terminal/terminal_session.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/demo_host.hpp"
#include "shells/posix/posix_clock.hpp"
#include "shells/posix/text_screen.hpp"
#include "shells/terminal/frame_writer.hpp"
#include "shells/terminal/image_encoder.hpp"
#include "shells/terminal/terminal_caps.hpp"
#include "shells/terminal/terminal_input.hpp"
#include "shells/terminal/terminal_tty.hpp"

namespace ringzoom {

namespace {

// What the terminal is asked at the start: first kitty's graphics (a 1x1
// query image); where that is not answered, the Sixel colour registers and
// largest image (XTSMGRAPHICS). Each time last the device attributes, which
// every terminal answers: once they come, all the answers there will be are
// in (and they say whether there is Sixel).
constexpr char KITTY_QUERY[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[c";
constexpr char SIXEL_QUERY[] = "\033[?1;1;0S\033[?2;1;0S\033[c";

// The terminal as the demo's monitor; it reads the terminal too, so the
// keyboard and text screen (TerminalServices) are asked of it.
class TerminalMonitor final : public Monitor {
public:
    TerminalMonitor(const TerminalCaps& caps, TerminalImages images)
        : caps_(caps), images_(images), writer_(caps_, input_) {
        keep_screen_sequences(caps.enter, caps.leave);
    }
    ~TerminalMonitor() override { leave(); }

    void mode_changed(const VirtualVga& vga) override {
        if (vga.mode() == VirtualVga::MODE_13H) enter();
        else leave();
    }

    void scan_out(const VirtualVga& vga) override { writer_.hand(vga.window(), vga.dac()); }

    void clear_text_screen() { clear_terminal_screen(); }
    void print(std::string_view text) { out_.print(text); }
    int final_status(int demo_status) const {
        if (!writer_.out_of_memory()) return out_.final_status(demo_status);
        std::fprintf(stderr, "ringzoom: out of memory for the picture in this terminal\n");
        return 1;
    }

    bool key_waiting() {
        if (g_tty.suspend.exchange(false)) suspend();
        if (g_tty.resized.exchange(false)) writer_.resize();
        if (g_tty.quit || writer_.failed() || input_.typed()) return true;
        if (late_answers_ > 0 && images_ == TerminalImages::cells) {
            // An answer to the start-up question is still on its way (a slow
            // link): the input is read until it has come, so that it is not
            // taken for a key. (With images the input is read anyway.)
            input_.read(0, [this](const TerminalReply& reply) {
                if (reply.kind == TerminalReply::device_attributes && late_answers_ > 0) --late_answers_;
            });
            return input_.typed();
        }
        if (images_ != TerminalImages::cells) {
            // The writer reads the input between images; while it is busy
            // writing one (a slow terminal), the keys are read here.
            std::unique_lock input(input_.lock, std::try_to_lock);
            if (input.owns_lock() && active_) input_.read(0, [this](const TerminalReply& r) { writer_.take_answer(r); });
            return input_.typed();
        }
        if (!isatty(g_tty.keys_fd)) return false;
        pollfd input{g_tty.keys_fd, POLLIN, 0};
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
        if (g_tty.continued == g_tty.continued_at_stop) std::raise(SIGTSTP);
        enter();
    }

    void enter() {
        if (active_) return;
        signals_.install();
        take_terminal();
        if (!asked_) choose_images();
        asked_ = true;
        if (images_ != TerminalImages::cells) open_image_output();
        active_ = true;
        writer_.start(images_, sixel_);
    }

    void leave() {
        if (!active_) return;
        writer_.stop();
        if (writer_.awaiting_status()) writer_.read_last_answer();
        active_ = false;
        restore_terminal_now(true);
        signals_.restore();
        close_terminal_opens();
    }

    // Asks the terminal what it shows, once, and settles how the picture
    // goes: forced, or kitty's images, else Sixel, else cells. The Linux
    // console is not asked (it shows no images, and would show the query).
    void choose_images() {
        const char* term = std::getenv("TERM");
        const bool console = term && std::strncmp(term, "linux", 5) == 0;
        if (images_ == TerminalImages::cells || (images_ == TerminalImages::automatic && console)) {
            images_ = TerminalImages::cells;
            return;
        }
        // Forced, kitty needs nothing asked, Sixel only its registers and size.
        bool kitty = images_ == TerminalImages::kitty, sixel = images_ == TerminalImages::sixel;
        if (images_ == TerminalImages::automatic) {
            const bool answered = input_.ask(KITTY_QUERY, [&](const TerminalReply& reply) {
                if (reply.kind == TerminalReply::kitty_graphics) kitty = kitty || reply.ok;
                if (reply.kind == TerminalReply::device_attributes)
                    for (std::size_t i = 1; i < reply.numbers.size(); ++i) sixel = sixel || reply.numbers[i] == 4;
            });
            if (!answered) ++late_answers_;
        }
        if (sixel && !kitty) {
            const bool answered = input_.ask(SIXEL_QUERY, [&](const TerminalReply& reply) {
                if (reply.kind == TerminalReply::colour_registers && reply.numbers[0] >= 2)
                    sixel_.registers = reply.numbers[0];
                if (reply.kind == TerminalReply::sixel_geometry) {
                    sixel_.width = reply.numbers[0];
                    sixel_.height = reply.numbers[1];
                }
            });
            if (!answered) ++late_answers_;
        }
        if (images_ == TerminalImages::automatic)
            images_ = kitty ? TerminalImages::kitty : sixel ? TerminalImages::sixel : TerminalImages::cells;
        // Leaving, kitty's images are deleted.
        if (images_ == TerminalImages::kitty) keep_leave_sequence(kitty_delete_all() + caps_.leave);
    }

    TerminalCaps caps_;
    TerminalImages images_;
    TerminalInput input_;
    FrameWriter writer_;
    TerminalSignals signals_;
    SixelLimits sixel_;
    bool asked_ = false;  // the terminal has been asked what it shows
    // Device attributes asked for and not had (in cells: the input is read till they come).
    int late_answers_ = 0;
    StandardOutput out_;
    bool active_ = false;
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

// The program between the demo and the terminal, where it runs in one
// (tmux, GNU screen): it shows what it can itself, not what the terminal
// could; null where there is none.
const char* multiplexer() {
    if (std::getenv("TMUX")) return "tmux";
    if (std::getenv("STY")) return "screen";
    return nullptr;
}

// Whether the program in between shows the forced kind of image: Sixel
// where its own device attributes say so (4; no answer: not known to
// refuse), kitty's never. Asked with the keys' modes raw for the moment.
bool passes_images(TerminalImages images) {
    if (images == TerminalImages::kitty) return false;
    struct termios saved {};
    const int keys = g_tty.keys_fd;
    const bool tty = isatty(keys) && tcgetattr(keys, &saved) == 0;
    if (tty) {
        struct termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        tcsetattr(keys, TCSANOW, &raw);
    }
    TerminalInput input;
    bool sixel = false;
    const bool answered = input.ask("\033[c", [&](const TerminalReply& reply) {
        if (reply.kind == TerminalReply::device_attributes)
            for (std::size_t i = 1; i < reply.numbers.size(); ++i) sixel = sixel || reply.numbers[i] == 4;
    });
    if (tty) tcsetattr(keys, TCSANOW, &saved);
    return !answered || sixel;
}

}  // namespace

int run_demo_in_terminal(TerminalImages images) {
    if (!find_terminal()) {
        std::fprintf(stderr, "ringzoom: no terminal to show the demo on (standard output is not one, "
                             "and there is no controlling terminal)\n");
        return 1;
    }
    const TerminalCaps caps = read_terminal_caps(nullptr, std::getenv("COLORTERM"), g_tty.screen_fd);
    if (!caps.can_position) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "ringzoom: this terminal (TERM=%s) cannot move its cursor, so it cannot show the demo\n",
                     term ? term : "");
        return 1;
    }
    const bool forced = images == TerminalImages::sixel || images == TerminalImages::kitty;
    if (const char* between = forced ? multiplexer() : nullptr; between && !passes_images(images)) {
        const char* kind = images == TerminalImages::kitty ? "kitty" : "sixel";
        std::fprintf(stderr, "ringzoom: --terminal=%s: %s, between this program and the terminal, does not show %s "
                             "images; --terminal=cells shows the demo there\n",
                     kind, between, images == TerminalImages::kitty ? "kitty's" : "Sixel");
        return 1;
    }
    PosixClock clock;
    TerminalMonitor monitor(caps, images);
    TerminalServices dos(monitor);
    const int status = run_demo_on(clock, monitor, dos);
    return monitor.final_status(status);
}

}  // namespace ringzoom
