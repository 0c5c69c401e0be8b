// The fixed-point rotozoomer: the production kernel for every zoom the motion
// path uses (and any other that keeps |u| and |v| below LIMIT).
//
// u + 160 and v + 100 are linear in the column, so they are kept in 16.16
// fixed point, already reduced modulo the tile (320 or 200 source pixels),
// as a per-column table plus a per-row constant: a pixel costs a few 16-bit
// additions, and its wrapped source pixel is the integer part.
//
// Units are 2^-16 source pixels. For one axis (u with tile 320, v with 200)
// a pixel's position is P = column_term(c) + row_term(r), where the terms
// are the exact products rounded to the nearest unit: P is within 1 unit of
// the exact zoom * (x cos - y sin) + 160 (or the v sum + 100), and the float
// that the reference rounds it to is within half a float ulp of that: 2
// units for |u| < 1024. So P is within 3 units of float(u) + 160 (plus
// ~1e-7 units of double rounding). Where P is at least 4 units from a
// multiple of 2^16, the float sum lies strictly between the same two
// integers as P, and trunc(float(u) + 160) is floor(P) there, floor(P) + 1
// where P < 0 (left of the seam through the source origin: truncation
// toward zero, not floor, becomes one more source pixel on that side of the
// row); the wrap is then floor(P) modulo the tile. Both terms are stored
// reduced modulo the tile, split into a 16-bit whole part and a 16-bit
// fraction, so a pixel's wrapped source column is the sum of the wholes,
// plus the carry of the fractions, less one tile if that reaches it. The
// pixels within NEAR_UNITS of an integer (about a hundred a frame along the
// motion path) are redone with the reference formula: the rows that hold
// one are found from the set of fractions the columns take, the pixels
// from the fraction sums.
//
// Each kernel set fills the terms, writes the rows and finds the near
// pixels its own way (a file a set in this folder: portable.cpp,
// x86_sse41.cpp, x86_avx2.cpp, x86_avx512.cpp, wasm_simd128.cpp, neon.cpp,
// scalar.cpp, i386.cpp); fixed_point.cpp runs a frame through the set in use.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "ringzoom/types.hpp"

