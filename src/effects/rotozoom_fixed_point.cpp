// The fixed-point rotozoomer (see rotozoom_fixed_point.hpp for the idea).
//
// Units are 2^-16 source pixels. For one axis (u with tile 320, v with 200)
// a pixel's position is P = column_term(c) + row_term(r), where the terms are
// the exact products rounded to the nearest unit: P is within 1 unit of the
// exact zoom * (x cos - y sin) + 160 (or the v sum + 100), and the float that
// the reference rounds it to is within half a float ulp of that: 2 units for
// |u| < 1024. So P is within 3 units of float(u) + 160 (plus ~1e-7 units of
// double rounding). Where P is at least 4 units from a multiple of 2^16, the
// float sum lies strictly between the same two integers as P, and
// trunc(float(u) + 160) is floor(P) there, floor(P) + 1 where P < 0 (left of
// the seam through the source origin); the wrap is then floor(P) modulo the
// tile. Both terms are stored reduced modulo the tile, split into a 16-bit
// whole part and a 16-bit fraction, so a pixel's wrapped source column is
// the sum of the wholes, plus the carry of the fractions, less one tile if
// that reaches it. The pixels within 3 units of an integer (about a hundred
// a frame along the motion path) are redone with the reference: the rows
// that hold one are found from the set of fractions the columns take, the
// pixels from the fraction sums.
#include "effects/rotozoom_fixed_point.hpp"

// The vector helpers below are always inlined into the row kernels: called
// across a target boundary (a baseline helper from an AVX2 kernel), a 32-byte
// vector would be passed in the wrong registers. So their vector ABI never
// matters.
#pragma GCC diagnostic ignored "-Wpsabi"
#define LANES_INLINE [[gnu::always_inline]] inline

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "effects/floored_wrap.hpp"
#include "effects/gather_row.hpp"
#include "effects/kernel_choice.hpp"
#include "effects/rotozoom.hpp"
#include "effects/trig.hpp"
#include "effects/avx2_loops.hpp"

