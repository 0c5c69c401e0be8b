// ringzoom: the demo in a window. With no argument it is the original: the
// window, or, with no window system, the terminal when standard output is
// one. Options (see --help) choose fullscreen, the window's size, or the
// terminal; a wrong one is one line on standard error and status 2, before
// any window opens. Exit status: 0 after a key press (credits printed), 255 when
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

constexpr const char* USAGE =
    "Usage: ringzoom [OPTIONS]\n"
    "The ringzoom demo: rings, rotation, zoom and trails in 320x200, 256 colours.\n"
    "Any key ends it and prints the credits; Alt+Enter toggles fullscreen.\n"
    "\n"
    "Options:\n"
    "  -h, --help      print this help and exit\n"
    "      --version   print the version and exit\n"
    "      --fullscreen\n"
    "                  start in fullscreen\n"
    "      --scale N   a window of N x 320x240 pixels (N from 1 to 16)\n"
    "      --terminal  show it in the terminal even where there is a display\n";

struct Options {
    WindowOptions window;
    bool terminal = false;
};

// Parses the command line; returns -1 to go on, else the status to exit with.
int parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("ringzoom %s\n", RINGZOOM_VERSION);
            return 0;
        }
        if (arg == "--fullscreen") {
            options.window.fullscreen = true;
        } else if (arg == "--terminal") {
            options.terminal = true;
        } else if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
            std::string value;
            if (arg == "--scale") {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "ringzoom: --scale needs a number (1 to 16)\n");
                    return 2;
                }
                value = argv[++i];
            } else {
                value = arg.substr(8);
            }
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > 16) {
                std::fprintf(stderr, "ringzoom: --scale %s: not a whole number from 1 to 16\n", value.c_str());
                return 2;
            }
            options.window.scale = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "ringzoom: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    return -1;
}

// RINGZOOM_PRESENT forces a way of presenting; a value it does not know is
// said, not taken for the default.
bool present_setting_known() {
    const char* present = std::getenv("RINGZOOM_PRESENT");
    if (!present || !*present) return true;
    const std::string value = present;
    if (value == "gpu" || value == "x11" || value == "surface") return true;
    std::fprintf(stderr, "ringzoom: RINGZOOM_PRESENT=%s: not gpu, x11 or surface\n", present);
    return false;
}

int main(int argc, char** argv) {
    Options options;
    if (const int status = parse_options(argc, argv, options); status >= 0) return status;
    if (!present_setting_known()) return 2;
    if (options.terminal) return run_demo_in_terminal();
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
    bool refused = false;
    std::unique_ptr<SdlMonitor> monitor = SdlMonitor::open(options.window, error, refused);
    if (!monitor) {
        SDL_Quit();
        if (!refused) return no_display(error);
        std::fprintf(stderr, "ringzoom: %s\n", error.c_str());
        return 1;
    }

    MonotonicClock clock;
    VirtualVga vga(clock);
    vga.attach(monitor.get());
    WindowDos dos(*monitor);
    MallocHeap heap;
    const int status = run_demo(vga, dos, heap);
    // For the tests and the benchmark: which way the frames went in the end.
    if (std::getenv("RINGZOOM_SAY_PRESENT")) std::fprintf(stderr, "ringzoom: presented with %s\n", monitor->present_path());

    vga.attach(nullptr);
    monitor.reset();
    SDL_Quit();
    return dos.final_status(status);
}