namespace ringzoom {

// Rotozooms `src` into `dst` and returns true when |u| and |v| stay below
// LIMIT over the box x, y in [-160, 160] x [-100, 100] (the screen and one
// more column and row); otherwise writes nothing and returns false.
bool rotozoom_fixed_point(const Frame& src, Frame& dst, float angle, float scale);

constexpr int ONE = 1 << 16;  // a source pixel, in units

// At most this far from an integer: redo. 3 is what the bound above needs;
// 2 was never wrong in any sweep (230,000 inputs, zooms up to 6, on the
// avx2, sse41, portable and scalar kernels: RINGZOOM_MARGIN_SWEEP=230000
// build/tests/ringzoom_unit_tests --gtest_filter='*RotozoomMarginsSwept*'
// with this set to 2 and its static_assert below lifted), but the bound is
// what is proved, so 3 it stays.
constexpr int NEAR_UNITS = 3;
constexpr std::uint16_t NEAR_KEY = 2 * NEAR_UNITS;  // fractions are stored NEAR_UNITS ahead
// |u| and |v| below this: a float's ulp there is at most 2^-14 of a pixel,
// 4 units, whose half the bound above counts as 2.
constexpr double LIMIT = 1000.0;
static_assert(LIMIT <= 1024.0, "a float's half ulp must stay within 2 units of 2^-16");
static_assert(NEAR_UNITS >= 3, "P is within 3 units of the reference's float sum");
static_assert(NEAR_KEY < 64, "the near fractions of a row are one or two words of FractionSet");

// (t + MAGIC) - MAGIC is t rounded to an integer (ties to even) without a
// library call, for |t| < 2^51, which the limit keeps far away.
constexpr double MAGIC = 0x1.8p52;

// The integer nearest t (ties to even) for |t| < 2^51: t + MAGIC holds it in
// the low bits of its mantissa, so no conversion instruction is needed,
// which WebAssembly SIMD would take a lane at a time.
inline std::int64_t nearest_wide(double t) {
    constexpr std::int64_t MAGIC_BITS = 0x4338000000000000;  // the bits of MAGIC
    std::int64_t bits;
    const double sum = t + MAGIC;
    std::memcpy(&bits, &sum, sizeof bits);
    return bits - MAGIC_BITS;
}
// The same for |t| < 2^31.
inline std::int32_t nearest_integer(double t) { return static_cast<std::int32_t>(nearest_wide(t)); }

// One axis' column terms, reduced and split. carry_key is the fraction in a
// form where "the row fraction's key is greater" means the two fractions
// carry: row + column >= 2^16 exactly when row > 0xFFFF - column, compared as
// signed 16-bit numbers after flipping both top bits.
struct Columns {
    alignas(32) std::uint16_t whole[SCREEN_WIDTH];
    alignas(32) std::uint16_t fraction[SCREEN_WIDTH];
    alignas(32) std::int16_t carry_key[SCREEN_WIDTH];
    alignas(32) std::uint32_t value[SCREEN_WIDTH];  // whole << 16 | fraction, for the scalar rows
};

// One axis' row terms for the whole frame: for row r the row value is
// round((r - 100) * step) + centre * ONE (the source centre, 160 or 100),
// and P = column_term + row value. The reduced terms are stored NEAR_UNITS
// ahead, so "within NEAR_UNITS of an integer" becomes "a fraction sum of at
// most NEAR_KEY"; it moves no pixel that is not redone. The negative spans
// [begin, end) are the columns where P < 0.
struct RowTerms {
    alignas(32) std::int32_t reduced[SCREEN_HEIGHT];
    alignas(32) std::int32_t begin[SCREEN_HEIGHT];
    alignas(32) std::int32_t end[SCREEN_HEIGHT];
};

// One axis' row term, split; whole[1] is one source pixel further, for the
// columns left of the seam through the source origin.
struct RowTerm {
    std::uint16_t whole[2];
    std::uint16_t fraction;
    std::int16_t carry_key;
};

template <int PERIOD>
RowTerm row_term(std::int32_t value) {
    RowTerm term;
    term.whole[0] = static_cast<std::uint16_t>(value >> 16);
    term.whole[1] = static_cast<std::uint16_t>(term.whole[0] + 1 == PERIOD ? 0 : term.whole[0] + 1);
    term.fraction = static_cast<std::uint16_t>(value);
    term.carry_key = static_cast<std::int16_t>(term.fraction ^ 0x8000);
    return term;
}

// The columns of a row where P < 0 (exact wherever it matters: the linear
// model and P differ by under 1 unit, and pixels near P = 0 are redone).
struct Span {
    int begin, end;
};

inline bool in_span(Span span, int c) { return c >= span.begin && c < span.end; }

// The first column after c where an axis' row whole part changes (or 320).
inline int next_change(Span nu, Span nv, int c) {
    int next = SCREEN_WIDTH;
    for (const int edge : {nu.begin, nu.end, nv.begin, nv.end})
        if (edge > c && edge < next) next = edge;
    return next;
}

// 0, 1, ..., 319, for the vector kernels' lanes.
alignas(64) inline constexpr auto COLUMN_INDEX = [] {
    std::array<std::int16_t, SCREEN_WIDTH> index{};
    for (int c = 0; c < SCREEN_WIDTH; ++c) index[c] = static_cast<std::int16_t>(c);
    return index;
}();

// Row r's terms and spans on both axes, as the row kernels take them.
struct FrameRow {
    RowTerm ru, rv;
    Span nu, nv;
};
inline FrameRow frame_row(const RowTerms& rows_u, const RowTerms& rows_v, int r) {
    return {row_term<SCREEN_WIDTH>(rows_u.reduced[r]), row_term<SCREEN_HEIGHT>(rows_v.reduced[r]),
            Span{rows_u.begin[r], rows_u.end[r]}, Span{rows_v.begin[r], rows_v.end[r]}};
}

// The frame's cosine, sine and zoom as the reference uses them.
struct Rotation {
    double ca, sa, zoom;
};

// The pixels too near an integer on some axis, gathered row by row and
// redone together once the rows are written: redoing each as it is found
// puts its long chain of arithmetic behind a branch that seldom goes the
// same way twice, and together their offsets are one vectorised loop.
struct NearPixels {
    static constexpr int CAPACITY = 1024;  // redone when less than a row's room is left
    alignas(32) std::int32_t x[CAPACITY];  // c - 160
    alignas(32) std::int32_t y[CAPACITY];  // r - 100
    std::int32_t at[CAPACITY];             // r * 320 + c
    int count = 0;
    int row = 0;  // of the columns added now
    void add(int c) {
        x[count] = c - 160;
        y[count] = row - 100;
        at[count++] = row * SCREEN_WIDTH + c;
    }
};

// A set's rotozoomer.
struct RotozoomKernels {
    // One axis' column terms: round((c - 160) * step) modulo `period` source pixels.
    void (*fill_columns)(Columns& columns, double step, int period);
    // One axis' row terms and negative spans, for a column step `column_step`.
    void (*row_terms)(double column_step, double row_step, int centre, int period, RowTerms& rows);
    // Every row of `dst` from the terms (the near pixels are redone after).
    void (*rows)(const std::uint8_t* src, const Columns& cu, const Columns& cv, const RowTerms& rows_u,
                 const RowTerms& rows_v, std::uint8_t* dst);
    // The row's pixels whose smaller fraction sum is at most NEAR_KEY, added to `near`.
    void (*find_near)(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv, NearPixels& near);
    // The near pixels' source offsets, with the reference's float u and v.
    void (*near_offsets)(Rotation f, const std::int32_t* x, const std::int32_t* y, int count, std::int32_t* offset);
    // out[c] = src[offset[c]] for a row's 320 columns: the step bound by
    // loads and stores, where a byte is read from wherever the rotation put
    // it (the WebAssembly rows gather from addresses of their own instead).
    void (*gather)(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out);
};

extern const RotozoomKernels ROTOZOOM_KERNELS_PORTABLE;  // portable.cpp
extern const RotozoomKernels ROTOZOOM_KERNELS_SSE41;     // x86_sse41.cpp
extern const RotozoomKernels ROTOZOOM_KERNELS_AVX2;      // x86_avx2.cpp
extern const RotozoomKernels ROTOZOOM_KERNELS_AVX512;    // x86_avx512.cpp
extern const RotozoomKernels ROTOZOOM_KERNELS_SIMD128;   // wasm_simd128.cpp
extern const RotozoomKernels ROTOZOOM_KERNELS_NEON;      // neon.cpp
extern const RotozoomKernels ROTOZOOM_KERNELS_SCALAR;    // scalar.cpp
extern const RotozoomKernels ROTOZOOM_KERNELS_I386;      // i386.cpp

}  // namespace ringzoom
