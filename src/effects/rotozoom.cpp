// The production rotozoomer. Frames whose |u| and |v| stay below 1000 (the
// whole motion path) take the fixed-point kernel of rotozoom_fixed_point.cpp;
// larger zooms take the float kernel here: the same IEEE operations, in the
// same order, as the reference, arranged so the compiler can vectorise them.
//
// - x*cos and x*sin are hoisted per column, y*sin and y*cos per row.
// - Point symmetry: the pixel at (-x, -y) has exactly (-u, -v), because IEEE
//   negation, products, sums and rounding to float are all symmetric under a
//   change of sign. So rows 1..99 give rows 199..101 (mirrored) for the price
//   of a negation; only their column 0 (x = -160, whose mirror x = 160 is off
//   screen) is computed on its own.
// - trunc(double(u) + 160) is found from the float u itself: floor(u) + 160
//   for u >= -160, ceil(u) + 160 below (u + 160 changes sign there), minding
//   the rounding of the double sum for tiny u (see truncate_fast).
// - The wrap is a floored modulo (what the original wrap amounts to) from one
//   float product, without division; see floored_wrap.hpp.
// - u and v are monotonic along a row, so a row's two end pixels tell whether
//   all of it fits the fast path (|u|, |v| <= 30000, not NaN); rows that do
//   not (a huge or non-finite zoom) take the reference conversion and wrap.
#include <cmath>

#include "effects/floored_wrap.hpp"
#include "effects/rotozoom.hpp"
#include "effects/rotozoom_fixed_point.hpp"
#include "effects/vector_clones.hpp"
#include "effects/trig.hpp"

namespace ringzoom {

namespace {

constexpr float FAST_LIMIT = 30000.0f;

// u and v of one row, rounded to float.
RINGZOOM_VECTOR_CLONES
void uv_row(const double* __restrict x_cos, const double* __restrict x_sin, double y_sin, double y_cos,
            double zoom, float* __restrict u, float* __restrict v) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        u[c] = static_cast<float>(zoom * (x_cos[c] - y_sin));
        v[c] = static_cast<float>(zoom * (x_sin[c] + y_cos));
    }
}

// The mirrored row: -in[320 - c] for c = 1..319 (column 0 is the caller's).
RINGZOOM_VECTOR_CLONES
void mirror_row(const float* __restrict in, float* __restrict out) {
    for (int c = 1; c < SCREEN_WIDTH; ++c) out[c] = -in[SCREEN_WIDTH - c];
}

// The wrapped source offsets of a row whose u and v all fit the fast path.
RINGZOOM_VECTOR_CLONES
void fast_offsets(const float* __restrict u, const float* __restrict v, int* __restrict offset) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        offset[c] = fast_source_offset(u[c], v[c]);
    }
}

bool fits_fast_path(const float* u) {
    return std::fabs(u[0]) <= FAST_LIMIT && std::fabs(u[SCREEN_WIDTH - 1]) <= FAST_LIMIT;
}

// The source offset of each pixel of a row with the given u and v.
void row_offsets(const float* u, const float* v, int* __restrict offset) {
    if (fits_fast_path(u) && fits_fast_path(v)) {
        fast_offsets(u, v, offset);
    } else {
        for (int c = 0; c < SCREEN_WIDTH; ++c) offset[c] = source_offset(u[c], v[c]);
    }
}

void gather(const Frame& src, const int* __restrict offset, std::uint8_t* __restrict out) {
#pragma GCC unroll 8
    for (int c = 0; c < SCREEN_WIDTH; ++c) out[c] = src[offset[c]];
}

}  // namespace

void rotozoom(const Frame& src, Frame& dst, float angle, float scale) {
    if (rotozoom_fixed_point(src, dst, angle, scale)) return;
    const double ca = cosine(static_cast<double>(angle));
    const double sa = sine(static_cast<double>(angle));
    const double zoom = scale;
    alignas(32) double x_cos[SCREEN_WIDTH], x_sin[SCREEN_WIDTH];
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        const double x = c - 160;
        x_cos[c] = x * ca;
        x_sin[c] = x * sa;
    }
    alignas(32) float u[SCREEN_WIDTH], v[SCREEN_WIDTH], mu[SCREEN_WIDTH], mv[SCREEN_WIDTH];
    alignas(32) int offset[SCREEN_WIDTH];
    for (int r = 0; r <= 100; ++r) {
        const double y = r - 100;
        uv_row(x_cos, x_sin, y * sa, y * ca, zoom, u, v);
        row_offsets(u, v, offset);
        gather(src, offset, &dst[r * SCREEN_WIDTH]);
        if (r == 0 || r == 100) continue;  // row 0 has no mirror, row 100 is its own
        const int mirrored = SCREEN_HEIGHT - r;
        const double my = mirrored - 100;
        mu[0] = static_cast<float>(zoom * (x_cos[0] - my * sa));
        mv[0] = static_cast<float>(zoom * (x_sin[0] + my * ca));
        mirror_row(u, mu);
        mirror_row(v, mv);
        row_offsets(mu, mv, offset);
        gather(src, offset, &dst[mirrored * SCREEN_WIDTH]);
    }
}

}  // namespace ringzoom
