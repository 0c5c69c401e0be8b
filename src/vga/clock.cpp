#include "vga/clock.hpp"

#include <cerrno>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace ringzoom {

#ifdef __EMSCRIPTEN__

// performance.now() in the page; sleeping yields to the browser (Asyncify).
std::int64_t MonotonicClock::now_ns() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1e6);
}

void MonotonicClock::sleep_until_ns(std::int64_t deadline_ns) {
    const std::int64_t delay_ns = deadline_ns - now_ns();
    // Always yield, so the page stays responsive even when running late.
    emscripten_sleep(delay_ns > 0 ? static_cast<unsigned>((delay_ns + 999'999) / 1'000'000) : 0);
}

#else

std::int64_t MonotonicClock::now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void MonotonicClock::sleep_until_ns(std::int64_t deadline_ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

#endif

}  // namespace ringzoom
