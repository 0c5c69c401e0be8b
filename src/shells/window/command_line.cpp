#include "shells/window/command_line.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ringzoom {

namespace {

void print_usage(bool with_terminal) {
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
    if (with_terminal) std::fputs("      --terminal  show it in the terminal even where there is a display\n", stdout);
    std::fflush(stdout);
}

}  // namespace

int parse_command_line(int argc, char** argv, CommandLine& line, const char* version, bool with_terminal) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            print_usage(with_terminal);
            return 0;
        }
        if (arg == "--version") {
            std::printf("ringzoom %s\n", version);
            std::fflush(stdout);
            return 0;
        }
        if (arg == "--fullscreen") {
            line.fullscreen = true;
        } else if (arg == "--terminal" && with_terminal) {
            line.terminal = true;
        } else if (arg == "--terminal") {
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
    return -1;
}

}  // namespace ringzoom
