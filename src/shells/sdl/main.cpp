// ringzoom: the demo in a window. With no argument it is the original: the
// window, or, with no window system, the terminal when standard output is
// one. Options (see --help) choose fullscreen, the window's size, or the
// terminal; a wrong one is one line on standard error and status 2, before
// any window opens. --root and --window-id make it a screen saver
// (shells/x11). Exit status: 0 after a key press (credits printed), 255 when
// memory for the frames cannot be had, 1 when there is neither a display nor
// a terminal to show it on, or when the credits could not be written.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/demo_host.hpp"
#include "shells/posix/posix_clock.hpp"
#include "shells/posix/standard_descriptors.hpp"
#include "shells/posix/text_screen.hpp"
#ifdef RINGZOOM_WITH_X11
#include "shells/x11/x11_saver.hpp"
#endif
#include "shells/terminal/terminal_session.hpp"
#include "cli/command_line.hpp"
#include "shells/sdl/sdl_monitor.hpp"

namespace {

using namespace ringzoom;

class SdlServices final : public DosServices {
public:
    explicit SdlServices(SdlMonitor& monitor) : monitor_(monitor) {}
    void clear_text_screen() override { clear_terminal_screen(); }
    void print(std::string_view text) override { out_.print(text); }
    bool key_waiting() override { return monitor_.key_waiting(); }
    int final_status(int demo_status) const { return out_.final_status(demo_status); }

private:
    SdlMonitor& monitor_;
    StandardOutput out_;
};

// No window system: the terminal, if standard output is one; else say so.
int no_display(const std::string& why) {
    if (isatty(STDOUT_FILENO)) return run_demo_in_terminal();
    std::fprintf(stderr, "ringzoom: %s\n", why.c_str());
    return 1;
}

// Without XDG_RUNTIME_DIR or WAYLAND_DISPLAY no Wayland compositor can be
// reached, yet probing for one makes libwayland print an error of its own;
// try the other drivers only, unless the user chose one.
void skip_unreachable_wayland() {
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR"))
        return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "wayland") continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    guard_standard_descriptors();
    CommandLine line;
    ShellFeatures features;
    features.terminal = true;
#ifdef RINGZOOM_WITH_X11
    features.saver = true;
#endif
    if (const int status = parse_command_line(argc, argv, line, RINGZOOM_VERSION, features); status >= 0) return status;
    Present present = Present::chosen;
    if (!read_present_setting(present)) return 2;
    if (line.terminal) {
        const std::string& how = line.terminal_images;
        return run_demo_in_terminal(how == "sixel"   ? TerminalImages::sixel
                                    : how == "kitty" ? TerminalImages::kitty
                                    : how == "cells" ? TerminalImages::cells
                                                     : TerminalImages::automatic);
    }
#ifdef RINGZOOM_WITH_X11
    if (line.root || line.window_id) return run_demo_as_saver(SaverTarget{line.root, line.window_id, line.scale});
#endif
    skip_unreachable_wayland();
    const VideoStart video = start_video();
    if (!video.started) {
        SDL_Quit();
        if (!video.refused) return no_display(video.why);
        std::fprintf(stderr, "ringzoom: %s\n", video.why.c_str());
        return 1;
    }
    std::string error;
    bool refused = false;
    std::unique_ptr<SdlMonitor> monitor = SdlMonitor::open(line, present, error, refused);
    if (!monitor) {
        SDL_Quit();
        if (!refused) return no_display("no display available (" + error + ")");
        std::fprintf(stderr, "ringzoom: %s\n", error.c_str());
        return 1;
    }

    PosixClock clock;
    SdlServices dos(*monitor);
    const int status = run_demo_on(clock, *monitor, dos);
    // For the tests and the benchmark: which way the frames went in the end.
    if (std::getenv("RINGZOOM_SAY_PRESENT")) std::fprintf(stderr, "ringzoom: presented with %s\n", monitor->present_path());
    monitor.reset();
    SDL_Quit();
    return dos.final_status(status);
}
