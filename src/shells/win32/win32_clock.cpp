#include "shells/win32/win32_clock.hpp"

#include <windows.h>
#include <timeapi.h>

namespace ringzoom {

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

std::int64_t Win32Clock::now_ns() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    const std::int64_t f = counter_frequency(), c = count.QuadPart;
    return c / f * 1'000'000'000 + c % f * 1'000'000'000 / f;
}

void Win32Clock::sleep_until_ns(std::int64_t deadline_ns) {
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

}  // namespace ringzoom
