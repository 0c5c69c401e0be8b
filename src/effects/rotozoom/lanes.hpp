// The rotozoomer's rows and near-pixel search in GCC's and clang's vector
// extensions: sixteen 16-bit lanes, compiled for whatever the set's file
// targets (SSE2 for portable.cpp and x86_sse41.cpp, AVX2 for x86_avx2.cpp).
#pragma once

// The helpers below are always inlined into the row kernels: called across
// a target boundary (a baseline helper from an AVX2 kernel), a 32-byte
// vector would be passed in the wrong registers. So their vector ABI never
// matters.
#pragma GCC diagnostic ignored "-Wpsabi"
#define LANES_INLINE [[gnu::always_inline]] inline

#include <cstring>

#include "effects/rotozoom/fixed_point.hpp"

namespace ringzoom {
namespace {

using Lanes = std::uint16_t __attribute__((vector_size(32)));
using SignedLanes = std::int16_t __attribute__((vector_size(32)));
using Quads = std::uint64_t __attribute__((vector_size(32)));
constexpr int LANES = 16;

LANES_INLINE Lanes splat(std::uint16_t value) {
    Lanes one{};
    one[0] = value;
    return __builtin_shufflevector(one, one, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
LANES_INLINE Lanes min_lanes(Lanes a, Lanes b) { return a < b ? a : b; }
template <typename V, typename T>
LANES_INLINE V load(const T* from) {
    V lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

// 0: a block of 16 columns lies outside the span, 1: inside, 2: across it.
inline int block_side(Span span, int c0) {
    if (c0 >= span.begin && c0 + LANES <= span.end) return 1;
    if (c0 + LANES <= span.begin || c0 >= span.end) return 0;
    return 2;
}

// One axis' row term as lanes, made once a row.
struct RowLanes {
    Lanes whole[2], step, fraction;
    SignedLanes carry_key, begin, end;
    LANES_INLINE RowLanes(const RowTerm& row, Span span)
        : whole{splat(row.whole[0]), splat(row.whole[1])},
          step(whole[1] - whole[0]),
          fraction(splat(row.fraction)),
          carry_key((SignedLanes)splat(static_cast<std::uint16_t>(row.carry_key))),
          begin((SignedLanes)splat(static_cast<std::uint16_t>(span.begin))),
          end((SignedLanes)splat(static_cast<std::uint16_t>(span.end))) {}
};

// The row's whole part for each column of the block from c0.
LANES_INLINE Lanes row_wholes(const RowLanes& row, Span span, int c0) {
    const int side = block_side(span, c0);
    if (side < 2) return row.whole[side];
    const SignedLanes column = load<SignedLanes>(COLUMN_INDEX.data() + c0);
    return row.whole[0] + ((Lanes)((column >= row.begin) & (column < row.end)) & row.step);
}

// The wrapped source positions on one axis for the block from c0.
template <int PERIOD>
LANES_INLINE Lanes axis_wholes(const Columns& t, const RowLanes& row, Lanes wholes, int c0) {
    const SignedLanes carry = row.carry_key > load<SignedLanes>(t.carry_key + c0);
    const Lanes sum = load<Lanes>(t.whole + c0) + wholes - (Lanes)carry;  // < 2 * PERIOD
    return min_lanes(sum, sum - static_cast<std::uint16_t>(PERIOD));
}

// The smaller of the two fraction sums of each column of the block from c0:
// at most NEAR_KEY, and the pixel is too near an integer on some axis.
LANES_INLINE Lanes fraction_keys(const Columns& cu, const Columns& cv, const RowLanes& ru, const RowLanes& rv,
                                 int c0) {
    return min_lanes(load<Lanes>(cu.fraction + c0) + ru.fraction, load<Lanes>(cv.fraction + c0) + rv.fraction);
}

// One row's source offsets, a block of 16 columns at a time.
LANES_INLINE void row_offsets(const Columns& cu, const Columns& cv, const FrameRow& row,
                              std::uint16_t* __restrict offset) {
    const RowLanes ru(row.ru, row.nu), rv(row.rv, row.nv);
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += LANES) {
        const Lanes sx = axis_wholes<SCREEN_WIDTH>(cu, ru, row_wholes(ru, row.nu, c0), c0);
        const Lanes sy = axis_wholes<SCREEN_HEIGHT>(cv, rv, row_wholes(rv, row.nv, c0), c0);
        const Lanes o = sy * static_cast<std::uint16_t>(SCREEN_WIDTH) + sx;
        std::memcpy(offset + c0, &o, sizeof o);
    }
}

// Every row: its offsets by the lanes above, its bytes by the set's gather.
template <void (*Gather)(const std::uint8_t*, const std::uint16_t*, std::uint8_t*)>
LANES_INLINE void lanes_rows(const std::uint8_t* src, const Columns& cu, const Columns& cv, const RowTerms& rows_u,
                             const RowTerms& rows_v, std::uint8_t* dst) {
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        alignas(32) std::uint16_t offset[SCREEN_WIDTH];
        row_offsets(cu, cv, frame_row(rows_u, rows_v, r), offset);
        Gather(src, offset, dst + r * SCREEN_WIDTH);
    }
}

// The row's pixels whose smaller fraction sum is at most NEAR_KEY.
LANES_INLINE void lanes_find_near(const Columns& cu, const Columns& cv, const RowTerm& ru_term,
                                  const RowTerm& rv_term, NearPixels& near) {
    const RowLanes ru(ru_term, Span{0, 0}), rv(rv_term, Span{0, 0});
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += LANES) {
        const Lanes keys = fraction_keys(cu, cv, ru, rv, c0);
        const Quads flags = (Quads)(keys <= splat(NEAR_KEY));
        if ((flags[0] | flags[1] | flags[2] | flags[3]) == 0) continue;
        for (int i = 0; i < LANES; ++i)
            if (keys[i] <= NEAR_KEY) near.add(c0 + i);
    }
}

}  // namespace
}  // namespace ringzoom
