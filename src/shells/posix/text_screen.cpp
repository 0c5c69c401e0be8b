#include "shells/posix/text_screen.hpp"

#include "host/final_status.hpp"
#include "host/standard_output.hpp"

#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
        // tigetstr returns null for an absent capability, -1 for one that is not a string.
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

void StandardOutput::print(std::string_view text) {
    // Closed at the start (now /dev/null): what is printed is lost all the same.
    if (standard_output_closed() && error_ == 0) error_ = EBADF;
    if (!write_standard_output(text) && error_ == 0) error_ = errno ? errno : EIO;
}

int StandardOutput::final_status(int demo_status) const {
    if (error_ != 0) std::fprintf(stderr, "ringzoom: cannot write to standard output: %s\n", std::strerror(error_));
    return ringzoom::final_status(demo_status, error_ != 0);
}

bool write_standard_output(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // A full disk may show only at the flush, so it runs even after a short write.
    return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

}  // namespace ringzoom
