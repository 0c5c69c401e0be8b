// The rotozoomer: samples `src` rotated by `angle` and zoomed by `scale`
// about the screen centre into every pixel of `dst`, with the source tiled
// endlessly in both directions so every destination pixel gets a source pixel.
//
// For destination (c, r), x = c - 160, y = r - 100:
//   u = float(scale * (x cos(angle) - y sin(angle)))
//   v = float(scale * (x sin(angle) + y cos(angle)))
//   sx = trunc(double(u) + 160), sy = trunc(double(v) + 100), as 16-bit
//   then wrapped into 0..319 and 0..199 (see wrap_column / wrap_row).
// Truncation, not flooring, picks the pixel: source column 0 shows doubled in
// width along the seam through the source origin, as it always did.
#pragma once

#include <cstdint>

#include "ringzoom/types.hpp"

namespace ringzoom {

// `src` and `dst` must be different frames.
void rotozoom(const Frame& src, Frame& dst, float angle, float scale);

// The direct per-pixel formula, kept as the reference for faster kernels.
void rotozoom_reference(const Frame& src, Frame& dst, float angle, float scale);

// trunc(value) as a 16-bit integer. Values whose truncation does not fit in
// 16 bits, and NaN, give -32768 (what an x87 16-bit integer store yields for
// an invalid operand with exceptions masked), so a huge or non-finite zoom
// still samples real source pixels.
inline std::int16_t truncate_to_int16(double value) {
    if (value > -32769.0 && value < 32768.0) {  // false for NaN
        return static_cast<std::int16_t>(static_cast<int>(value));
    }
    return INT16_MIN;
}

// The tiling wrap, in the order the effect has always used: negative values
// first (a negative multiple of 320 becomes 320 here), then the upper bound
// (which turns that 320 into 0).
inline int wrap_column(int sx) {
    if (sx < 0) sx = sx % SCREEN_WIDTH + SCREEN_WIDTH;
    if (sx >= SCREEN_WIDTH) sx = sx % SCREEN_WIDTH;
    return sx;
}
inline int wrap_row(int sy) {
    if (sy < 0) sy = sy % SCREEN_HEIGHT + SCREEN_HEIGHT;
    if (sy >= SCREEN_HEIGHT) sy = sy % SCREEN_HEIGHT;
    return sy;
}

// The source pixel (as a byte offset) for the float-rounded u and v: the
// additions of 160 and 100 happen in double, then truncation and wrap.
inline int source_offset(float u, float v) {
    const int sx = wrap_column(truncate_to_int16(static_cast<double>(u) + 160.0));
    const int sy = wrap_row(truncate_to_int16(static_cast<double>(v) + 100.0));
    return sy * SCREEN_WIDTH + sx;
}

}  // namespace ringzoom
