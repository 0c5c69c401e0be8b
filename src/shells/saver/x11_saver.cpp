#include "shells/saver/x11_saver.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "driver/demo.hpp"
#include "shells/window/command_line.hpp"
#include "shells/window/x11_rows.hpp"
#include "vga/clock.hpp"
#include "vga/dac_colours.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom {

namespace {

constexpr int BASE_W = 320, BASE_H = 240;  // one unit of the 4:3 picture
constexpr int BARS_EVERY_FRAMES = 70;      // the letterbox repainted about once a second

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

class SaverMonitor final : public Monitor {
public:
    SaverMonitor(Display* display, Window window, std::unique_ptr<X11Rows> rows, int scale)
        : display_(display), window_(window), rows_(std::move(rows)), scale_(scale) {}

    void mode_changed(const VirtualVga& vga) override {
        showing_ = vga.mode() == VirtualVga::MODE_13H;
        int w = 0, h = 0;
        if (showing_ && size(w, h)) rows_->clear(w, h);
        frames_since_bars_ = BARS_EVERY_FRAMES;
    }

    void scan_out(const VirtualVga& vga) override {
        int w = 0, h = 0;
        if (!showing_ || !size(w, h)) return;
        const bool resized = w != w_ || h != h_;
        w_ = w;
        h_ = h;
        const bool bars = resized || ++frames_since_bars_ >= BARS_EVERY_FRAMES;
        if (bars) frames_since_bars_ = 0;
        const auto colours = dac_rgb888(vga.dac());
        if (!rows_->draw(vga.window(), colours.data(), w, h, box(w, h), bars)) g_window_gone = true;
    }

private:
    // The window's size now; false once it is gone.
    bool size(int& w, int& h) {
        XWindowAttributes attributes{};
        if (g_window_gone || !XGetWindowAttributes(display_, window_, &attributes)) {
            g_window_gone = true;
            return false;
        }
        w = attributes.width;
        h = attributes.height;
        return w > 0 && h > 0;
    }

    // The 4:3 box, no larger than the scale asked for.
    PictureRect box(int w, int h) const {
        if (scale_ <= 0) return picture_rect(w, h);
        const int bw = std::min(w, BASE_W * scale_), bh = std::min(h, BASE_H * scale_);
        PictureRect r = picture_rect(bw, bh);
        r.x += (w - bw) / 2;
        r.y += (h - bh) / 2;
        return r;
    }

    Display* display_;
    Window window_;
    std::unique_ptr<X11Rows> rows_;
    int scale_;
    bool showing_ = false;
    int w_ = 0, h_ = 0;
    int frames_since_bars_ = 0;
};

// No keyboard: the demo ends when it is told to or has nothing to draw on.
// What it prints is kept: the credits go nowhere, but a message of a run
// that failed (no memory) goes to standard error.
class SaverDos final : public DosServices {
public:
    void clear_text_screen() override {}
    void print(std::string_view text) override { printed_.append(text); }
    bool key_waiting() override { return g_stop || g_window_gone; }
    const std::string& printed() const { return printed_; }

private:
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
    if (named && *named && !parse_window_id(named, window)) {
        std::fprintf(stderr, "ringzoom: XSCREENSAVER_WINDOW=%s: not a window ID\n", named);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const std::string name = XDisplayName(nullptr);
        std::fprintf(stderr, "ringzoom: cannot open the X display %s\n",
                     name.empty() ? "(DISPLAY is not set)" : name.c_str());
        return 1;
    }
    if (target.root && !(named && *named)) window = DefaultRootWindow(display);
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) {
        // Gone before the first frame (or never there): nothing to draw on.
        XCloseDisplay(display);
        if (target.root) return 0;
        std::fprintf(stderr, "ringzoom: --window-id 0x%lx: no such window\n", static_cast<unsigned long>(window));
        return 1;
    }
    std::unique_ptr<X11Rows> rows = X11Rows::open(display, window);
    if (!rows) {
        XCloseDisplay(display);
        std::fprintf(stderr, "ringzoom: cannot draw into window 0x%lx: it needs a local display (MIT-SHM) and a "
                             "TrueColor visual\n", static_cast<unsigned long>(window));
        return 1;
    }
    int status = 0;
    SaverDos dos;
    {
        MonotonicClock clock;
        VirtualVga vga(clock);
        SaverMonitor monitor(display, window, std::move(rows), target.scale);
        vga.attach(&monitor);
        MallocHeap heap;
        status = run_demo(vga, dos, heap);
        vga.attach(nullptr);
    }  // the image and its segment let go of before the display closes
    if (status != 0) std::fputs(dos.printed().c_str(), stderr);
    // The window is the saver's: left as it is, not cleared.
    XCloseDisplay(display);
    return status;
}

}  // namespace ringzoom
