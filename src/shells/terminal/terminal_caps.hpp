// What a terminal can show, read from terminfo for its TERM: how many
// colours (and so how the picture is drawn), and the strings that enter and
// leave the full-screen mode, clear, reset the colours and move the cursor.
//
//   truecolor  24-bit colour: COLORTERM=truecolor or 24bit, or terminfo's
//              RGB or Tc flag, or colors of 2^24
//   cube256    colors 256 or more: the 6x6x6 cube and the grey ramp
//   ansi16     colors 16 to 255: two pixels a cell no longer, but one colour
//   ansi8      colors 8 to 15    a cell, mixed from a foreground and a
//   mono       fewer (no setaf)  background with the shades ░ ▒ ▓ █
//
// The half block and the shades are UTF-8: only where the locale's codeset
// is. Elsewhere a cell is one colour (a space on its background), mixed
// where terminfo has the VT100 line-drawing checkerboard (acsc's "a") from
// the two colours of that, and the mono terminal's light is a '#'.
//
// Unknown to terminfo, a terminal is taken for an ANSI one with 256
// colours; one that cannot position the cursor (no cup) cannot show the
// picture at all.
#pragma once

#include <string>

namespace ringzoom {

enum class TerminalColours { truecolor, cube256, ansi16, ansi8, mono };

struct TerminalCaps {
    TerminalColours colours = TerminalColours::cube256;
    bool can_position = true;
    std::string enter = "\033[?1049h\033[?25l";  // smcup, civis
    std::string leave = "\033[0m\033[?25h\033[?1049l";  // sgr0, cnorm, rmcup
    std::string clear = "\033[H\033[2J";
    std::string reset = "\033[0m";  // sgr0
    // cup; empty where it is the usual CSI row;column H, which is then written
    // without terminfo's help (it is sent for nearly every changed cell).
    std::string cup;
    std::string setaf[16], setab[16];  // ansi16, ansi8
    bool utf8 = true;          // the locale's codeset is UTF-8
    std::string checkerboard;  // smacs, acsc's "a", rmacs; empty where there is none
};

// Whether the locale of the environment (LC_ALL, LC_CTYPE, LANG) writes
// UTF-8.
bool locale_is_utf8();

// The cursor movement to (row, column), counted from 0, by terminfo's `cup`.
std::string move_cursor_to(const std::string& cup, int row, int column);

// Reads terminfo for `term` (the environment's TERM when null) and
// `colorterm` (COLORTERM's value, or null), for the terminal on `fd`, and
// the locale's codeset.
TerminalCaps read_terminal_caps(const char* term, const char* colorterm, int fd = 1);

}  // namespace ringzoom