namespace ringzoom {

namespace {

constexpr int ONE = 1 << 16;
// At most this far from an integer: redo. 3 is what the bound above needs;
// 2 was never wrong in any sweep (230,000 inputs, zooms up to 6, on the
// avx2, sse41, portable and scalar kernels: RINGZOOM_MARGIN_SWEEP=230000
// build/tests/ringzoom_unit_tests --gtest_filter='*RotozoomMarginsSwept*'
// with this set to 2), but the bound is what is proved, so 3 it stays.
constexpr int NEAR_UNITS = 3;
constexpr std::uint16_t NEAR_KEY = 2 * NEAR_UNITS;  // fractions are stored NEAR_UNITS ahead
constexpr double LIMIT = 1000.0;           // |u| and |v| below this: float ulp <= 2^-14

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

// One axis' row term (see row_term).
struct RowTerm {
    std::uint16_t whole[2];
    std::uint16_t fraction;
    std::int16_t carry_key;
};

// The columns of a row where P < 0 (exact wherever it matters: the linear
// model and P differ by under 1 unit, and pixels near P = 0 are redone).
struct Span {
    int begin, end;
};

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

// One axis' row terms for the whole frame: for row r the row value is
// round((r - 100) * step) + centre * ONE (the source centre, 160 or 100),
// and P = column_term + row value. The reduced terms are stored NEAR_UNITS
// ahead, so "within NEAR_UNITS of an integer" becomes "a fraction sum of at
// most NEAR_KEY"; it moves no pixel that is not redone. The negative spans
// are where P < 0, for a column step `column_step`.
struct RowTerms {
    alignas(32) std::int32_t reduced[SCREEN_HEIGHT];
    alignas(32) std::int32_t begin[SCREEN_HEIGHT];
    alignas(32) std::int32_t end[SCREEN_HEIGHT];
};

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

RINGZOOM_AVX2 void fill_columns_avx2(Columns& columns, double step, int period) {
    fill_columns_body(columns, step, period);
}
void fill_columns_baseline(Columns& columns, double step, int period) { fill_columns_body(columns, step, period); }
void fill_columns(RowKernel kernel, Columns& columns, double step, int period) {
    if (avx2_loops(kernel)) fill_columns_avx2(columns, step, period);
    else fill_columns_baseline(columns, step, period);
}

RINGZOOM_AVX2 void row_terms_avx2(double column_step, double row_step, int centre, int period, RowTerms& rows) {
    row_terms_body(column_step, row_step, centre, period, rows);
}
void row_terms_baseline(double column_step, double row_step, int centre, int period, RowTerms& rows) {
    row_terms_body(column_step, row_step, centre, period, rows);
}
RowTerms row_terms(RowKernel kernel, double column_step, double row_step, int centre, int period) {
    RowTerms rows;
    if (avx2_loops(kernel)) row_terms_avx2(column_step, row_step, centre, period, rows);
    else row_terms_baseline(column_step, row_step, centre, period, rows);
    return rows;
}

// One row's term, split; whole[1] is one source pixel further, for the
// columns left of the seam through the source origin.
template <int PERIOD>
RowTerm row_term(std::int32_t value) {
    RowTerm term;
    term.whole[0] = static_cast<std::uint16_t>(value >> 16);
    term.whole[1] = static_cast<std::uint16_t>(term.whole[0] + 1 == PERIOD ? 0 : term.whole[0] + 1);
    term.fraction = static_cast<std::uint16_t>(value);
    term.carry_key = static_cast<std::int16_t>(term.fraction ^ 0x8000);
    return term;
}

// Sixteen 16-bit lanes (GCC and clang vector extensions: SSE2, AVX2 or
// WebAssembly SIMD, whichever the clone or target has).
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

inline bool in_span(Span span, int c) { return c >= span.begin && c < span.end; }

// The first column after c where an axis' row whole part changes (or 320).
inline int next_change(Span nu, Span nv, int c) {
    int next = SCREEN_WIDTH;
    for (const int edge : {nu.begin, nu.end, nv.begin, nv.end})
        if (edge > c && edge < next) next = edge;
    return next;
}

// 0, 1, ..., 319.
constexpr auto COLUMN_INDEX = [] {
    std::array<std::int16_t, SCREEN_WIDTH> index{};
    for (int c = 0; c < SCREEN_WIDTH; ++c) index[c] = static_cast<std::int16_t>(c);
    return index;
}();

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
    return min_lanes(load<Lanes>(cu.fraction + c0) + ru.fraction,
                     load<Lanes>(cv.fraction + c0) + rv.fraction);
}

// One row, a block of 16 columns at a time: the source offsets go to `sink`.
template <typename Sink>
LANES_INLINE void row_blocks(const Columns& cu, const Columns& cv, const RowTerm& ru_term, const RowTerm& rv_term,
                             Span nu, Span nv, const Sink& sink) {
    const RowLanes ru(ru_term, nu), rv(rv_term, nv);
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += LANES) {
        const Lanes sx = axis_wholes<SCREEN_WIDTH>(cu, ru, row_wholes(ru, nu, c0), c0);
        const Lanes sy = axis_wholes<SCREEN_HEIGHT>(cv, rv, row_wholes(rv, nv, c0), c0);
        sink(c0, sy * static_cast<std::uint16_t>(SCREEN_WIDTH) + sx);
    }
}

struct OffsetSink {
    std::uint16_t* offset;
    LANES_INLINE void operator()(int c0, const Lanes& o) const { std::memcpy(offset + c0, &o, sizeof o); }
};

// A row's source offsets, for gather_row.
void row_offsets(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv, Span nu, Span nv,
                 std::uint16_t* __restrict offset) {
    row_blocks(cu, cv, ru, rv, nu, nv, OffsetSink{offset});
}

