// The fixed-point rotozoomer: the production kernel for every zoom the motion
// path uses (and any other that keeps |u| and |v| below 1000).
//
// u + 160 and v + 100 are linear in the column, so they are kept in 16.16
// fixed point, already reduced modulo the tile (320 or 200 source pixels), as
// a per-column table plus a per-row constant: a pixel costs a few 16-bit
// additions, and its wrapped source pixel is the integer part. The fixed
// point is within 3 units of 2^-16 of the float u and v the reference uses,
// so wherever it is farther than that from an integer it picks the same
// source pixel; the few pixels nearer to one are redone with the reference
// formula. Truncation toward zero (not floor) left of the seam through the
// source origin becomes one more source pixel on that side of the row.
#pragma once

#include "ringzoom/types.hpp"

namespace ringzoom {

// Rotozooms `src` into `dst` and returns true when |u| and |v| stay below
// 1000 over the box x, y in [-160, 160] x [-100, 100] (the screen and one
// more column and row); otherwise writes nothing and returns false.
bool rotozoom_fixed_point(const Frame& src, Frame& dst, float angle, float scale);

}  // namespace ringzoom
