// A frame of the fixed-point rotozoomer (fixed_point.hpp has the argument),
// through the kernel set in use.
#include "effects/rotozoom/fixed_point.hpp"

#include <cmath>

#include "effects/kernel_choice.hpp"
#include "effects/rotozoom.hpp"
#include "effects/trig.hpp"

namespace ringzoom {

namespace {

// The fraction values that the columns of one axis take, a bit each: which
// rows hold a pixel too near an integer is then a question of a few bits a
// row, not of each pixel.
class FractionSet {
public:
    explicit FractionSet(const Columns& columns) {
        std::memset(bits_, 0, sizeof bits_);
        for (const std::uint16_t f : columns.fraction) bits_[f >> 6] |= std::uint64_t{1} << (f & 63);
    }
    // Whether some column's fraction f makes (f + row_fraction) mod 2^16 at
    // most NEAR_KEY.
    bool any_near(std::uint16_t row_fraction) const {
        // The fractions -row_fraction to -row_fraction + NEAR_KEY (mod 2^16):
        // seven bits, in one word or across two (the last word wraps to the first).
        const unsigned low = static_cast<std::uint16_t>(-row_fraction), shift = low & 63;
        const std::uint64_t first = bits_[low >> 6], second = bits_[((low >> 6) + 1) % WORDS];
        const std::uint64_t window = (first >> shift) | (shift == 0 ? 0 : second << (64 - shift));
        return (window & ((std::uint64_t{2} << NEAR_KEY) - 1)) != 0;
    }

private:
    static constexpr unsigned WORDS = ONE / 64;
    std::uint64_t bits_[WORDS];
};

// The near pixels found so far again, by the reference's float arithmetic.
void redo_near(const RotozoomKernels& k, const Rotation& f, const std::uint8_t* src, NearPixels& near,
               std::uint8_t* dst) {
    alignas(32) std::int32_t offset[NearPixels::CAPACITY];
    k.near_offsets(f, near.x, near.y, near.count, offset);
    for (int i = 0; i < near.count; ++i) dst[near.at[i]] = src[offset[i]];
    near.count = 0;
}

}  // namespace

bool rotozoom_fixed_point(const Frame& src, Frame& dst, float angle, float scale) {
    const Rotation f{cosine(static_cast<double>(angle)), sine(static_cast<double>(angle)), scale};
    // |u| <= |zoom| (160 |cos| + 100 |sin|), |v| <= |zoom| (160 |sin| + 100 |cos|); false for NaN.
    const double reach_u = std::fabs(f.zoom) * (160.0 * std::fabs(f.ca) + 100.0 * std::fabs(f.sa));
    const double reach_v = std::fabs(f.zoom) * (160.0 * std::fabs(f.sa) + 100.0 * std::fabs(f.ca));
    if (!(reach_u < LIMIT && reach_v < LIMIT)) return false;

    const RotozoomKernels& k = *kernels().rotozoom;  // the frame's kernels, taken once
    // u = x * a - y * b and v = x * b + y * a, in units.
    const double a = f.zoom * f.ca * ONE, b = f.zoom * f.sa * ONE;
    Columns cu, cv;
    k.fill_columns(cu, a, SCREEN_WIDTH);
    k.fill_columns(cv, b, SCREEN_HEIGHT);
    // The u row value is -y * b = (r - 100) * -b, the v row value y * a.
    RowTerms rows_u, rows_v;
    k.row_terms(a, -b, 160, SCREEN_WIDTH, rows_u);
    k.row_terms(b, a, 100, SCREEN_HEIGHT, rows_v);
    k.rows(src.data(), cu, cv, rows_u, rows_v, dst.data());

    // Then the pixels too near an integer, over the rows written whole.
    const FractionSet fractions_u(cu), fractions_v(cv);
    NearPixels near;
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        const RowTerm ru = row_term<SCREEN_WIDTH>(rows_u.reduced[r]), rv = row_term<SCREEN_HEIGHT>(rows_v.reduced[r]);
        if (!fractions_u.any_near(ru.fraction) && !fractions_v.any_near(rv.fraction)) continue;
        near.row = r;
        k.find_near(cu, cv, ru, rv, near);
        if (near.count > NearPixels::CAPACITY - SCREEN_WIDTH) redo_near(k, f, src.data(), near, dst.data());
    }
    redo_near(k, f, src.data(), near, dst.data());
    return true;
}

}  // namespace ringzoom