// The scalar rows (machines with no vector unit): a pixel's two sums as
// 32-bit words, whole << 16 | fraction, of a column term and the row term
// (plus one source pixel inside a negative span): each is under twice its
// tile, so a table wraps it, and the source byte is read at once.
// x modulo 320 for x up to 640, and (y modulo 200) * 320 for y up to 400.
constexpr auto COLUMN_WRAP = [] {
    std::array<std::uint16_t, 2 * SCREEN_WIDTH + 1> wrap{};
    for (int x = 0; x <= 2 * SCREEN_WIDTH; ++x) wrap[x] = static_cast<std::uint16_t>(x % SCREEN_WIDTH);
    return wrap;
}();
constexpr auto ROW_START = [] {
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

// The columns [begin, end) of a row whose terms there are u and v. On a 386
// two pixels a step, twelve instructions each (its registers hold the loop,
// the two sums and the addresses; the row terms stay in memory).
inline void scalar_run(const ScalarFrame& frame, int begin, int end, std::uint32_t u, std::uint32_t v,
                       std::uint8_t* out) {
    const auto pixel = [&](int c) {
        out[c] = frame.row_address[(frame.uv[c][1] + v) >> 16][COLUMN_WRAP[(frame.uv[c][0] + u) >> 16]];
    };
#ifdef RINGZOOM_I386_LOOPS
    if ((end - begin) & 1) pixel(begin++);
    if (begin >= end) return;
    int i = begin - end;  // from -count up to 0, the arrays addressed from the run's end
#define RINGZOOM_ROTOZOOM_PIXEL(K)                      \
    "movl " #K "*8(%[uv],%[i],8), %%eax\n\t"          \
    "addl %[u], %%eax\n\t"                             \
    "shrl $16, %%eax\n\t"                              \
    "movzwl %c[wrap](,%%eax,2), %%eax\n\t"             \
    "movl " #K "*8+4(%[uv],%[i],8), %%edx\n\t"        \
    "addl %[v], %%edx\n\t"                             \
    "shrl $16, %%edx\n\t"                              \
    "movl (%[rows],%%edx,4), %%edx\n\t"                \
    "movb (%%edx,%%eax), %%al\n\t"                     \
    "movb %%al, " #K "(%[out],%[i])\n\t"
    asm volatile("1:\n\t" RINGZOOM_ROTOZOOM_PIXEL(0) RINGZOOM_ROTOZOOM_PIXEL(1)
                 "addl $2, %[i]\n\t"
                 "jnz 1b"
                 : [i] "+r"(i)
                 : [uv] "r"(frame.uv + end), [out] "r"(out + end), [rows] "r"(frame.row_address), [u] "m"(u),
                   [v] "m"(v), [wrap] "i"(COLUMN_WRAP.data())
                 : "eax", "edx", "memory", "cc");
#undef RINGZOOM_ROTOZOOM_PIXEL
#else
    for (int c = begin; c < end; ++c) pixel(c);
#endif
}

// One row, cut into the runs where each axis' row term is the same.
void rotozoom_row_scalar(const ScalarFrame& frame, std::uint32_t ru, std::uint32_t rv, Span nu, Span nv,
                         std::uint8_t* out) {
    int c = 0;
    while (c < SCREEN_WIDTH) {
        const int run_end = next_change(nu, nv, c);
        scalar_run(frame, c, run_end, ru + (in_span(nu, c) ? ONE : 0), rv + (in_span(nv, c) ? ONE : 0), out);
        c = run_end;
    }
}

#ifdef RINGZOOM_X86_KERNELS
// With AVX2 and AVX-512 a row's offsets are stored, then gathered from
// memory: taken from the vector registers instead, each block's offsets
// cost a chain of moves and extracts that was slower than the store and the
// loads (with AVX-512 a third slower, with AVX2 a little).
__attribute__((target("avx2,bmi"))) void rotozoom_row_avx2(const std::uint8_t* src, const Columns& cu, const Columns& cv,
                                                       const RowTerm& ru, const RowTerm& rv, Span nu, Span nv,
                                                       std::uint8_t* out) {
    alignas(32) std::uint16_t offset[SCREEN_WIDTH];
    row_blocks(cu, cv, ru, rv, nu, nv, OffsetSink{offset});
    gather_row_bmi(src, offset, out);
}

// With AVX-512 (BW), 32 columns a vector, the carries and the columns inside
// a negative span as lane masks: a block takes about half the vector
// instructions of two AVX2 blocks, and its offsets go to the gather as
// before, sixteen at a time.
struct Axis512 {
    __m512i whole[2], step, carry_key, begin, end;
    __attribute__((target("avx512f,avx512bw"))) Axis512(const RowTerm& row, Span span)
        : whole{_mm512_set1_epi16(static_cast<std::int16_t>(row.whole[0])),
                _mm512_set1_epi16(static_cast<std::int16_t>(row.whole[1]))},
          step(_mm512_sub_epi16(whole[1], whole[0])),
          carry_key(_mm512_set1_epi16(row.carry_key)),
          begin(_mm512_set1_epi16(static_cast<std::int16_t>(span.begin))),
          end(_mm512_set1_epi16(static_cast<std::int16_t>(span.end))) {}
};

// The wrapped source positions on one axis for the 32 columns from c0.
template <int PERIOD>
LANES_INLINE __attribute__((target("avx512f,avx512bw"))) __m512i axis_wholes_avx512(const Columns& t,
                                                                                  const Axis512& row, Span span,
                                                                                  int c0) {
    constexpr int WIDTH = 32;
    __m512i sum;
    if (c0 >= span.begin && c0 + WIDTH <= span.end) {
        sum = _mm512_add_epi16(_mm512_loadu_si512(t.whole + c0), row.whole[1]);
    } else {
        sum = _mm512_add_epi16(_mm512_loadu_si512(t.whole + c0), row.whole[0]);
        if (c0 + WIDTH > span.begin && c0 < span.end) {  // across the span's edge
            const __m512i column = _mm512_loadu_si512(COLUMN_INDEX.data() + c0);
            const __mmask32 inside =
                _mm512_mask_cmplt_epi16_mask(_mm512_cmpge_epi16_mask(column, row.begin), column, row.end);
            sum = _mm512_mask_add_epi16(sum, inside, sum, row.step);
        }
    }
    const __mmask32 carry = _mm512_cmpgt_epi16_mask(row.carry_key, _mm512_loadu_si512(t.carry_key + c0));
    sum = _mm512_mask_add_epi16(sum, carry, sum, _mm512_set1_epi16(1));  // < 2 * PERIOD
    return _mm512_min_epu16(sum, _mm512_sub_epi16(sum, _mm512_set1_epi16(PERIOD)));
}

__attribute__((target("avx512f,avx512bw,bmi"))) void rotozoom_row_avx512(const std::uint8_t* src,
                                                                        const Columns& cu, const Columns& cv,
                                                                        const RowTerm& ru_term,
                                                                        const RowTerm& rv_term, Span nu, Span nv,
                                                                        std::uint8_t* out) {
    const Axis512 ru(ru_term, nu), rv(rv_term, nv);
    alignas(64) std::uint16_t offset[SCREEN_WIDTH];
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += 32) {
        const __m512i sx = axis_wholes_avx512<SCREEN_WIDTH>(cu, ru, nu, c0);
        const __m512i sy = axis_wholes_avx512<SCREEN_HEIGHT>(cv, rv, nv, c0);
        const __m512i offsets = _mm512_add_epi16(_mm512_mullo_epi16(sy, _mm512_set1_epi16(SCREEN_WIDTH)), sx);
        _mm512_storeu_si512(offset + c0, offsets);
    }
    gather_row_bmi(src, offset, out);
}
#endif

