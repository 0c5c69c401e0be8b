// The rotozoomer's loops that the compiler vectorises: the column and row
// terms of an axis, and the near pixels' offsets by the reference's float
// arithmetic. Each set instantiates them for its instruction set
// (avx2_loops.hpp): the baseline's in portable.cpp, AVX2 in x86_avx2.cpp.
#pragma once

#include <algorithm>
#include <cmath>

#include "effects/avx2_loops.hpp"
#include "effects/rotozoom/fixed_point.hpp"
#include "effects/rotozoom/floored_wrap.hpp"

namespace ringzoom {
namespace {

// round((i - centre) * step) + addend modulo `period` source pixels, in
// units, for the `count` indices from 0; written without division or 64-bit
// integer arithmetic, so that it vectorises.
RINGZOOM_LOOP_BODY void reduced_terms(double step, int centre, std::int32_t addend, int period, int count,
                                      std::int32_t* __restrict out) {
    // The limit keeps |round(...)| under 1000 source pixels, the addend is
    // at most 160 and a few units, and the lift 1600 or 2560: 0 < lifted < 2^28.
    const std::int32_t modulus = period * ONE, lift = 8 * modulus;
    const double inverse = 1.0 / modulus;
    for (int i = 0; i < count; ++i) {
        const std::int32_t lifted = nearest_integer((i - centre) * step) + addend + lift;
        // The quotient rounded from a double product is the true one or one more.
        std::int32_t value = lifted - nearest_integer(lifted * inverse) * modulus;
        value += value < 0 ? modulus : 0;
        out[i] = value;
    }
}

// The column terms round((c - 160) * step) modulo `period` source pixels.
RINGZOOM_LOOP_BODY void fill_columns_body(Columns& columns, double step, int period) {
    alignas(32) std::int32_t value[SCREEN_WIDTH];
    reduced_terms(step, 160, 0, period, SCREEN_WIDTH, value);
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        columns.value[c] = static_cast<std::uint32_t>(value[c]);
        columns.whole[c] = static_cast<std::uint16_t>(value[c] >> 16);
        columns.fraction[c] = static_cast<std::uint16_t>(value[c]);
        columns.carry_key[c] = static_cast<std::int16_t>((value[c] & 0xFFFF) ^ 0x7FFF);
    }
}

inline int clamp_column(std::int64_t c) {
    return static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(c, SCREEN_WIDTH)));
}

// A row's value as a double (exact: an integer below 2^31).
inline double row_value(int r, double row_step, double addend) {
    return (((r - 100) * row_step + MAGIC) - MAGIC) + addend;
}

// Where (c - 160) * column_step + row value < 0, for every row; a loop for
// each sign of the step, with no comparison of doubles, so that GCC
// vectorises it. The root, 160 - value / column_step, lies within 2^48 of
// the screen (|value| < 2^27 units, |1 / column_step| <= 2^20), so it is
// rounded to an integer as it is and clamped to the columns after: the
// first column past it is the root plus a half, rounded, and the last
// before it the root less a half, rounded, plus one. At an integer root a
// tie may move either by one, where P is within a unit of 0 and the pixel is
// redone.
RINGZOOM_LOOP_BODY void negative_spans(double column_step, double row_step, int centre, RowTerms& rows) {
    const double addend = static_cast<double>(centre) * ONE;
    if (std::fabs(column_step) < 0x1p-20) {
        for (int r = 0; r < SCREEN_HEIGHT; ++r) {
            rows.begin[r] = 0;
            rows.end[r] = row_value(r, row_step, addend) < 0 ? SCREEN_WIDTH : 0;
        }
        return;
    }
    const double inverse = 1.0 / column_step;
    if (column_step > 0) {  // c < root
        for (int r = 0; r < SCREEN_HEIGHT; ++r) {
            rows.begin[r] = 0;
            rows.end[r] = clamp_column(nearest_wide(160.5 - row_value(r, row_step, addend) * inverse));
        }
    } else {  // c > root
        for (int r = 0; r < SCREEN_HEIGHT; ++r) {
            rows.begin[r] = clamp_column(nearest_wide(159.5 - row_value(r, row_step, addend) * inverse) + 1);
            rows.end[r] = SCREEN_WIDTH;
        }
    }
}

RINGZOOM_LOOP_BODY void row_terms_body(double column_step, double row_step, int centre, int period, RowTerms& rows) {
    reduced_terms(row_step, 100, centre * ONE + NEAR_UNITS, period, SCREEN_HEIGHT, rows.reduced);
    negative_spans(column_step, row_step, centre, rows);
}

// The source offsets of the near pixels, with the reference's float u and v
// (|u|, |v| < LIMIT here).
RINGZOOM_LOOP_BODY void near_offsets_body(Rotation f, const std::int32_t* __restrict x,
                                          const std::int32_t* __restrict y, int count,
                                          std::int32_t* __restrict offset) {
    for (int i = 0; i < count; ++i) {
        const double px = x[i], py = y[i];
        const float u = static_cast<float>(f.zoom * (px * f.ca - py * f.sa));
        const float v = static_cast<float>(f.zoom * (px * f.sa + py * f.ca));
        offset[i] = fast_source_offset(u, v);
    }
}

}  // namespace
}  // namespace ringzoom
