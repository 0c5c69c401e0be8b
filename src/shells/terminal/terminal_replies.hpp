// What a terminal sends back, told apart from what is typed: the answers to
// the demo's queries (primary device attributes, the graphics attributes of
// XTSMGRAPHICS, the kitty graphics query, the status report that paces the
// frames) are taken in; anything else is a key press. Fed a byte at a time,
// as the bytes come.
//
//   ESC [ ? ... c       device attributes: 4 among them, Sixel
//   ESC [ ? 1;0;N S     N colour registers       (XTSMGRAPHICS)
//   ESC [ ? 2;0;W;H S   the largest Sixel image  (XTSMGRAPHICS)
//   ESC _ G ... ; OK ESC \   kitty graphics
//   ESC [ 0 n           status report: all before it has been drawn
//
// Other sequences that a terminal sends for keys (arrows ESC [ A, function
// keys ESC [ 15 ~ or ESC O P, Alt+x as ESC x) are keys, and so is an ESC
// alone, once nothing has followed it for a moment (flush()).
#pragma once

#include <string>
#include <vector>

namespace ringzoom {

struct TerminalReply {
    enum Kind { none, key, device_attributes, colour_registers, sixel_geometry, kitty_graphics, status_ok, other };
    Kind kind = none;
    std::vector<int> numbers;  // device attributes' list; registers: {N}; geometry: {W, H}
    bool ok = true;            // kitty: the query's answer was OK
};

class ReplyParser {
public:
    TerminalReply feed(unsigned char byte);
    // An escape started and nothing after it: the Esc key, if one is waiting.
    TerminalReply flush();
    bool in_sequence() const { return state_ != State::ground; }

private:
    enum class State { ground, escape, ss3, csi, string, string_escape };
    TerminalReply finish_csi(unsigned char final_byte);
    TerminalReply finish_string();

    State state_ = State::ground;
    std::string body_;
    char opener_ = 0;  // '_' APC, 'P' DCS, ']' OSC
};

}  // namespace ringzoom