#ifdef __wasm_simd128__
// The source addresses with WebAssembly SIMD, eight columns a vector
// (sixteen would not fit the sixteen registers an x86-64 browser gives
// them), for gather_addresses below. The row is
// cut once into the runs of columns where each axis' row whole part is the
// same (before, inside and after each negative span): a block inside a run
// adds that whole part as it is; only a block across a run's end picks it
// lane by lane.
using Lanes8 = v128_t;

struct WasmAxis {
    Lanes8 whole[2], carry_key, begin, end;
    WasmAxis(const RowTerm& row, Span span)
        : whole{wasm_i16x8_splat(static_cast<std::int16_t>(row.whole[0])),
                wasm_i16x8_splat(static_cast<std::int16_t>(row.whole[1]))},
          carry_key(wasm_i16x8_splat(row.carry_key)),
          begin(wasm_i16x8_splat(static_cast<std::int16_t>(span.begin))),
          end(wasm_i16x8_splat(static_cast<std::int16_t>(span.end))) {}
    // The row's whole part for each column of the block from c0.
    Lanes8 mixed_wholes(int c0) const {
        const Lanes8 column = wasm_v128_load(COLUMN_INDEX.data() + c0);
        const Lanes8 inside = wasm_v128_and(wasm_i16x8_ge(column, begin), wasm_i16x8_lt(column, end));
        return wasm_v128_bitselect(whole[1], whole[0], inside);
    }
};

// The wrapped source positions on one axis for the block from c0.
template <int PERIOD>
[[gnu::always_inline]] inline Lanes8 wasm_axis(const Columns& t, const WasmAxis& row, Lanes8 wholes, int c0) {
    const Lanes8 carry = wasm_i16x8_gt(row.carry_key, wasm_v128_load(t.carry_key + c0));  // -1 where it carries
    const Lanes8 sum = wasm_i16x8_sub(wasm_i16x8_add(wasm_v128_load(t.whole + c0), wholes), carry);
    return wasm_u16x8_min(sum, wasm_i16x8_sub(sum, wasm_i16x8_splat(PERIOD)));
}

