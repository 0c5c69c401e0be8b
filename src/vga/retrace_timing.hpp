// Mode 13h display timing, counted in dots of the 25.175 MHz dot clock:
// 800 dots a line, 449 lines a frame, so a refresh every 359200 dots
// = 14.268 ms (70.086 Hz). The vertical sync pulse, while Input Status 1
// bit 3 is set, lasts 2 lines = 1600 dots (about 63.6 us). Retrace n starts
// at dot n * 359200, counted from the moment the adapter's clock started.
#pragma once

#include <cstdint>

namespace ringzoom::retrace_timing {

inline constexpr std::int64_t DOT_CLOCK_HZ = 25'175'000;
inline constexpr std::int64_t DOTS_PER_LINE = 800;
inline constexpr std::int64_t LINES_PER_FRAME = 449;
inline constexpr std::int64_t VSYNC_LINES = 2;
inline constexpr std::int64_t DOTS_PER_FRAME = DOTS_PER_LINE * LINES_PER_FRAME;  // 359200
inline constexpr std::int64_t VSYNC_DOTS = DOTS_PER_LINE * VSYNC_LINES;         // 1600
inline constexpr double REFRESH_HZ = static_cast<double>(DOT_CLOCK_HZ) / DOTS_PER_FRAME;

// One dot is 40000/1007 ns exactly (1e9 / 25.175e6).
inline constexpr std::int64_t NS_PER_DOT_NUM = 40'000;
inline constexpr std::int64_t NS_PER_DOT_DEN = 1'007;

// The dot under way at time t (t >= 0): floor(t * 1007 / 40000).
inline std::int64_t dot_at_ns(std::int64_t t_ns) {
    const std::int64_t whole = t_ns / NS_PER_DOT_NUM;
    const std::int64_t rest = t_ns % NS_PER_DOT_NUM;
    return whole * NS_PER_DOT_DEN + rest * NS_PER_DOT_DEN / NS_PER_DOT_NUM;
}

// The first whole nanosecond at which dot d has begun: ceil(d * 40000 / 1007).
inline std::int64_t ns_of_dot(std::int64_t dot) {
    const std::int64_t whole = dot / NS_PER_DOT_DEN;
    const std::int64_t rest = dot % NS_PER_DOT_DEN;
    return whole * NS_PER_DOT_NUM + (rest * NS_PER_DOT_NUM + NS_PER_DOT_DEN - 1) / NS_PER_DOT_DEN;
}

// Index of the refresh under way at time t: retrace n starts refresh n.
inline std::int64_t refresh_at_ns(std::int64_t t_ns) { return dot_at_ns(t_ns) / DOTS_PER_FRAME; }

inline std::int64_t retrace_start_ns(std::int64_t n) { return ns_of_dot(n * DOTS_PER_FRAME); }

inline bool in_vertical_retrace(std::int64_t t_ns) {
    return dot_at_ns(t_ns) % DOTS_PER_FRAME < VSYNC_DOTS;
}

// When in_vertical_retrace next changes its value, strictly after t.
inline std::int64_t next_status_change_ns(std::int64_t t_ns) {
    const std::int64_t frame_dot = refresh_at_ns(t_ns) * DOTS_PER_FRAME;
    return in_vertical_retrace(t_ns) ? ns_of_dot(frame_dot + VSYNC_DOTS)
                                     : ns_of_dot(frame_dot + DOTS_PER_FRAME);
}

}  // namespace ringzoom::retrace_timing
