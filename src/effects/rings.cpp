// The production ring field. The sine of the first family and the cosine of
// the second depend only on the integer squared distance dx*dx + dy*dy, so
// they are computed once, by the same formula as the reference, into tables
// indexed by (dy, dx); a row of the frame then reads one table row of each
// family in order, and only the product and the mapping to an index remain
// per pixel. The tables cover the motion path with room to spare; any other
// input takes the reference formula, so every input stays exact.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects/rings.hpp"
#include "effects/vector_clones.hpp"
#include "effects/trig.hpp"

namespace ringzoom {

namespace {

// One family's table: value(dx, dy) for |dx| <= max_dx (mirrored, so a row
// reads forward) and 0 <= |dy| <= max_dy.
class DistanceTable {
public:
    DistanceTable(int max_dx, int max_dy, bool of_sine) : max_dx_(max_dx), max_dy_(max_dy), stride_(2 * max_dx + 1) {
        values_.resize(static_cast<std::size_t>(stride_) * (max_dy + 1));
        for (int dy = 0; dy <= max_dy; ++dy) {
            double* row = &values_[static_cast<std::size_t>(dy) * stride_ + max_dx];
            for (int dx = 0; dx <= max_dx; ++dx) {
                const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                // The sine is kept as 64 * s: exact (a power of two, and s is
                // never subnormal), and the product 64 * s * q starts with it.
                const double value = of_sine ? 64.0 * sine(PI * d / 180.0) : cosine(PI * d / 180.0);
                row[dx] = value;
                row[-dx] = value;
            }
        }
    }
    bool covers(int dx_low, int dx_high, int dy_low, int dy_high) const {
        return dx_low >= -max_dx_ && dx_high <= max_dx_ && dy_low >= -max_dy_ && dy_high <= max_dy_;
    }
    // The row for `dy`, positioned so that [dx] is the entry for dx.
    const double* row(int dy) const {
        return &values_[static_cast<std::size_t>(std::abs(dy)) * stride_ + max_dx_];
    }

private:
    int max_dx_, max_dy_, stride_;
    std::vector<double> values_;
};

// The motion path keeps dx1 in -19..340, dy1 in -19..220 (first family) and
// dx2 in -220..219, dy2 in -145..144 (second family).
const DistanceTable& sine_table() {
    static const DistanceTable table(360, 240, true);
    return table;
}
const DistanceTable& cosine_table() {
    static const DistanceTable table(240, 160, false);
    return table;
}

// One row of pixels from one table row of each family, both read forward.
RINGZOOM_VECTOR_CLONES
void ring_row(std::uint8_t* __restrict out, const double* __restrict s64_row, const double* __restrict q_row) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        const double product = s64_row[c] * q_row[c];  // (64 * s) * q
        const double v = (product + 128.0) + product;
        out[c] = static_cast<std::uint8_t>(static_cast<int>(v));
    }
}

}  // namespace

void prepare_ring_tables() {
    sine_table();
    cosine_table();
}

void render_rings(Frame& out, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    // Column c has k = c - 160: dx1 = x1 + 160 - c, dx2 = (x2 - x1) - 160 + c;
    // row r has j = r - 100: dy1 = y1 + 100 - r, dy2 = (y2 - y1) - 100 + r.
    const int dx1_at_0 = x1 + 160, dx2_at_0 = (x2 - x1) - 160;
    const int dy1_at_0 = y1 + 100, dy2_at_0 = (y2 - y1) - 100;
    const DistanceTable& sines = sine_table();
    const DistanceTable& cosines = cosine_table();
    if (!sines.covers(dx1_at_0 - (SCREEN_WIDTH - 1), dx1_at_0, dy1_at_0 - (SCREEN_HEIGHT - 1), dy1_at_0) ||
        !cosines.covers(dx2_at_0, dx2_at_0 + SCREEN_WIDTH - 1, dy2_at_0, dy2_at_0 + SCREEN_HEIGHT - 1)) {
        render_rings_reference(out, x1, y1, x2, y2);
        return;
    }
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        // The sine table is symmetric in dx, so dx1 = dx1_at_0 - c reads as
        // -dx1_at_0 + c: forward, like the cosine row.
        const double* s_row = sines.row(dy1_at_0 - r) - dx1_at_0;
        const double* q_row = cosines.row(dy2_at_0 + r) + dx2_at_0;
        ring_row(&out[r * SCREEN_WIDTH], s_row, q_row);
    }
}

}  // namespace ringzoom
