/*
 * Sorts terminal input with a state machine that takes one byte per feed() call. While a sequence
 * is incomplete feed() returns a reply of kind none; the byte that completes it returns the state
 * to ground and yields the result. Parameters and string text gather in body_, which finish_csi
 * and finish_string then classify. A lone ESC stays pending until the caller uses flush().
 */
#include "shells/terminal/terminal_replies.hpp"

#include <cstdlib>

namespace ringzoom {

namespace {

constexpr unsigned char ESC = 0x1B;

// Splits at semicolons, an empty part counting as 0: "4;;6" gives {4, 0, 6}, and an empty text
// gives {0}.
std::vector<int> numbers_of(const std::string& text) {
    std::vector<int> numbers;
    std::size_t at = 0;
    // `<=` lets a trailing semicolon yield its last, empty part.
    while (at <= text.size()) {
        const std::size_t end = text.find(';', at);
        const std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        numbers.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return numbers;
}

TerminalReply reply(TerminalReply::Kind kind, std::vector<int> numbers = {}) {
    TerminalReply r;
    r.kind = kind;
    r.numbers = std::move(numbers);
    return r;
}

}  // namespace

TerminalReply ReplyParser::feed(unsigned char byte) {
    switch (state_) {
    case State::ground:
        // Outside a sequence each byte is a key of its own, so a two-byte UTF-8 character reports
        // two.
        if (byte == ESC) {
            state_ = State::escape;
            return {};
        }
        return reply(TerminalReply::key);
    case State::escape:
        // Every sequence passes through this state, so clearing here keeps the last one's text out
        // of the next.
        body_.clear();
        if (byte == '[') {
            state_ = State::csi;
            return {};
        }
        if (byte == '_' || byte == 'P' || byte == ']') {
            opener_ = static_cast<char>(byte);
            state_ = State::string;
            return {};
        }
        if (byte == 'O') {
            state_ = State::ss3;  // ESC O P: F1, and the like
            return {};
        }
        state_ = State::ground;
        return reply(TerminalReply::key);  // Alt+x, Esc Esc
    case State::ss3:
        state_ = State::ground;
        return reply(TerminalReply::key);
    case State::csi:
        // A byte from 0x40 to 0x7E ends the sequence: in ESC [ 15 ~ the digits are gathered and
        // '~' finishes it.
        if (byte >= 0x40 && byte <= 0x7E) {
            state_ = State::ground;
            return finish_csi(byte);
        }
        // Bytes past the limit are dropped, but the sequence is still followed to its final byte,
        // so its tail is not reported as keys.
        if (body_.size() < 256) body_ += static_cast<char>(byte);
        return {};
    case State::string:
        if (byte == ESC) {
            state_ = State::string_escape;
        } else if (byte == 0x07 && opener_ == ']') {
            state_ = State::ground;
            return finish_string();
        } else if (body_.size() < 4096) {
            body_ += static_cast<char>(byte);
        }
        return {};
    case State::string_escape:
        if (byte == '\\') {
            state_ = State::ground;
            return finish_string();
        }
        state_ = State::string;
        return {};
    }
    return {};
}

TerminalReply ReplyParser::flush() {
    // Only a bare ESC becomes a key. A sequence already further along keeps waiting for its end.
    if (state_ != State::escape) return {};
    state_ = State::ground;
    return reply(TerminalReply::key);
}

TerminalReply ReplyParser::finish_csi(unsigned char final_byte) {
    const bool is_private = !body_.empty() && body_[0] == '?';
    const std::string params = is_private ? body_.substr(1) : body_;
    if (is_private && final_byte == 'c') return reply(TerminalReply::device_attributes, numbers_of(params));
    if (is_private && final_byte == 'S') {
        const std::vector<int> n = numbers_of(params);
        // The numbers are item, status, then values: "?1;0;256" gives {256} and "?2;0;800;600"
        // gives {800, 600}. A status other than 0 carries no usable value and becomes `other`, so
        // it is not taken for a key.
        if (n.size() >= 3 && n[0] == 1) {
            if (n[1] != 0) return reply(TerminalReply::other);
            return reply(TerminalReply::colour_registers, {n[2]});
        }
        if (n.size() >= 4 && n[0] == 2) {
            if (n[1] != 0) return reply(TerminalReply::other);
            return reply(TerminalReply::sixel_geometry, {n[2], n[3]});
        }
        return reply(TerminalReply::other);
    }
    if (!is_private && final_byte == 'n') return reply(params == "0" ? TerminalReply::status_ok : TerminalReply::other);
    // The semicolon tells reports from keys: "8;24;80" before 't' is a report, while a bare ESC [
    // R stays a key.
    if (!is_private && (final_byte == 't' || final_byte == 'R') && params.find(';') != std::string::npos)
        return reply(TerminalReply::other);  // window and cursor reports
    return reply(TerminalReply::key);  // arrows, Home, function keys ...
}

TerminalReply ReplyParser::finish_string() {
    if (opener_ == '_' && !body_.empty() && body_[0] == 'G') {
        TerminalReply r = reply(TerminalReply::kitty_graphics);
        const std::size_t semicolon = body_.find(';');
        // Compares just the two characters after the first semicolon, so "Gi=31;OK" is ok and any
        // other message is not. The npos test must come first, as npos + 1 wraps to 0.
        r.ok = semicolon != std::string::npos && body_.compare(semicolon + 1, 2, "OK") == 0;
        return r;
    }
    return reply(TerminalReply::other);
}

}  // namespace ringzoom
