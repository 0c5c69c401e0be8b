/*
 * Turns the program's arguments into a filled CommandLine, or into a message and an exit status.
 * The options are first declared in a table, each with a handler that writes into the caller's
 * CommandLine, and the shell's features decide which are declared. Parsing then runs the table,
 * and the rules that span several options are checked last, once the whole line is known. Errors
 * from either step meet in one catch block.
 */
#include "cli/command_line.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/options.hpp"
#include "host/picture_box.hpp"

namespace ringzoom {

// Accepts 1 to 0xFFFFFFFF and leaves `id` untouched on failure. Zero is refused because a
// window_id of 0 stands for no window named in parse_command_line.
bool parse_window_id(const char* text, unsigned long& id) {
    if (!text || !*text) return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (!*digits) return false;
    // Checking each character first keeps out what strtoull would let through: signs, leading
    // blanks and trailing text.
    for (const char* c = digits; *c; ++c)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(*c)) : std::isdigit(static_cast<unsigned char>(*c))))
            return false;
    // The length cap keeps the value well inside 64 bits, so strtoull cannot overflow; leading
    // zeros count towards it. Ten digits can still pass 32 bits: 4294967296 gets through here and
    // is refused by the range test below.
    if (std::strlen(digits) > (hex ? 8u : 10u)) return false;
    const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
    if (value == 0 || value > 0xFFFFFFFFull) return false;
    id = static_cast<unsigned long>(value);
    return true;
}

// Returns -1 when the program should go on, the table's own status when parsing already answered
// the user, and 2 for a usage error. After an error `line` may be partly filled.
int parse_command_line(int argc, char** argv, CommandLine& line, const char* version, ShellFeatures features,
                       const ShowText& show) {
    OptionTable table("ringzoom", "Usage: ringzoom [OPTIONS]",
                      "The ringzoom demo: rings, rotation, zoom and trails in 320x200, 256 colours. Any key ends it "
                      "and prints the credits; Alt+Enter toggles fullscreen.",
                      version);
    table.flag("--fullscreen", "start in fullscreen", [&] { line.fullscreen = true; });
    table.value("--scale", "N", "a window of N x 320x240 pixels (N from 1 to " + std::to_string(MAX_PICTURE_SCALE) + ")",
                [&](const Value& v) { line.scale = static_cast<int>(v.whole(1, MAX_PICTURE_SCALE)); });
    if (!features.terminal) table.refused("--terminal", "there is no terminal shell here; the demo shows in a window");
    if (features.terminal) {
        table.joined("--terminal", "HOW",
                     "show it in the terminal even where there is a display; HOW: auto (images where the terminal "
                     "shows them, else cells), sixel, kitty or cells",
                     [&](const Value& v) { line.terminal_images = v.one_of({"auto", "sixel", "kitty", "cells"}); });
    }
    if (features.saver) {
        table.flag("--root",
                   "as a screen saver: draw into the saver's window (XSCREENSAVER_WINDOW), else the root window; no "
                   "keys read, no credits; SIGTERM ends it",
                   [&] { line.root = true; });
        table.value("--window-id", "ID",
                    "the same in the X11 window ID (decimal or 0x hex), with --root or not; with either, --scale N "
                    "makes the picture at most N x 320x240",
                    [&](const Value& v) {
                        if (!parse_window_id(v.text().c_str(), line.window_id)) v.refuse("not a window ID (decimal or 0x hex)");
                    });
    }
    // The flag given to `show` is false for an answer the user asked for and true for an error.
    if (show) table.answer_with([&show](const std::string& text) { show(text, false); });
    try {
        if (!table.parse(argc, argv)) return table.answer_status();
        line.terminal = table.given("--terminal");
        // The saver's window has its own size and no keyboard of ours. A
        // window named is the one drawn in, --root or not: xscreensaver's
        // settings run their preview as the program's command with
        // --window-id added.
        if (line.window_id != 0) line.root = false;
        const bool saver = line.root || line.window_id != 0;
        // With both options given, the message names --fullscreen alone.
        if (saver && (line.fullscreen || line.terminal))
            throw UsageError(std::string(line.fullscreen ? "--fullscreen" : "--terminal") + ": not with " +
                             (line.root ? "--root" : "--window-id") + ", whose window the saver sizes");
    } catch (const UsageError& e) {
        const std::string said = std::string("ringzoom: ") + e.what();
        if (show) show(said, true);
        else std::fprintf(stderr, "%s\n", said.c_str());
        return 2;
    }
    return -1;
}

}  // namespace ringzoom
