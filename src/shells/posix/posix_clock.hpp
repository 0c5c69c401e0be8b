// The real clock of the POSIX shells (the window, the screen saver, the
// terminal): CLOCK_MONOTONIC, with absolute-deadline sleeps (no drift, no
// spinning).
#pragma once

#include "vga/clock.hpp"

namespace ringzoom {

class PosixClock final : public Clock {
public:
    std::int64_t now_ns() override;
    void sleep_until_ns(std::int64_t deadline_ns) override;
};

}  // namespace ringzoom
