// The float tables' frame, which every set with a vector unit draws with its
// own row kernel (ring_kernels.hpp has the argument).
#include "effects/kernel_choice.hpp"

#ifndef RINGZOOM_NO_VECTOR_UNIT

#include "effects/rings.hpp"
#include "effects/rings/ring_kernels.hpp"
#include "effects/trig.hpp"

namespace ringzoom {

namespace {

// The sine is kept as 128 * s, so 128 + 128 * s * q takes one product and
// one sum.
float sine_value(double d) { return static_cast<float>(128.0 * sine(PI * d / 180.0)); }
float cosine_value(double d) { return static_cast<float>(cosine(PI * d / 180.0)); }

const DistanceTable<float>& sine_table() {
    static const DistanceTable<float> table(SINE_DX, SINE_DY, sine_value);
    return table;
}
const DistanceTable<float>& cosine_table() {
    static const DistanceTable<float> table(COSINE_DX, COSINE_DY, cosine_value);
    return table;
}

// The fraction field of w = float(S * Q) + 384, from the product.
inline std::uint32_t fraction_field(float product) {
    return (float_bits(product + 384.0f) - (W_BASE - 2)) & 0x7FFF;
}

// The pixel where 128 s q is too small to move w off 384 (the ring zero
// lines, where the factor that vanishes is set by the error of PI): v is
// (p + 128) + p with p = 64 s q, which is 128 when p >= 0 or p >= -2^-47 and
// 127 below that (128 + p rounds down from there). The float product has p's
// sign and is 2p within a few float ulps. Returns -1 where it is too close
// to tell.
inline int pixel_on_a_zero_line(float product) {
    if (!(product < 0.0f)) return 128;  // also -0: an underflow of a tiny p
    if (product < -0x1p-45f) return 127;
    if (product > -0x1p-48f) return 128;
    return -1;
}

// Settles each marked pixel that the row kernel did not trust: those 2 units
// below an integer from w, zero-line pixels by the sign of the product, the
// rest (about 4 a frame) with the direct formula.
void redo_untrusted(std::uint8_t* out, const float* s128_row, const float* q_row, RowStart at,
                    const Untrusted& untrusted) {
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        for (std::uint32_t lanes = untrusted.lanes[chunk]; lanes != 0; lanes &= lanes - 1) {
            const int c = chunk * CHUNK + __builtin_ctz(lanes);
            const float approximate = s128_row[c] * q_row[c];
            const std::uint32_t field = fraction_field(approximate);
            if (field > NEAR_FRACTION) continue;
            const float w = approximate + 384.0f;
            if (field == 0 && w >= 256.0f) {  // 2 units below an integer: w's own integer part
                out[c] = static_cast<std::uint8_t>(static_cast<int>(w) - 256);
                continue;
            }
            if (w == 384.0f) {
                if (const int pixel = pixel_on_a_zero_line(approximate); pixel >= 0) {
                    out[c] = static_cast<std::uint8_t>(pixel);
                    continue;
                }
            }
            const std::int64_t dx1 = at.dx1_at_0 - c, dx2 = at.dx2_at_0 + c;
            out[c] = ring_pixel(dx1 * dx1 + std::int64_t{at.dy1} * at.dy1, dx2 * dx2 + std::int64_t{at.dy2} * at.dy2);
        }
    }
}

}  // namespace

void prepare_float_tables() {
    sine_table();
    cosine_table();
}

bool render_float_rows(Frame& out, RowStart at, FloatRingRow row) {
    const DistanceTable<float>& sines = sine_table();
    const DistanceTable<float>& cosines = cosine_table();
    if (!tables_cover(sines, cosines, at)) return false;
    Untrusted untrusted;
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        // The sine table is symmetric in dx, so dx1 = dx1_at_0 - c reads as
        // -dx1_at_0 + c: forward, like the cosine row.
        const float* s_row = sines.row(at.dy1 - r) - at.dx1_at_0;
        const float* q_row = cosines.row(at.dy2 + r) + at.dx2_at_0;
        std::uint8_t* pixels = &out[r * SCREEN_WIDTH];
        if (row(pixels, s_row, q_row, untrusted))
            redo_untrusted(pixels, s_row, q_row, RowStart{at.dx1_at_0, at.dy1 - r, at.dx2_at_0, at.dy2 + r}, untrusted);
    }
    return true;
}

}  // namespace ringzoom

#endif
