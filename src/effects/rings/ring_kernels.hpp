// The production ring field's kernels, and the argument they rest on.
//
// The sine of the first family and the cosine of the second depend only on
// the integer squared distance dx*dx + dy*dy, so they are computed once, by
// the same formula as the reference, into tables indexed by (dy, dx); a row
// of the frame then reads one table row of each family in order, and only a
// product and a sum remain per pixel. The result has a known error bound,
// so it gives the formula's index wherever it is not within that bound of
// an integer; the few pixels that are get the formula's own arithmetic. The
// tables cover the motion path with room to spare; any other input takes
// the reference formula, so every input stays exact.
//
// Float tables (every set with a vector unit: float_tables.cpp, a row
// kernel a set). The pixel is 128 + 128 * s * q, found in single precision
// as w = float(float(S * Q) + 384) with S = float(128 s), Q = float(q). In
// units of 2^-15 the table roundings move S * Q by at most 0.5, the
// product's rounding by 0.25 and the sum's by 0.5: w is within 1.25 units of
// the exact 384 + 128 s q (the double formula is within 1e-13 of that), and
// w <= 512. In [256, 512] a float's low 15 mantissa bits are the fraction in
// units of 2^-15 and the bits above count the integers from 256. So where w
// is 2 or more units from an integer, its integer part is the formula's.
// `bits - (W_BASE - 2)` gives the fraction field, w's distance above an
// integer plus 2 units, in the low 15 bits and floor(w + 2 units) above
// them: that is the pixel for fields of 4 and more. Fields 1 to 3 (within a
// unit of an integer) cannot be trusted, nor 0 just below 256, where a unit
// is two float steps and 0 means one unit below; a field of 0 higher up is
// 2 units below an integer, and the pixel w's own integer part. Those with a
// field of at most NEAR_FRACTION, about 24 a frame, are looked at again.
//
// Integer tables (the scalar set, for machines with no vector unit, where a
// float product rounded to single precision costs several x87 instructions
// and memory round trips and an integer one a single IMUL: scalar.cpp). The
// tables hold S = nearest(s 2^30) and Q = nearest(q 2^30) (|S|, |Q| <=
// 2^30), so that S Q = 128 s q in units of 2^-53, within 0.5 |Q| + 0.5 |S| +
// 0.25 <= 2^30 + 0.25 units: 2^-23 of a pixel. Its high word H = floor(S Q
// / 2^32) counts units u = 2^-21 and is within (-1.25 u, +0.25 u] of 128 s
// q. Where H's fraction (its low 21 bits) is 1 to 2^21 - 2, the exact 128 +
// 128 s q lies at least 0.75 u (3.6e-7) inside the same integer interval,
// far more than the double formula's own error (about 1e-13), whose
// truncation is then floor(H / 2^21) + 128. The fractions 2^21 - 1 and 0,
// about one pixel in a million, take the direct formula.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ringzoom/types.hpp"

namespace ringzoom {

constexpr std::uint32_t W_BASE = 0x43800000u;  // the bits of 256.0f
constexpr std::uint32_t NEAR_FRACTION = 3;    // fields 0 to 3 are looked at again
// The AVX-512 kernel finds them by masking the low bits off: one less than a power of two.
static_assert(((NEAR_FRACTION + 1) & NEAR_FRACTION) == 0, "NEAR_FRACTION + 1 must be a power of two");
static_assert((W_BASE & 0x7FFF) == 0 && ((W_BASE >> 15) & 0xFF) == 0, "256.0f has no bits in the field or the pixel");

constexpr int CHUNK = 32;  // pixels of a row checked together

// The integer tables: H's fraction mask (units 2^-21 of a pixel).
constexpr std::uint32_t FIXED_FRACTION_MASK = (1u << 21) - 1;

// The motion path keeps dx1 in -19..340, dy1 in -19..220 (first family) and
// dx2 in -220..219, dy2 in -145..144 (second family).
constexpr int SINE_DX = 360, SINE_DY = 240, COSINE_DX = 240, COSINE_DY = 160;

// Where a row starts in each family: pixel c has dx1 = dx1_at_0 - c, dy1,
// dx2 = dx2_at_0 + c, dy2.
struct RowStart {
    int dx1_at_0, dy1, dx2_at_0, dy2;
};

// The pixels of a row to look at again, a bit each, 32 to a chunk: the
// kernels mark either every pixel of a chunk that holds one too near an
// integer to trust (a fraction field of at most NEAR_FRACTION), or just
// those pixels.
struct Untrusted {
    std::uint32_t lanes[SCREEN_WIDTH / CHUNK];
};

inline std::uint32_t whole_chunk_if(bool near) { return near ? 0xFFFFFFFFu : 0; }

inline std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One family's table: value(dx, dy) for |dx| <= max_dx (mirrored, so a row
// reads forward) and 0 <= |dy| <= max_dy, made by `value_of` from the
// distance's double. Its memory comes from the program's heap; where that
// has too little, the table stays empty and covers nothing, so the ring
// field takes the direct formula (the same pixels, only slower).
template <typename Value>
class DistanceTable {
public:
    DistanceTable(int max_dx, int max_dy, Value (*value_of)(double distance))
        : values_(new (std::nothrow) Value[static_cast<std::size_t>(2 * max_dx + 1) * (max_dy + 1)]),
          max_dx_(values_ ? max_dx : -1), max_dy_(values_ ? max_dy : -1), stride_(2 * max_dx + 1) {
        if (!values_) return;
        // A value depends on dx^2 + dy^2 alone, which about one (dx, dy) in
        // six shares with another: each is worked out once (where memory
        // for that is had), the same value either way.
        const std::size_t squares = static_cast<std::size_t>(max_dx) * max_dx + static_cast<std::size_t>(max_dy) * max_dy + 1;
        std::unique_ptr<Value[]> known(new (std::nothrow) Value[squares]);
        std::unique_ptr<bool[]> found(known ? new (std::nothrow) bool[squares]() : nullptr);
        for (int dy = 0; dy <= max_dy; ++dy) {
            Value* row = &values_[static_cast<std::size_t>(dy) * stride_ + max_dx];
            for (int dx = 0; dx <= max_dx; ++dx) {
                const int n = dx * dx + dy * dy;
                if (!found) {
                    row[dx] = row[-dx] = value_of(std::sqrt(static_cast<double>(n)));
                    continue;
                }
                if (!found[n]) {
                    known[n] = value_of(std::sqrt(static_cast<double>(n)));
                    found[n] = true;
                }
                row[dx] = row[-dx] = known[n];
            }
        }
    }
    ~DistanceTable() { delete[] values_; }
    DistanceTable(const DistanceTable&) = delete;
    DistanceTable& operator=(const DistanceTable&) = delete;

