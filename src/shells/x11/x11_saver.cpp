#include "shells/x11/x11_saver.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <poll.h>
#include <unistd.h>

#include "cli/command_line.hpp"
#include "host/dac_colours.hpp"
#include "host/demo_host.hpp"
#include "host/picture_box.hpp"
#include "shells/posix/posix_clock.hpp"
#include "shells/x11/x11_display.hpp"
#include "shells/x11/x11_rows.hpp"

namespace ringzoom {

namespace {

constexpr int BARS_EVERY_FRAMES = 70;  // the letterbox repainted about once a second
constexpr int REST_CHECK_MS = 250;     // a hidden window is looked at again this often

volatile std::sig_atomic_t g_stop = 0;  // a signal asked the demo to end
bool g_window_gone = false;            // an X request found the window no more

void on_stop_signal(int) { g_stop = 1; }

// The window going away shows as a request on it refused (BadWindow,
// BadDrawable, BadMatch): the demo ends quietly, the saver is tearing it
// down. No refusal is printed: the saver's log is not ours to fill.
int on_x_error(Display*, XErrorEvent* event) {
    if (event->error_code == BadWindow || event->error_code == BadDrawable || event->error_code == BadMatch)
        g_window_gone = true;
    return 0;
}

// The display closing under us (the saver's session ending): nothing to
// draw on and nobody to tell.
int on_x_io_error(Display*) { _exit(0); }

class X11SaverMonitor final : public Monitor {
public:
    X11SaverMonitor(Display* display, Window window, std::unique_ptr<X11Rows> rows, int scale)
        : display_(display), window_(window), rows_(std::move(rows)), scale_(scale) {
        // Its mapping and unmapping wake a rest at once.
        XSelectInput(display_, window_, StructureNotifyMask);
    }

    void mode_changed(const VirtualVga& vga) override {
        showing_ = vga.mode() == VirtualVga::MODE_13H;
        int w = 0, h = 0;
        if (showing_ && size(w, h)) rows_->clear(w, h);
        frames_since_bars_ = BARS_EVERY_FRAMES;
    }

    void scan_out(const VirtualVga& vga) override {
        int w = 0, h = 0;
        if (!showing_ || !size(w, h)) return;
        if (!viewable_) return;  // nobody sees it: rest_while_hidden() waits
        const bool resized = w != w_ || h != h_;
        w_ = w;
        h_ = h;
        const bool bars = resized || ++frames_since_bars_ >= BARS_EVERY_FRAMES;
        if (bars) frames_since_bars_ = 0;
        const auto colours = dac_rgb888(vga.dac());
        if (!rows_->draw(vga.window(), colours.data(), w, h, picture_rect_at_most(w, h, scale_), bars))
            g_window_gone = true;
    }

    // While the window is unmapped (a saver's preview scrolled away, a
    // window minimised), no frame is made or drawn: the demo waits here
    // until it is shown again, goes away, or a signal ends it.
    void rest_while_hidden() {
        drop_events();
        while (!viewable_ && !g_stop && !g_window_gone) {
            pollfd events{ConnectionNumber(display_), POLLIN, 0};
            poll(&events, 1, REST_CHECK_MS);
            drop_events();
            int w = 0, h = 0;
            size(w, h);
        }
        if (viewable_) frames_since_bars_ = BARS_EVERY_FRAMES;  // the letterbox again, as after an expose
    }

private:
    // The window's own events only wake a rest: what they tell, size()
    // asks the server.
    void drop_events() {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // The window's size now, and whether it is shown; false once it is gone.
    bool size(int& w, int& h) {
        XWindowAttributes attributes{};
        if (g_window_gone || !XGetWindowAttributes(display_, window_, &attributes)) {
            g_window_gone = true;
            return false;
        }
        viewable_ = attributes.map_state == IsViewable;
        w = attributes.width;
        h = attributes.height;
        return w > 0 && h > 0;
    }

    Display* display_;
    Window window_;
    std::unique_ptr<X11Rows> rows_;
    int scale_;
    bool showing_ = false;
    bool viewable_ = true;
    int w_ = 0, h_ = 0;
    int frames_since_bars_ = 0;
};

// No keyboard: the demo ends when it is told to or has nothing to draw on.
// What it prints is kept: the credits go nowhere, but a message of a run
// that failed (no memory) goes to standard error.
class X11SaverServices final : public DosServices {
public:
    explicit X11SaverServices(X11SaverMonitor& monitor) : monitor_(monitor) {}
    void clear_text_screen() override {}
    void print(std::string_view text) override { printed_.append(text); }
    bool key_waiting() override {
        monitor_.rest_while_hidden();
        return g_stop || g_window_gone;
    }
    const std::string& printed() const { return printed_; }

private:
    X11SaverMonitor& monitor_;
    std::string printed_;
};

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

}  // namespace

int run_demo_as_saver(const SaverTarget& target) {
    catch_stop_signals();
    Window window = target.window;
    const char* named = target.root ? std::getenv("XSCREENSAVER_WINDOW") : nullptr;
    if (named && !*named) named = nullptr;
    if (named && !parse_window_id(named, window)) {
        std::fprintf(stderr, "ringzoom: XSCREENSAVER_WINDOW=%s: not a window ID\n", named);
        return 2;
    }
    const std::string name = XDisplayName(nullptr);
    if (name.empty()) {
        std::fprintf(stderr, "ringzoom: cannot open the X display (DISPLAY is not set)\n");
        return 1;
    }
    std::string why;
    Display* display = open_x_display(name, why);
    if (!display) {
        std::fprintf(stderr, "ringzoom: cannot open the X display %s: %s\n", name.c_str(), why.c_str());
        return 1;
    }
    if (target.root && !named) window = DefaultRootWindow(display);
    // How the window was named, for what is said about it.
    char id[24];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
    const std::string which = named ? std::string("XSCREENSAVER_WINDOW=") + named : "--window-id " + std::string(id);
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) {
        XCloseDisplay(display);
        std::fprintf(stderr, "ringzoom: %s: no such window\n", which.c_str());
        return 1;
    }
    std::unique_ptr<X11Rows> rows = X11Rows::open(display, window, &why);
    if (!rows) {
        XCloseDisplay(display);
        std::fprintf(stderr, "ringzoom: cannot draw into window %s: %s\n", id, why.c_str());
        return 1;
    }
    int status = 0;
    {
        PosixClock clock;
        X11SaverMonitor monitor(display, window, std::move(rows), target.scale);
        X11SaverServices dos(monitor);
        status = run_demo_on(clock, monitor, dos);
        if (status != 0) std::fputs(dos.printed().c_str(), stderr);
    }  // the image and its segment let go of before the display closes
    // The window is the saver's: left as it is, not cleared.
    XCloseDisplay(display);
    return status;
}

}  // namespace ringzoom
