// What the libraries print on standard error while a call of theirs runs,
// kept from the terminal and handed back: some (xcb, Xlib) print a server's
// refusal there themselves, at every try and with no word of whose it is,
// where the program means to say it once, in its own words.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace ringzoom {

template <typename Attempt>
std::string said_while(Attempt&& attempt) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        attempt();
        return "";
    }
    std::fflush(stderr);
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    dup2(ends[1], STDERR_FILENO);
    attempt();
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    close(ends[1]);
    std::string said;
    char chunk[512];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<std::size_t>(n));
    close(ends[0]);
    return said;
}

// Text on one line: its runs of spaces and line breaks one space, none at the ends.
inline std::string one_line(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (space && (line.empty() || line.back() == ' ')) continue;
        line += space ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace ringzoom
