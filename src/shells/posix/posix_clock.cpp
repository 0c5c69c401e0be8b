/*
 * Reads and waits on one clock, so now_ns() plus a delay is a valid deadline.
 */
#include "shells/posix/posix_clock.hpp"

#include <cerrno>
#include <ctime>

namespace ringzoom {

std::int64_t PosixClock::now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void PosixClock::sleep_until_ns(std::int64_t deadline_ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000);
    // A signal cuts the sleep short; the deadline is absolute, so retrying adds no delay.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace ringzoom
