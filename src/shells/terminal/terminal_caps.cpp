/*
 * Builds a TerminalCaps from the locale and terminfo by loading the terminal's entry, choosing a
 * colour level and copying the strings it needs. The terminfo calls work on the library's global
 * cur_term, so read_terminal_caps saves that pointer first and puts it back on both ways out.
 * Strings pass through without_padding before they are stored or returned, since they are meant to
 * be written as they are.
 */
#include "shells/terminal/terminal_caps.hpp"

#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace ringzoom {

namespace {

// A string capability, or empty when the terminal has none.
std::string capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // terminfo gives null for a capability that is absent and -1 for a name that is no string
    // capability; neither may reach std::string.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

bool has_flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// Without terminfo's padding marks ($<5>), which a modern terminal ignores.
std::string without_padding(std::string s) {
    // Cuts one mark a pass, so "ab$<5>c" becomes "abc". A mark with no '>' stops the loop and
    // stays in the text.
    for (std::size_t at; (at = s.find("$<")) != std::string::npos;) {
        const std::size_t end = s.find('>', at);
        if (end == std::string::npos) break;
        s.erase(at, end - at + 1);
    }
    return s;
}

std::string with_parameter(const std::string& format, int n) {
    if (format.empty()) return {};
    const char* out = tiparm(format.c_str(), n);
    return out ? without_padding(out) : std::string();
}

}  // namespace

std::string move_cursor_to(const std::string& cup, int row, int column) {
    const char* move = tiparm(cup.c_str(), row, column);
    return move ? without_padding(move) : std::string();
}

bool locale_is_utf8() {
    // The program itself keeps the "C" locale: asked for a moment only.
    const char* now = setlocale(LC_CTYPE, nullptr);
    // Copied, because the next setlocale call may overwrite the text that `now` points to.
    const std::string kept = now ? now : "C";
    // A failed setlocale leaves the locale as it was, so there is nothing to restore here.
    if (!setlocale(LC_CTYPE, "")) return false;
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    setlocale(LC_CTYPE, kept.c_str());
    return utf8;
}

TerminalCaps read_terminal_caps(const char* term, const char* colorterm, int fd) {
    TerminalCaps caps;
    caps.utf8 = locale_is_utf8();
    const std::string colour_term = colorterm ? colorterm : "";
    const bool truecolor_env = colour_term == "truecolor" || colour_term == "24bit";
    int error = 0;
    TERMINAL* before = cur_term;
    // With an error pointer given, setupterm returns on failure instead of printing a message and
    // exiting.
    if (setupterm(term, fd, &error) != 0) {  // 0 is terminfo's OK
        cur_term = before;
        if (truecolor_env) caps.colours = TerminalColours::truecolor;
        return caps;  // unknown: an ANSI terminal
    }
    const int colours = tigetnum(const_cast<char*>("colors"));
    const std::string setaf = capability("setaf"), setab = capability("setab");
    // Tested from most colours to fewest, the first match winning: COLORTERM=truecolor outranks
    // colors of 256. An absent colors is negative and falls through to mono.
    if (truecolor_env || has_flag("RGB") || has_flag("Tc") || colours >= (1 << 24)) {
        caps.colours = TerminalColours::truecolor;
    } else if (colours >= 256) {
        caps.colours = TerminalColours::cube256;
    } else if (colours >= 16 && !setaf.empty() && !setab.empty()) {
        caps.colours = TerminalColours::ansi16;
    } else if (colours >= 8 && !setaf.empty() && !setab.empty()) {
        caps.colours = TerminalColours::ansi8;
    } else {
        caps.colours = TerminalColours::mono;
    }
    const std::string cup = without_padding(capability("cup"));
    caps.can_position = !cup.empty();
    // can_position is set first, because an empty caps.cup here means the usual sequence, not a
    // missing one.
    caps.cup = cup == "\033[%i%p1%d;%p2%dH" ? std::string() : cup;
    caps.enter = without_padding(capability("smcup") + capability("civis"));
    caps.reset = without_padding(capability("sgr0"));
    caps.clear = without_padding(capability("clear"));
    if (caps.clear.empty()) caps.clear = "\033[H\033[2J";
    // Without an alternate screen the picture is on the only one: cleared
    // away before the credits.
    const std::string rmcup = without_padding(capability("rmcup"));
    caps.leave = caps.reset + without_padding(capability("cnorm")) + (rmcup.empty() ? caps.clear : rmcup);
    const int usable = caps.colours == TerminalColours::ansi16 ? 16 : caps.colours == TerminalColours::ansi8 ? 8 : 0;
    for (int i = 0; i < usable; ++i) {
        caps.setaf[i] = with_parameter(setaf, i);
        caps.setab[i] = with_parameter(setab, i);
    }
    // The line-drawing set's checkerboard: pairs of (VT100 name, this
    // terminal's character) in acsc.
    const std::string acsc = capability("acsc"), smacs = capability("smacs"), rmacs = capability("rmacs");
    // Steps by pairs, so an 'a' standing as another name's character is not taken for the
    // checkerboard; an odd last character is ignored.
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        if (acsc[i] == 'a' && !smacs.empty() && !rmacs.empty())
            caps.checkerboard = without_padding(smacs) + acsc[i + 1] + without_padding(rmacs);
    }
    // Frees the entry loaded above; everything kept from it is already in std::strings.
    del_curterm(cur_term);
    cur_term = before;
    return caps;
}

}  // namespace ringzoom
