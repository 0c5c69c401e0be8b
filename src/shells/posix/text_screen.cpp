#include "shells/posix/text_screen.hpp"

#include <term.h>
#include <unistd.h>

#include <cstdio>

namespace ringzoom {

namespace {
// ANSI home + erase display, for a terminal type terminfo does not know.
constexpr const char* FALLBACK_CLEAR = "\033[H\033[2J";
}  // namespace

void clear_terminal_screen() {
    if (!isatty(STDOUT_FILENO)) return;
    std::fflush(stdout);
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) == 0) {  // 0 is terminfo's OK
        const char* clear = tigetstr(const_cast<char*>("clear"));
        if (clear != nullptr && clear != reinterpret_cast<char*>(-1)) {
            tputs(clear, 1, [](int c) { return std::putchar(c); });
        } else {
            std::fputs(FALLBACK_CLEAR, stdout);
        }
        del_curterm(cur_term);
    } else {
        std::fputs(FALLBACK_CLEAR, stdout);
    }
    std::fflush(stdout);
}

void write_standard_output(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace ringzoom