    bool covers(int dx_low, int dx_high, int dy_low, int dy_high) const {
        return dx_low >= -max_dx_ && dx_high <= max_dx_ && dy_low >= -max_dy_ && dy_high <= max_dy_;
    }
    // The row for `dy`, positioned so that [dx] is the entry for dx.
    const Value* row(int dy) const { return &values_[static_cast<std::size_t>(std::abs(dy)) * stride_ + max_dx_]; }

private:
    Value* values_;  // null when the heap had too little
    int max_dx_, max_dy_, stride_;
};

// Whether both tables cover a frame whose rows start so (and have memory).
template <typename Value>
bool tables_cover(const DistanceTable<Value>& sines, const DistanceTable<Value>& cosines, RowStart at) {
    return sines.covers(at.dx1_at_0 - (SCREEN_WIDTH - 1), at.dx1_at_0, at.dy1 - (SCREEN_HEIGHT - 1), at.dy1) &&
           cosines.covers(at.dx2_at_0, at.dx2_at_0 + SCREEN_WIDTH - 1, at.dy2, at.dy2 + SCREEN_HEIGHT - 1);
}

// A set's ring field.
struct RingKernels {
    void (*prepare)();  // builds the set's tables now, not at its first frame
    // Draws the frame whose rows start so; false, drawing nothing, where the
    // set's tables do not cover it.
    bool (*render)(Frame& out, RowStart at);
};

// One row of pixels from one float table row of each family, both read
// forward; returns whether any pixel is marked in `untrusted`.
using FloatRingRow = bool (*)(std::uint8_t* out, const float* s128_row, const float* q_row, Untrusted& untrusted);

// The float tables' frame: each row by `row`, then the pixels it did not trust
// (float_tables.cpp).
void prepare_float_tables();
bool render_float_rows(Frame& out, RowStart at, FloatRingRow row);

// One row from one integer table row of each family; returns whether a pixel
// of it is too near an integer to trust.
using FixedRingRow = bool (*)(std::uint8_t* out, const std::int32_t* s_row, const std::int32_t* q_row);

// The integer tables' frame (scalar.cpp).
void prepare_fixed_tables();
bool render_fixed_rows(Frame& out, RowStart at, FixedRingRow row);
bool ring_row_scalar(std::uint8_t* out, const std::int32_t* s_row, const std::int32_t* q_row);

extern const RingKernels RING_KERNELS_PORTABLE;  // portable.cpp
extern const RingKernels RING_KERNELS_AVX2;      // x86_avx2.cpp
extern const RingKernels RING_KERNELS_AVX512;    // x86_avx512.cpp
extern const RingKernels RING_KERNELS_SIMD128;   // wasm_simd128.cpp
extern const RingKernels RING_KERNELS_NEON;      // neon.cpp
extern const RingKernels RING_KERNELS_SCALAR;    // scalar.cpp
extern const RingKernels RING_KERNELS_I386;      // i386.cpp

}  // namespace ringzoom