// The block's source addresses (the source frame's address plus the
// offset), as 32-bit words: the gather then needs no arithmetic.
[[gnu::always_inline]] inline void wasm_block(const Columns& cu, const Columns& cv, const WasmAxis& ru,
                                              const WasmAxis& rv, Lanes8 wu, Lanes8 wv, int c0, v128_t base,
                                              std::uint32_t* address) {
    const Lanes8 sx = wasm_axis<SCREEN_WIDTH>(cu, ru, wu, c0);
    const Lanes8 sy = wasm_axis<SCREEN_HEIGHT>(cv, rv, wv, c0);
    const Lanes8 offset = wasm_i16x8_add(wasm_i16x8_mul(sy, wasm_i16x8_splat(SCREEN_WIDTH)), sx);
    wasm_v128_store(address + c0, wasm_i32x4_add(wasm_u32x4_extend_low_u16x8(offset), base));
    wasm_v128_store(address + c0 + 4, wasm_i32x4_add(wasm_u32x4_extend_high_u16x8(offset), base));
}

[[gnu::noinline]] void row_addresses_wasm(const std::uint8_t* src, const Columns& cu, const Columns& cv,
                                          const RowTerm& ru_term, const RowTerm& rv_term, Span nu, Span nv,
                                          std::uint32_t* __restrict address) {
    constexpr int WIDTH = 8;
    const WasmAxis ru(ru_term, nu), rv(rv_term, nv);
    const v128_t base = wasm_i32x4_splat(static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(src)));
    int c0 = 0;
    while (c0 < SCREEN_WIDTH) {
        const int run_end = next_change(nu, nv, c0);
        const Lanes8 wu = ru.whole[in_span(nu, c0)], wv = rv.whole[in_span(nv, c0)];
        for (; c0 + WIDTH <= run_end; c0 += WIDTH) wasm_block(cu, cv, ru, rv, wu, wv, c0, base, address);
        if (c0 < run_end) {  // the block across the run's end
            wasm_block(cu, cv, ru, rv, ru.mixed_wholes(c0), rv.mixed_wholes(c0), c0, base, address);
            c0 += WIDTH;
        }
    }
}
#endif

#ifdef RINGZOOM_NEON_KERNELS
// The source offsets with NEON, eight columns a vector, cut into runs as the
// WebAssembly kernel's addresses are (a block inside a run adds its row
// whole part as it is; only a block across a run's end picks it lane by
// lane). Offsets, not addresses: a pointer has 64 bits here, and the gather
// (gather_row.cpp) adds each to the source itself.
struct NeonAxis {
    uint16x8_t whole[2];
    int16x8_t carry_key, begin, end;
    NeonAxis(const RowTerm& row, Span span)
        : whole{vdupq_n_u16(row.whole[0]), vdupq_n_u16(row.whole[1])},
          carry_key(vdupq_n_s16(row.carry_key)),
          begin(vdupq_n_s16(static_cast<std::int16_t>(span.begin))),
          end(vdupq_n_s16(static_cast<std::int16_t>(span.end))) {}
    // The row's whole part for each column of the block from c0.
    uint16x8_t mixed_wholes(int c0) const {
        const int16x8_t column = vld1q_s16(COLUMN_INDEX.data() + c0);
        return vbslq_u16(vandq_u16(vcgeq_s16(column, begin), vcltq_s16(column, end)), whole[1], whole[0]);
    }
};

// The wrapped source positions on one axis for the block from c0.
template <int PERIOD>
[[gnu::always_inline]] inline uint16x8_t neon_axis(const Columns& t, const NeonAxis& row, uint16x8_t wholes,
                                                   int c0) {
    const uint16x8_t carry = vcgtq_s16(row.carry_key, vld1q_s16(t.carry_key + c0));  // all ones where it carries
    const uint16x8_t sum = vsubq_u16(vaddq_u16(vld1q_u16(t.whole + c0), wholes), carry);  // < 2 * PERIOD
    return vminq_u16(sum, vsubq_u16(sum, vdupq_n_u16(PERIOD)));
}

// The block's offsets, row * 320 + column: an integer multiply-add, exact
// (offsets stay below 64000).
[[gnu::always_inline]] inline void neon_block(const Columns& cu, const Columns& cv, const NeonAxis& ru,
                                              const NeonAxis& rv, uint16x8_t wu, uint16x8_t wv, int c0,
                                              std::uint16_t* offset) {
    const uint16x8_t sx = neon_axis<SCREEN_WIDTH>(cu, ru, wu, c0);
    const uint16x8_t sy = neon_axis<SCREEN_HEIGHT>(cv, rv, wv, c0);
    vst1q_u16(offset + c0, vmlaq_n_u16(sx, sy, SCREEN_WIDTH));
}

