// Time for the virtual VGA: a monotonic nanosecond clock that can sleep until
// an absolute deadline. Each shell brings its real one (shells/posix,
// shells/win32, the page's own); tests and the headless tools use
// VirtualClock, which jumps to the deadline at once.
#pragma once

#include <cstdint>

namespace ringzoom {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now_ns() = 0;
    // Returns at or after `deadline_ns` (immediately if it has passed).
    virtual void sleep_until_ns(std::int64_t deadline_ns) = 0;
};

// Time that only moves when asked: sleeping jumps straight to the deadline.
class VirtualClock final : public Clock {
public:
    std::int64_t now_ns() override { return now_ns_; }
    void sleep_until_ns(std::int64_t deadline_ns) override {
        if (deadline_ns > now_ns_) now_ns_ = deadline_ns;
    }
    void advance_ns(std::int64_t delta_ns) { now_ns_ += delta_ns; }

private:
    std::int64_t now_ns_ = 0;
};

}  // namespace ringzoom
