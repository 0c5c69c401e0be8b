// What the terminal sends: keys, and its answers to the questions the demo
// asks (what it shows, and after each image its status). Both the monitor
// (its key test) and, with images, the writer thread read it: `lock` is
// the one reader's.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "shells/terminal/terminal_replies.hpp"
#include "shells/terminal/terminal_tty.hpp"

namespace ringzoom {

class TerminalInput {
public:
    static constexpr int QUERY_TIMEOUT_MS = 500;
    static constexpr int LONE_ESCAPE_MS = 50;  // an ESC with nothing after it this long is the Esc key

    std::mutex lock;

    // A key was read (where the input is read, not peeked at), or the
    // terminal hung up.
    bool typed() const { return typed_; }

    // Reads what the terminal has sent within `wait_ms`: keys are noted,
    // answers handed to `on_reply`.
    template <class OnReply>
    void read(int wait_ms, OnReply&& on_reply) {
        const int fd = g_tty.keys_fd;
        pollfd input{fd, POLLIN, 0};
        const int ready = poll(&input, 1, wait_ms);
        const auto now = std::chrono::steady_clock::now();
        if (ready <= 0) {
            if (parser_.in_sequence() && now - last_input_ >= std::chrono::milliseconds(LONE_ESCAPE_MS))
                note(parser_.flush(), on_reply);
            return;
        }
        last_input_ = now;
        unsigned char bytes[4096];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN) || (input.revents & (POLLHUP | POLLERR))) {
            typed_ = true;
            return;
        }
        for (ssize_t i = 0; i < n; ++i) note(parser_.feed(bytes[i]), on_reply);
    }

    // Sends `query` (ending in a device attributes request, which every
    // terminal answers) and hands the answers to `on_reply` until those
    // attributes come, or the timeout; then the answers there will be are in.
    // Returns whether they came (if not, they may yet).
    template <class OnReply>
    bool ask(const char* query, OnReply&& on_reply) {
        write_patiently(query, std::strlen(query), ALWAYS, QUERY_TIMEOUT_MS);
        bool answered = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(QUERY_TIMEOUT_MS);
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            read(10, [&](const TerminalReply& reply) {
                answered = answered || reply.kind == TerminalReply::device_attributes;
                on_reply(reply);
            });
        }
        return answered;
    }

private:
    template <class OnReply>
    void note(const TerminalReply& reply, OnReply& on_reply) {
        if (reply.kind == TerminalReply::key) typed_ = true;
        else if (reply.kind != TerminalReply::none) on_reply(reply);
    }

    ReplyParser parser_;
    std::chrono::steady_clock::time_point last_input_{};
    std::atomic<bool> typed_{false};
};

}  // namespace ringzoom
