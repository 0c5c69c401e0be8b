// The rotozoomer of the scalar set (scalar.hpp), with the plain run loop.
#include "effects/rotozoom/scalar.hpp"

#include "effects/rotozoom/baseline.hpp"

namespace ringzoom {

void find_near_scalar(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv, NearPixels& near) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        // The int sum is cut to 16 bits: 65530 + 8 = 65538 becomes 2, so a sum just past a whole
        // source pixel gives a small key.
        const auto key_u = static_cast<std::uint16_t>(cu.fraction[c] + ru.fraction);
        const auto key_v = static_cast<std::uint16_t>(cv.fraction[c] + rv.fraction);
        // One axis is enough, and a column near on both is still added once.
        if (key_u <= NEAR_KEY || key_v <= NEAR_KEY) near.add(c);
    }
}

namespace {

// u and v must hold for the whole run, so scalar_rows ends a run where either changes.
void plain_run(const ScalarFrame& frame, int begin, int end, std::uint32_t u, std::uint32_t v, std::uint8_t* out) {
    for (int c = begin; c < end; ++c) scalar_pixel(frame, c, u, v, out);
}

}  // namespace

const RotozoomKernels ROTOZOOM_KERNELS_SCALAR{fill_columns_baseline, row_terms_baseline, scalar_rows<plain_run>,
                                              find_near_scalar,
                                              near_offsets_baseline, gather_row_plain};

}  // namespace ringzoom
