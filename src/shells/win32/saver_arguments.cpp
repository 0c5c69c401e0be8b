/*
 * Turns a screen saver's command line into one request: show, preview or settings, with a window
 * number where one was given. The first argument is split into its letter and what follows, a
 * window number may also come as the next argument, and only then does the letter decide what is
 * allowed. Each refusal goes through one helper that fills in the mistake text, so a caller has to
 * test that text first.
 */
#include "shells/win32/saver_arguments.hpp"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace ringzoom {

namespace {

// A window handle as Windows writes it: decimal.
bool window_number(const std::string& text, std::uintptr_t& window) {
    // The largest 64-bit number, 18446744073709551615, has 20 digits. Some 20-digit numbers are
    // larger still, and ERANGE catches those below.
    if (text.empty() || text.size() > 20) return false;
    // strtoull would also take leading spaces and a sign, so "-1" would wrap to a huge number;
    // checking for digits first keeps those out.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || number > UINTPTR_MAX) return false;
    window = static_cast<std::uintptr_t>(number);
    // Zero is refused because a window of 0 means none.
    return window != 0;
}

const char* const USAGE = "(/s to show it, /p HWND for a preview, /c for its settings)";

}  // namespace

SaverArguments read_saver_arguments(const std::vector<std::string>& arguments) {
    SaverArguments read;
    if (arguments.empty()) return read;  // settings, as for /c
    const std::string& first = arguments[0];
    const auto wrong = [&](const std::string& why) {
        // The request is still at its default, settings, when this runs, since each case sets it
        // only after its last check.
        read.mistake = why + " " + USAGE;
        return read;
    };
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-'))
        return wrong("ringzoom.scr: " + first + ": not a screen saver's argument");
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
    std::string rest = first.substr(2);
    // "/p:1234" leaves "1234" here, while "/p1234" is refused.
    if (!rest.empty() && rest[0] == ':') rest.erase(0, 1);
    else if (!rest.empty()) return wrong("ringzoom.scr: " + first + ": not a screen saver's argument");
    std::size_t next = 1;
    // Only /p and /c may take their window from the next argument. For "/s 1234", next stays 1 and
    // the line below refuses "1234" as one too many.
    if (rest.empty() && arguments.size() > 1 && (letter == 'p' || letter == 'c')) rest = arguments[next++];
    if (next < arguments.size()) return wrong("ringzoom.scr: " + arguments[next] + ": one argument too many");
    switch (letter) {
    case 's':
        if (!rest.empty()) return wrong("ringzoom.scr: " + first + ": /s takes no window");
        read.ask = SaverArguments::Ask::show;
        return read;
    case 'p':
        if (!window_number(rest, read.window))
            return wrong("ringzoom.scr: /p " + (rest.empty() ? std::string("''") : rest) + ": not a window");
        read.ask = SaverArguments::Ask::preview;
        return read;
    case 'c':
        if (!rest.empty() && !window_number(rest, read.window))
            return wrong("ringzoom.scr: /c " + rest + ": not a window");
        read.ask = SaverArguments::Ask::settings;
        return read;
    default:
        return wrong("ringzoom.scr: " + first + ": not a screen saver's argument");
    }
}

}  // namespace ringzoom
