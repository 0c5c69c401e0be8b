// ringzoom's command line, for every desktop's ringzoom (the SDL window
// on Linux, the Win32 one on Windows): --help, --version, --fullscreen,
// --scale N; where there is a terminal shell, --terminal; where there is
// X11, the screen saver's --root and --window-id ID. A mistake is one line
// on standard error and status 2, before any window opens.
#pragma once

#include <functional>
#include <string>

namespace ringzoom {

struct CommandLine {
    bool fullscreen = false;
    int scale = 0;  // a window of scale x 320x240; 0: the largest that fits 80 % of the desktop
    bool terminal = false;
    std::string terminal_images = "auto";  // --terminal=HOW: auto, sixel, kitty or cells
    bool root = false;         // draw into the screen saver's window
    unsigned long window_id = 0;  // draw into this X11 window (it wins over root)
};

// What this platform's ringzoom has besides its window.
struct ShellFeatures {
    bool terminal = false;  // the terminal shell: --terminal
    bool saver = false;     // X11 screen saving: --root, --window-id
};

// An X11 window ID as the screen-saver programs take it: decimal, or hex
// after 0x; false for anything else (or 0).
bool parse_window_id(const char* text, unsigned long& id);

// Where a program with nowhere to print shows what it says (a message box):
// the help or version, or (`mistake`) the one line of a mistake.
using ShowText = std::function<void(const std::string& text, bool mistake)>;

// -1 to go on with `line` filled; else the status to exit with (the help or
// the version printed, or a mistake said: on standard output and error, or
// through `show` where one is given).
int parse_command_line(int argc, char** argv, CommandLine& line, const char* version, ShellFeatures features,
                       const ShowText& show = {});

}  // namespace ringzoom
