/*
 * Turns the program's arguments into a CommandLine and an exit status. The walk over argv goes
 * once from left to right, storing each accepted option in `line` as it is met, and checks which
 * options go together only after the last one. Help and version go to standard output and end the
 * run with 0, a mistake ends it with 2, and -1 tells the caller to go on. The ShellFeatures flags
 * decide both what the help lists and what the walk accepts.
 */
#include "shells/window/command_line.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

namespace ringzoom {

namespace {

void print_usage(ShellFeatures features) {
    std::fputs("Usage: ringzoom [OPTIONS]\n"
               "The ringzoom demo: rings, rotation, zoom and trails in 320x200, 256 colours.\n"
               "Any key ends it and prints the credits; Alt+Enter toggles fullscreen.\n"
               "\n"
               "Options:\n"
               "  -h, --help      print this help and exit\n"
               "      --version   print the version and exit\n"
               "      --fullscreen\n"
               "                  start in fullscreen\n"
               "      --scale N   a window of N x 320x240 pixels (N from 1 to 16)\n",
               stdout);
    // The same flag guards the parsing, so the help offers this option only where it is accepted.
    if (features.terminal)
        std::fputs("      --terminal[=HOW]\n"
                   "                  show it in the terminal even where there is a display;\n"
                   "                  HOW: auto (images where the terminal shows them, else\n"
                   "                  cells), sixel, kitty or cells\n",
                   stdout);
    if (features.saver)
        std::fputs("      --root      as a screen saver: draw into the saver's window\n"
                   "                  (XSCREENSAVER_WINDOW), else the root window; no keys\n"
                   "                  read, no credits; SIGTERM ends it\n"
                   "      --window-id ID\n"
                   "                  the same in the X11 window ID (decimal or 0x hex), with\n"
                   "                  --root or not; with either, --scale N makes the picture\n"
                   "                  at most N x 320x240\n",
                   stdout);
    std::fflush(stdout);
}

}  // namespace

// Writes `id` only on success. "0x1A" gives 26; null, an empty string, a bare "0x" and zero are
// refused.
bool parse_window_id(const char* text, unsigned long& id) {
    if (!text || !*text) return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (!*digits) return false;
    // strtoull alone would let through leading spaces and a sign, turning "-1" into a huge number,
    // so every character is checked first. The cast matters because the ctype functions are
    // undefined for negative char values.
    for (const char* c = digits; *c; ++c)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(*c)) : std::isdigit(static_cast<unsigned char>(*c))))
            return false;
    // At most 8 hex or 10 decimal digits, leading zeros included, so the conversion cannot
    // overflow. Ten digits can still exceed 32 bits: 4294967296 passes here and is refused by the
    // range test below.
    if (std::strlen(digits) > (hex ? 8u : 10u)) return false;
    const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
    // Zero must be refused because parse_command_line reads a window_id of 0 as no window named.
    if (value == 0 || value > 0xFFFFFFFFull) return false;
    id = static_cast<unsigned long>(value);
    return true;
}

// The first help, version or mistake decides: "--help --bogus" returns 0, "--bogus --help" returns
// 2. `line` may be partly filled when the status is not -1. A repeated --scale keeps the last
// value.
int parse_command_line(int argc, char** argv, CommandLine& line, const char* version, ShellFeatures features) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            print_usage(features);
            return 0;
        }
        if (arg == "--version") {
            std::printf("ringzoom %s\n", version);
            std::fflush(stdout);
            return 0;
        }
        if (arg == "--fullscreen") {
            line.fullscreen = true;
        } else if (arg == "--root" && features.saver) {
            line.root = true;
        } else if ((arg == "--window-id" || arg.rfind("--window-id=", 0) == 0) && features.saver) {
            const bool joined = arg != "--window-id";
            if (!joined && i + 1 >= argc) {
                std::fprintf(stderr, "ringzoom: --window-id needs an X11 window ID (decimal or 0x hex)\n");
                return 2;
            }
            // "--window-id=" is 12 characters long. The separate form takes the next argument
            // whatever it looks like and steps `i` past it.
            const std::string value = joined ? arg.substr(12) : argv[++i];
            if (!parse_window_id(value.c_str(), line.window_id)) {
                std::fprintf(stderr, "ringzoom: --window-id %s: not a window ID (decimal or 0x hex)\n", value.c_str());
                return 2;
            }
        } else if ((arg == "--terminal" || arg.rfind("--terminal=", 0) == 0) && features.terminal) {
            line.terminal = true;
            if (arg != "--terminal") {
                // "--terminal=" is 11 characters long; with nothing after it the value is empty
                // and refused. Plain --terminal leaves terminal_images as it was.
                const std::string how = arg.substr(11);
                if (how != "auto" && how != "sixel" && how != "kitty" && how != "cells") {
                    std::fprintf(stderr, "ringzoom: --terminal=%s: not auto, sixel, kitty or cells\n", how.c_str());
                    return 2;
                }
                line.terminal_images = how;
            }
        } else if (arg == "--terminal" || arg.rfind("--terminal=", 0) == 0) {
            // Reached only without the terminal feature, since the branch above takes both
            // spellings otherwise.
            std::fprintf(stderr, "ringzoom: --terminal: there is no terminal shell here; the demo shows in a window\n");
            return 2;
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
            // `end` stops at the first character not converted, so "3x" is refused. A number too
            // big for long is clamped by strtol and then fails the upper limit.
            if (value.empty() || *end != '\0' || n < 1 || n > 16) {
                std::fprintf(stderr, "ringzoom: --scale %s: not a whole number from 1 to 16\n", value.c_str());
                return 2;
            }
            line.scale = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "ringzoom: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    // The saver's window has its own size and no keyboard of ours. A window
    // named is the one drawn in, --root or not: xscreensaver's settings run
    // their preview as the program's command with --window-id added.
    if (line.window_id != 0) line.root = false;
    // Root was just cleared if a window was named, so either one marks a saver run, and the
    // message below names the option that took effect.
    const bool saver = line.root || line.window_id != 0;
    if (saver && (line.fullscreen || line.terminal)) {
        std::fprintf(stderr, "ringzoom: %s: not with %s, whose window the saver sizes\n",
                     line.fullscreen ? "--fullscreen" : "--terminal", line.root ? "--root" : "--window-id");
        return 2;
    }
    return -1;
}

}  // namespace ringzoom