void row_offsets_neon(const Columns& cu, const Columns& cv, const RowTerm& ru_term, const RowTerm& rv_term, Span nu,
                      Span nv, std::uint16_t* __restrict offset) {
    constexpr int WIDTH = 8;
    const NeonAxis ru(ru_term, nu), rv(rv_term, nv);
    int c0 = 0;
    while (c0 < SCREEN_WIDTH) {
        const int run_end = next_change(nu, nv, c0);
        const uint16x8_t wu = ru.whole[in_span(nu, c0)], wv = rv.whole[in_span(nv, c0)];
        for (; c0 + WIDTH <= run_end; c0 += WIDTH) neon_block(cu, cv, ru, rv, wu, wv, c0, offset);
        if (c0 < run_end) {  // the block across the run's end
            neon_block(cu, cv, ru, rv, ru.mixed_wholes(c0), rv.mixed_wholes(c0), c0, offset);
            c0 += WIDTH;
        }
    }
}
#endif

#ifdef __wasm_simd128__
// A row's bytes from their addresses: a load of the address and a load of
// the byte each, eight bytes put together for one store (the store of each
// byte on its own made the memory operations the limit).
[[gnu::noinline]] void gather_addresses(const std::uint32_t* __restrict address, std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 8, address += 8) {
        std::uint64_t bytes = 0;
#pragma unroll
        for (int k = 0; k < 8; ++k)
            bytes |= std::uint64_t{*reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address[k]))}
                     << (8 * k);
        std::memcpy(out + c, &bytes, sizeof bytes);
    }
}
#endif

// One row of the frame.
void rotozoom_row(RowKernel kernel, const std::uint8_t* src, const Columns& cu, const Columns& cv, const RowTerm& ru,
                  const RowTerm& rv, Span nu, Span nv, std::uint8_t* out) {
#ifdef RINGZOOM_X86_KERNELS
    if (kernel == RowKernel::avx512) {
        rotozoom_row_avx512(src, cu, cv, ru, rv, nu, nv, out);
        return;
    }
    if (kernel == RowKernel::avx2) {
        rotozoom_row_avx2(src, cu, cv, ru, rv, nu, nv, out);
        return;
    }
#endif
#ifdef RINGZOOM_NEON_KERNELS
    if (kernel == RowKernel::neon) {
        alignas(16) std::uint16_t offset[SCREEN_WIDTH];
        row_offsets_neon(cu, cv, ru, rv, nu, nv, offset);
        gather_row(kernel, src, offset, out);
        return;
    }
#endif
#ifdef __wasm_simd128__
    if (kernel == RowKernel::simd128) {
        alignas(16) std::uint32_t address[SCREEN_WIDTH];
        row_addresses_wasm(src, cu, cv, ru, rv, nu, nv, address);
        gather_addresses(address, out);
        return;
    }
#endif
    alignas(32) std::uint16_t offset[SCREEN_WIDTH];
    row_offsets(cu, cv, ru, rv, nu, nv, offset);
    gather_row(kernel, src, offset, out);
}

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
        static_assert(NEAR_KEY < 64);
        const unsigned low = static_cast<std::uint16_t>(-row_fraction), shift = low & 63;
        const std::uint64_t first = bits_[low >> 6], second = bits_[((low >> 6) + 1) % WORDS];
        const std::uint64_t window = (first >> shift) | (shift == 0 ? 0 : second << (64 - shift));
        return (window & ((std::uint64_t{2} << NEAR_KEY) - 1)) != 0;
    }

private:
    static constexpr unsigned WORDS = ONE / 64;
    std::uint64_t bits_[WORDS];
};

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

// The row's pixels whose smaller fraction sum is at most NEAR_KEY.
void find_near_columns(const Columns& cu, const Columns& cv, const RowTerm& ru_term, const RowTerm& rv_term,
                       NearPixels& near) {
    const RowLanes ru(ru_term, Span{0, 0}), rv(rv_term, Span{0, 0});
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += LANES) {
        const Lanes keys = fraction_keys(cu, cv, ru, rv, c0);
        const Quads flags = (Quads)(keys <= splat(NEAR_KEY));
        if ((flags[0] | flags[1] | flags[2] | flags[3]) == 0) continue;
        for (int i = 0; i < LANES; ++i)
            if (keys[i] <= NEAR_KEY) near.add(c0 + i);
    }
}

// The same a column at a time (the scalar kernel).
void find_near_columns_scalar(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv,
                              NearPixels& near) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        const auto key_u = static_cast<std::uint16_t>(cu.fraction[c] + ru.fraction);
        const auto key_v = static_cast<std::uint16_t>(cv.fraction[c] + rv.fraction);
        if (key_u <= NEAR_KEY || key_v <= NEAR_KEY) near.add(c);
    }
}

