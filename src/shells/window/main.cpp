// ringzoom: the demo in a window. Takes no arguments.
//
// With no window system, it runs in the terminal instead when standard
// output is one. Exit status: 0 after a key press (credits printed), 255 when
// memory for the frames cannot be had, 1 when there is neither a display nor
// a terminal to show it on, or when the credits could not be written.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/demo.hpp"
#include "shells/posix/text_screen.hpp"
#include "shells/terminal/terminal_session.hpp"
#include "shells/window/sdl_monitor.hpp"

namespace {

using namespace ringzoom;

class WindowDos final : public DosServices {
public:
    explicit WindowDos(SdlMonitor& monitor) : monitor_(monitor) {}
    void clear_text_screen() override { clear_terminal_screen(); }
    void print(std::string_view text) override { out_.print(text); }
    bool key_waiting() override { return monitor_.key_waiting(); }
    int final_status(int demo_status) const { return out_.final_status(demo_status); }

private:
    SdlMonitor& monitor_;
    StandardOutput out_;
};

// No window system: the terminal, if standard output is one; else say so.
int no_display(const std::string& reason) {
    if (isatty(STDOUT_FILENO)) return run_demo_in_terminal();
    std::fprintf(stderr, "ringzoom: no display available (%s)\n", reason.c_str());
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

int main(int, char**) {
    skip_unreachable_wayland();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return no_display(SDL_GetError());
    // With no window system SDL quietly falls back to a driver that shows
    // nothing; only a real one counts as a display.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver.empty() || driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        SDL_Quit();
        return no_display("SDL found no window system, only its '" + driver + "' video driver");
    }
    std::string error;
    std::unique_ptr<SdlMonitor> monitor = SdlMonitor::open(error);
    if (!monitor) {
        SDL_Quit();
        return no_display(error);
    }

    MonotonicClock clock;
    VirtualVga vga(clock);
    vga.attach(monitor.get());
    WindowDos dos(*monitor);
    MallocHeap heap;
    const int status = run_demo(vga, dos, heap);

    vga.attach(nullptr);
    monitor.reset();
    SDL_Quit();
    return dos.final_status(status);
}
