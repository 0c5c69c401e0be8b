// The ring field of the scalar set: integer tables, one 32-bit product a
// pixel (ring_kernels.hpp has the argument).
#include "effects/rings.hpp"
#include "effects/rings/fixed_point.hpp"
#include "effects/trig.hpp"

namespace ringzoom {

namespace {

// With 30 fraction bits the extreme values still fit a signed 32-bit integer: 1.0 becomes
// 1073741824, while 31 bits would overflow there.
constexpr int FIXED_ONE_BITS = 30;
constexpr double FIXED_MAGIC = 0x1.8p52;  // (t + it) - it rounds t to an integer, |t| < 2^51

std::int32_t fixed_of(double value) {  // nearest(value 2^30), for |value| <= 1
    const double scaled = value * (1 << FIXED_ONE_BITS);
    return static_cast<std::int32_t>((scaled + FIXED_MAGIC) - FIXED_MAGIC);
}
std::int32_t fixed_sine_value(double d) { return fixed_of(sine(PI * d / 180.0)); }
std::int32_t fixed_cosine_value(double d) { return fixed_of(cosine(PI * d / 180.0)); }

// Built on the first call and kept for the rest of the run, so later frames only read it.
const DistanceTable<std::int32_t>& fixed_sine_table() {
    static const DistanceTable<std::int32_t> table(SINE_DX, SINE_DY, fixed_sine_value);
    return table;
}
const DistanceTable<std::int32_t>& fixed_cosine_table() {
    static const DistanceTable<std::int32_t> table(COSINE_DX, COSINE_DY, fixed_cosine_value);
    return table;
}

// One pixel; a pixel too near an integer sets `near` (a branch seldom taken).
inline void ring_pixel_scalar(std::uint8_t* out, const std::int32_t* s_row, const std::int32_t* q_row, int c,
                              bool& near) {
    const std::uint32_t biased = biased_high(s_row[c], q_row[c]);
    // The shift leaves 11 bits and the cast keeps the low 8, so the pixel is bits 21 to 28 and
    // anything above wraps away modulo 256.
    out[c] = static_cast<std::uint8_t>(biased >> 21);
    if (__builtin_expect(near_integer(biased), 0)) near = true;
}

// Repeats the row's own test to find the flagged pixels, so it needs the same two row pointers
// that drew them.
void redo_untrusted_scalar(std::uint8_t* out, const std::int32_t* s_row, const std::int32_t* q_row, RowStart at) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        if (!near_integer(biased_high(s_row[c], q_row[c]))) continue;
        // Squared in 64 bits, since a distance above 46340 would overflow a 32-bit square.
        const std::int64_t dx1 = at.dx1_at_0 - c, dx2 = at.dx2_at_0 + c;
        out[c] = ring_pixel(dx1 * dx1 + std::int64_t{at.dy1} * at.dy1, dx2 * dx2 + std::int64_t{at.dy2} * at.dy2);
    }
}

bool render(Frame& out, RowStart at) { return render_fixed_rows(out, at, ring_row_scalar); }

}  // namespace

// Steps by two, so SCREEN_WIDTH must be even. Flagged pixels are written too, and the caller
// overwrites them.
bool ring_row_scalar(std::uint8_t* __restrict out, const std::int32_t* __restrict s_row,
                     const std::int32_t* __restrict q_row) {
    bool near = false;
    for (int c = 0; c < SCREEN_WIDTH; c += 2) {
        ring_pixel_scalar(out, s_row, q_row, c, near);
        ring_pixel_scalar(out, s_row, q_row, c + 1, near);
    }
    return near;
}

void prepare_fixed_tables() {
    fixed_sine_table();
    fixed_cosine_table();
}

bool render_fixed_rows(Frame& out, RowStart at, FixedRingRow row) {
    const DistanceTable<std::int32_t>& sines = fixed_sine_table();
    const DistanceTable<std::int32_t>& cosines = fixed_cosine_table();
    // Refuses before any pixel is written, so render_rings can draw the whole frame by the direct
    // formula.
    if (!tables_cover(sines, cosines, at)) return false;
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        // s_row[c] reads entry c - dx1_at_0, which is -dx1; the distance is the same for either
        // sign. With dx1_at_0 = 160, column 0 reads entry -160 and column 160 reads entry 0.
        const std::int32_t* s_row = sines.row(at.dy1 - r) - at.dx1_at_0;  // read forward, as the float rows
        const std::int32_t* q_row = cosines.row(at.dy2 + r) + at.dx2_at_0;
        std::uint8_t* pixels = &out[r * SCREEN_WIDTH];
        if (row(pixels, s_row, q_row))
            redo_untrusted_scalar(pixels, s_row, q_row, RowStart{at.dx1_at_0, at.dy1 - r, at.dx2_at_0, at.dy2 + r});
    }
    return true;
}

const RingKernels RING_KERNELS_SCALAR{prepare_fixed_tables, render};

}  // namespace ringzoom