#ifdef RINGZOOM_X86_KERNELS
// The same with AVX2, the lanes from a byte mask (two bits a lane).
__attribute__((target("avx2"))) void find_near_columns_avx2(const Columns& cu, const Columns& cv,
                                                            const RowTerm& ru, const RowTerm& rv,
                                                            NearPixels& near) {
    const __m256i fu = _mm256_set1_epi16(static_cast<std::int16_t>(ru.fraction));
    const __m256i fv = _mm256_set1_epi16(static_cast<std::int16_t>(rv.fraction));
    const __m256i near_key = _mm256_set1_epi16(NEAR_KEY);
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += 16) {
        const __m256i keys = _mm256_min_epu16(
            _mm256_add_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(cu.fraction + c0)), fu),
            _mm256_add_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(cv.fraction + c0)), fv));
        const __m256i lanes = _mm256_cmpeq_epi16(_mm256_min_epu16(keys, near_key), keys);  // keys <= NEAR_KEY
        for (auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes)) & 0x55555555u; bits != 0;
             bits &= bits - 1)
            near.add(c0 + __builtin_ctz(bits) / 2);
    }
}

// And with AVX-512BW, 32 columns a vector, the lanes from a mask register.
__attribute__((target("avx512f,avx512bw"))) void find_near_columns_avx512(const Columns& cu, const Columns& cv,
                                                                        const RowTerm& ru, const RowTerm& rv,
                                                                        NearPixels& near) {
    const __m512i fu = _mm512_set1_epi16(static_cast<std::int16_t>(ru.fraction));
    const __m512i fv = _mm512_set1_epi16(static_cast<std::int16_t>(rv.fraction));
    const __m512i near_key = _mm512_set1_epi16(NEAR_KEY);
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += 32) {
        const __m512i keys = _mm512_min_epu16(_mm512_add_epi16(_mm512_loadu_si512(cu.fraction + c0), fu),
                                              _mm512_add_epi16(_mm512_loadu_si512(cv.fraction + c0), fv));
        for (auto bits = static_cast<std::uint32_t>(_mm512_cmple_epu16_mask(keys, near_key)); bits != 0;
             bits &= bits - 1)
            near.add(c0 + __builtin_ctz(bits));
    }
}
#endif

#ifdef __wasm_simd128__
// The same with WebAssembly SIMD, eight columns a vector, the lanes from a
// bit mask.
[[gnu::noinline]] void find_near_columns_wasm(const Columns& cu, const Columns& cv, const RowTerm& ru,
                                              const RowTerm& rv, NearPixels& near) {
    const v128_t fu = wasm_i16x8_splat(static_cast<std::int16_t>(ru.fraction));
    const v128_t fv = wasm_i16x8_splat(static_cast<std::int16_t>(rv.fraction));
    const v128_t near_key = wasm_i16x8_splat(NEAR_KEY);
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += 8) {
        const v128_t keys = wasm_u16x8_min(wasm_i16x8_add(wasm_v128_load(cu.fraction + c0), fu),
                                           wasm_i16x8_add(wasm_v128_load(cv.fraction + c0), fv));
        for (std::uint32_t bits = wasm_i16x8_bitmask(wasm_u16x8_le(keys, near_key)); bits != 0; bits &= bits - 1)
            near.add(c0 + __builtin_ctz(bits));
    }
}
#endif

#ifdef RINGZOOM_NEON_KERNELS
// The same with NEON, eight columns a vector: a block with no lane at most
// NEAR_KEY (its largest comparison result, taken across the vector, 0) is
// passed at once.
void find_near_columns_neon(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv,
                            NearPixels& near) {
    const uint16x8_t fu = vdupq_n_u16(ru.fraction), fv = vdupq_n_u16(rv.fraction);
    const uint16x8_t near_key = vdupq_n_u16(NEAR_KEY);
    for (int c0 = 0; c0 < SCREEN_WIDTH; c0 += 8) {
        const uint16x8_t keys = vminq_u16(vaddq_u16(vld1q_u16(cu.fraction + c0), fu),
                                          vaddq_u16(vld1q_u16(cv.fraction + c0), fv));
        if (vmaxvq_u16(vcleq_u16(keys, near_key)) == 0) continue;
        std::uint16_t lanes[8];
        vst1q_u16(lanes, keys);
        for (int i = 0; i < 8; ++i)
            if (lanes[i] <= NEAR_KEY) near.add(c0 + i);
    }
}
#endif

