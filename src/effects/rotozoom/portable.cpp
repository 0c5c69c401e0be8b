// The rotozoomer of the portable set: the vector-extension rows (lanes.hpp)
// as the baseline compiles them, and the plain gather.
#include "effects/kernel_choice.hpp"

#ifndef RINGZOOM_NO_VECTOR_UNIT

#include "effects/rotozoom/baseline.hpp"
#include "effects/rotozoom/lanes.hpp"

namespace ringzoom {

namespace {

// Four offsets a load.
void gather_row_portable(const std::uint8_t* __restrict src, const std::uint16_t* __restrict offset,
                         std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 4) {
        // The copy makes one 64-bit load of four 16-bit offsets without needing 8-byte alignment.
        // On a little-endian machine offsets 1, 2, 3, 4 load as 0x0004000300020001, so the lowest
        // 16 bits belong to column c.
        std::uint64_t four;
        std::memcpy(&four, offset + c, sizeof four);
        out[c] = src[four & 0xFFFF];
        out[c + 1] = src[(four >> 16) & 0xFFFF];
        out[c + 2] = src[(four >> 32) & 0xFFFF];
        // The shift by 48 leaves just 16 bits, so no mask is needed.
        out[c + 3] = src[four >> 48];
    }
}

void rows(const std::uint8_t* src, const Columns& cu, const Columns& cv, const RowTerms& rows_u,
          const RowTerms& rows_v, std::uint8_t* dst) {
    lanes_rows<gather_row_portable>(src, cu, cv, rows_u, rows_v, dst);
}

}  // namespace

// Near columns are added in rising order, and a block of 16 with none is passed over after one
// test.
void find_near_baseline(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv,
                        NearPixels& near) {
    lanes_find_near(cu, cv, ru, rv, near);
}

const RotozoomKernels ROTOZOOM_KERNELS_PORTABLE{fill_columns_baseline, row_terms_baseline, rows, find_near_baseline,
                                                near_offsets_baseline, gather_row_portable};

}  // namespace ringzoom

#endif
