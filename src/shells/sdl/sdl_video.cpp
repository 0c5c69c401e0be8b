#include "shells/sdl/sdl_video.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shells/posix/said_while.hpp"
#ifdef RINGZOOM_WITH_X11
#include "shells/x11/x11_display.hpp"
#endif

namespace ringzoom {

namespace {

constexpr int VIDEO_RETRIES = 6;  // waits of 50 ms, doubling: about 3 s in all
constexpr int FIRST_RETRY_MS = 50;

// SDL's drivers that open no window anyone sees.
bool shows_nothing(const char* driver) {
    if (!driver || !*driver) return true;
    for (const char* blind : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, blind) == 0) return true;
    return false;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What there is to say when no window system answered: the displays named
// and what to do.
std::string no_window_system() {
    const std::string x11 = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
    if (x11.empty() && wayland.empty()) return "no display available (DISPLAY and WAYLAND_DISPLAY are not set)";
    std::string which;
    if (!x11.empty()) which = "the X display " + x11;
    if (!wayland.empty()) which += (which.empty() ? "" : " nor ") + std::string("the Wayland display ") + wayland;
    return "cannot open " + which + ": nothing answers there (start it, or set " +
           (x11.empty() ? "WAYLAND_DISPLAY" : "DISPLAY") + " to one that runs; --terminal shows the demo in a terminal)";
}

}  // namespace

bool read_present_setting(Present& present) {
    const std::string value = variable("RINGZOOM_PRESENT");
    present = value == "gpu" ? Present::gpu : value == "x11" ? Present::x11 : value == "surface" ? Present::surface
                                                                                                 : Present::chosen;
    if (value.empty() || present != Present::chosen) return true;
    std::fprintf(stderr, "ringzoom: RINGZOOM_PRESENT=%s: not gpu, x11 or surface\n", value.c_str());
    return false;
}

VideoStart start_video(const std::string& only) {
    VideoStart start;
    if (!only.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, only.c_str());
    const std::string x11 = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
    bool x11_worth_asking_again = !x11.empty();
#ifdef RINGZOOM_WITH_X11
    x11_worth_asking_again = !x11.empty() && !no_local_x_server(x11);
#endif
    const bool worth_asking_again = !only.empty() || !wayland.empty() || x11_worth_asking_again;
    int wait_ms = FIRST_RETRY_MS;
    for (int attempt = 0;; ++attempt) {
        // What the X libraries print meanwhile is a server's refusal (at
        // every try, with no word of whose it is): kept, and said once.
        bool up = false;
        const std::string printed = said_while([&] { up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
        if (up) {
            if (!shows_nothing(SDL_GetCurrentVideoDriver())) {
                start.started = true;
                return start;
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
#ifdef RINGZOOM_WITH_X11
        if (!x11.empty() && !one_line(printed).empty()) {
            // Something said why; if it is the X server saying no (asked
            // once more, alone), asking again will not help.
            std::string why;
            if (Display* display = open_x_display(x11, why)) {
                XCloseDisplay(display);
            } else if (why != x_refusal("")) {
                start.refused = true;
                start.why = "cannot open the X display " + x11 + ": " + why;
                return start;
            }
        }
#endif
        if (!worth_asking_again || attempt == VIDEO_RETRIES) break;
        SDL_Delay(static_cast<Uint32>(wait_ms));
        wait_ms *= 2;
    }
    start.why = no_window_system();
    return start;
}

}  // namespace ringzoom