void find_near([[maybe_unused]] RowKernel kernel, const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv,
               NearPixels& near) {
#ifdef RINGZOOM_X86_KERNELS
    if (kernel == RowKernel::avx512) return find_near_columns_avx512(cu, cv, ru, rv, near);
    if (kernel == RowKernel::avx2) return find_near_columns_avx2(cu, cv, ru, rv, near);
#endif
#ifdef __wasm_simd128__
    if (kernel == RowKernel::simd128) return find_near_columns_wasm(cu, cv, ru, rv, near);
#endif
#ifdef RINGZOOM_NEON_KERNELS
    if (kernel == RowKernel::neon) return find_near_columns_neon(cu, cv, ru, rv, near);
#endif
    if (kernel == RowKernel::scalar) return find_near_columns_scalar(cu, cv, ru, rv, near);
    find_near_columns(cu, cv, ru, rv, near);
}

// The source offsets of the near pixels, with the reference's float u and v
// (|u|, |v| < 1000 here); a loop the compiler vectorises.
RINGZOOM_LOOP_BODY void near_offsets_body(Rotation f, const std::int32_t* __restrict x, const std::int32_t* __restrict y, int count,
                  std::int32_t* __restrict offset) {
    for (int i = 0; i < count; ++i) {
        const double px = x[i], py = y[i];
        const float u = static_cast<float>(f.zoom * (px * f.ca - py * f.sa));
        const float v = static_cast<float>(f.zoom * (px * f.sa + py * f.ca));
        offset[i] = fast_source_offset(u, v);
    }
}

RINGZOOM_AVX2 void near_offsets_avx2(Rotation f, const std::int32_t* __restrict x, const std::int32_t* __restrict y,
                                     int count, std::int32_t* __restrict offset) {
    near_offsets_body(f, x, y, count, offset);
}
void near_offsets_baseline(Rotation f, const std::int32_t* __restrict x, const std::int32_t* __restrict y, int count,
                           std::int32_t* __restrict offset) {
    near_offsets_body(f, x, y, count, offset);
}

// The near pixels found so far again.
void redo_near(RowKernel kernel, const Rotation& f, const std::uint8_t* src, NearPixels& near, std::uint8_t* dst) {
    alignas(32) std::int32_t offset[NearPixels::CAPACITY];
    if (avx2_loops(kernel)) near_offsets_avx2(f, near.x, near.y, near.count, offset);
    else near_offsets_baseline(f, near.x, near.y, near.count, offset);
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

    // u = x * a - y * b and v = x * b + y * a, in units.
    const double a = f.zoom * f.ca * ONE, b = f.zoom * f.sa * ONE;
    const RowKernel kernel = row_kernel();  // the frame's kernels, chosen once
    Columns cu, cv;
    fill_columns(kernel, cu, a, SCREEN_WIDTH);
    fill_columns(kernel, cv, b, SCREEN_HEIGHT);
    // The u row value is -y * b = (r - 100) * -b, the v row value y * a.
    const RowTerms rows_u = row_terms(kernel, a, -b, 160, SCREEN_WIDTH),
                   rows_v = row_terms(kernel, b, a, 100, SCREEN_HEIGHT);
    const FractionSet fractions_u(cu), fractions_v(cv);
    std::optional<ScalarFrame> scalar;
    if (kernel == RowKernel::scalar) scalar.emplace(src.data(), cu, cv);
    NearPixels near;
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        const RowTerm ru = row_term<SCREEN_WIDTH>(rows_u.reduced[r]), rv = row_term<SCREEN_HEIGHT>(rows_v.reduced[r]);
        const Span nu{rows_u.begin[r], rows_u.end[r]}, nv{rows_v.begin[r], rows_v.end[r]};
        std::uint8_t* out = &dst[r * SCREEN_WIDTH];
        if (scalar) {
            rotozoom_row_scalar(*scalar, static_cast<std::uint32_t>(rows_u.reduced[r]),
                                static_cast<std::uint32_t>(rows_v.reduced[r]), nu, nv, out);
        } else {
            rotozoom_row(kernel, src.data(), cu, cv, ru, rv, nu, nv, out);
        }
        if (!fractions_u.any_near(ru.fraction) && !fractions_v.any_near(rv.fraction)) continue;
        near.row = r;
        find_near(kernel, cu, cv, ru, rv, near);
        if (near.count > NearPixels::CAPACITY - SCREEN_WIDTH) redo_near(kernel, f, src.data(), near, dst.data());
    }
    redo_near(kernel, f, src.data(), near, dst.data());  // after the rows: they are written whole first
    return true;
}

}  // namespace ringzoom
