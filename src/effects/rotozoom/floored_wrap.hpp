// The tiling wrap without division, and the truncation before it without
// branches, for the production rotozoomers.
//
// The reference wrap of a 16-bit coordinate is the floored modulo by the
// frame size (a negative multiple becomes the size, then 0). Here the value is
// first made positive by a multiple of the period that no 16-bit value
// outgrows, and the quotient is trunc((x + 0.5) / period) from one float
// product: its error (below 5e-5) never reaches the nearest integer, which is
// at least 0.5 / period away. Equal to wrap_column / wrap_row for every one of
// the 65536 values (tested); written so that loops over it vectorise.
#pragma once

#include "ringzoom/types.hpp"

namespace ringzoom {

template <int PERIOD>
inline int floored_wrap(int value) {
    constexpr int LIFT = PERIOD * (32768 / PERIOD + 1);  // > 32768, a multiple
    constexpr float INVERSE = 1.0f / PERIOD;
    const int lifted = value + LIFT;  // 0 < lifted < 2^17: exact as a float
    const int quotient = static_cast<int>((static_cast<float>(lifted) + 0.5f) * INVERSE);
    return lifted - quotient * PERIOD;
}

inline int floored_wrap_column(int sx) { return floored_wrap<SCREEN_WIDTH>(sx); }
inline int floored_wrap_row(int sy) { return floored_wrap<SCREEN_HEIGHT>(sy); }

// trunc(double(u) + centre) for |u| <= 30000, centre 160 or 100.
// The double sum is exact except for |u| < 2^-22, where it rounds; then it
// equals the centre itself for -tie <= u < 0 (tie = half a double ulp below
// the centre, a tie going to the even centre). So: trunc(u) + centre, less
// one where floor and trunc differ (negative non-integers, u < -tie) while
// u + centre stays >= 0. Flags use & rather than &&, so loops vectorise.
template <int CENTRE>
inline int truncate_fast(float x) {
    static_assert(CENTRE == 160 || CENTRE == 100);
    constexpr float LOW = -CENTRE;
    constexpr float TIE = CENTRE == 160 ? 0x1p-46f : 0x1p-47f;  // 160 in [128, 256), 100 in [64, 128)
    const int toward_zero = static_cast<int>(x);
    const int floor_step = (x < static_cast<float>(toward_zero)) & (x >= LOW) & (x < -TIE);
    return toward_zero + CENTRE - floor_step;
}

// source_offset(u, v) for |u|, |v| <= 30000.
inline int fast_source_offset(float u, float v) {
    return floored_wrap_row(truncate_fast<100>(v)) * SCREEN_WIDTH + floored_wrap_column(truncate_fast<160>(u));
}

}  // namespace ringzoom
