// The tiling wrap without division, for the production rotozoomer.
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

}  // namespace ringzoom
