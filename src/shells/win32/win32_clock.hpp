// The real clock on Windows: the performance counter, and sleeps until an
// absolute deadline on a high-resolution waitable timer.
#pragma once

#include "vga/clock.hpp"

namespace ringzoom {

class Win32Clock final : public Clock {
public:
    std::int64_t now_ns() override;
    void sleep_until_ns(std::int64_t deadline_ns) override;
};

}  // namespace ringzoom
