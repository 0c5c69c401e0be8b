#include "vga/clock.hpp"

#include <cerrno>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#elif defined(_WIN32)
#include <windows.h>
#include <timeapi.h>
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

#elif defined(_WIN32)

// The performance counter, and a waitable timer of high resolution (Windows
// 10 from 1803 on) to sleep until a deadline; where there is none, a plain
// one, with the system's timer period at 1 ms. A wake-up that comes early
// sleeps again: never before the deadline.
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

std::int64_t counter_frequency() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<std::int64_t>(f.QuadPart);
    }();
    return frequency;
}

HANDLE sleep_timer() {
    static const HANDLE timer = [] {
        HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (!t) {
            timeBeginPeriod(1);
            t = CreateWaitableTimerW(nullptr, TRUE, nullptr);
        }
        return t;
    }();
    return timer;
}

}  // namespace

std::int64_t MonotonicClock::now_ns() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    const std::int64_t f = counter_frequency(), c = count.QuadPart;
    return c / f * 1'000'000'000 + c % f * 1'000'000'000 / f;
}

void MonotonicClock::sleep_until_ns(std::int64_t deadline_ns) {
    for (;;) {
        const std::int64_t left_ns = deadline_ns - now_ns();
        if (left_ns <= 0) return;
        LARGE_INTEGER due;
        due.QuadPart = -((left_ns + 99) / 100);  // relative, in units of 100 ns
        if (!sleep_timer() || !SetWaitableTimer(sleep_timer(), &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(left_ns >= 1'000'000 ? static_cast<DWORD>(left_ns / 1'000'000) : 0);
            continue;
        }
        WaitForSingleObject(sleep_timer(), INFINITE);
    }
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
