// The scalar set's rows (machines with no vector unit): a pixel's two sums
// as 32-bit words, whole << 16 | fraction, of a column term and the row term
// (plus one source pixel inside a negative span): each is under twice its
// tile, so a table wraps it, and the source byte is read at once. A row is
// cut into the runs where each axis' row term is the same, and each run is
// drawn by a run kernel: the plain loop (scalar.cpp) or a 386's (i386.cpp).
#pragma once

#include <array>

#include "effects/rotozoom/fixed_point.hpp"

namespace ringzoom {

// x modulo 320 for x up to 640, and (y modulo 200) * 320 for y up to 400.
inline constexpr auto COLUMN_WRAP = [] {
    std::array<std::uint16_t, 2 * SCREEN_WIDTH + 1> wrap{};
    for (int x = 0; x <= 2 * SCREEN_WIDTH; ++x) wrap[x] = static_cast<std::uint16_t>(x % SCREEN_WIDTH);
    return wrap;
}();
inline constexpr auto ROW_START = [] {
    std::array<std::uint16_t, 2 * SCREEN_HEIGHT + 1> start{};
    for (int y = 0; y <= 2 * SCREEN_HEIGHT; ++y) start[y] = static_cast<std::uint16_t>(y % SCREEN_HEIGHT * SCREEN_WIDTH);
    return start;
}();

// What the scalar rows of a frame read: the two axes' column terms side by
// side, and each wrapped source row's address.
struct ScalarFrame {
    std::uint32_t uv[SCREEN_WIDTH][2];
    const std::uint8_t* row_address[2 * SCREEN_HEIGHT + 1];
    ScalarFrame(const std::uint8_t* src, const Columns& cu, const Columns& cv) {
        for (int c = 0; c < SCREEN_WIDTH; ++c) {
            uv[c][0] = cu.value[c];
            uv[c][1] = cv.value[c];
        }
        for (int y = 0; y <= 2 * SCREEN_HEIGHT; ++y) row_address[y] = src + ROW_START[y];
    }
};

// The columns [begin, end) of a row whose terms there are u and v.
using ScalarRun = void (*)(const ScalarFrame& frame, int begin, int end, std::uint32_t u, std::uint32_t v,
                           std::uint8_t* out);

// Every row of the frame by the run kernel `Run`.
template <ScalarRun Run>
void scalar_rows(const std::uint8_t* src, const Columns& cu, const Columns& cv, const RowTerms& rows_u,
                 const RowTerms& rows_v, std::uint8_t* dst) {
    const ScalarFrame frame(src, cu, cv);
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        const auto ru = static_cast<std::uint32_t>(rows_u.reduced[r]), rv = static_cast<std::uint32_t>(rows_v.reduced[r]);
        const Span nu{rows_u.begin[r], rows_u.end[r]}, nv{rows_v.begin[r], rows_v.end[r]};
        std::uint8_t* out = dst + r * SCREEN_WIDTH;
        for (int c = 0; c < SCREEN_WIDTH;) {
            const int run_end = next_change(nu, nv, c);
            Run(frame, c, run_end, ru + (in_span(nu, c) ? ONE : 0), rv + (in_span(nv, c) ? ONE : 0), out);
            c = run_end;
        }
    }
}

// The gather, a byte at a time (the scalar rows read their bytes themselves).
inline void gather_row_plain(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) out[c] = src[offset[c]];
}

// The near pixels a column at a time (scalar.cpp).
void find_near_scalar(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv, NearPixels& near);

// One pixel of a run, the plain way.
inline void scalar_pixel(const ScalarFrame& frame, int c, std::uint32_t u, std::uint32_t v, std::uint8_t* out) {
    out[c] = frame.row_address[(frame.uv[c][1] + v) >> 16][COLUMN_WRAP[(frame.uv[c][0] + u) >> 16]];
}

}  // namespace ringzoom
