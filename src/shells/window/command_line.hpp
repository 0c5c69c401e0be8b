// The window's command line, for every desktop's ringzoom (the SDL window
// on Linux, the Win32 one on Windows): --help, --version, --fullscreen,
// --scale N and, where there is a terminal shell, --terminal. A mistake is
// one line on standard error and status 2, before any window opens.
#pragma once

namespace ringzoom {

struct CommandLine {
    bool fullscreen = false;
    int scale = 0;  // a window of scale x 320x240; 0: the largest that fits 80 % of the desktop
    bool terminal = false;
};

// -1 to go on with `line` filled; else the status to exit with (the help or
// the version printed, or a mistake said). `with_terminal`: whether
// --terminal is an option here.
int parse_command_line(int argc, char** argv, CommandLine& line, const char* version, bool with_terminal);

}  // namespace ringzoom
