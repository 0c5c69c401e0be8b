// The rotozoomer of the sse41 set: the portable rows and loops, gathered by
// SSE4.1's byte inserts (x86_gather.hpp).
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_X86_KERNELS

#include "effects/rotozoom/baseline.hpp"
#include "effects/rotozoom/lanes.hpp"
#include "effects/rotozoom/x86_gather.hpp"

namespace ringzoom {

namespace {

// Works in twenty steps of sixteen columns, so offset must hold a full row of 320 entries and out
// must have room for 320 bytes; neither needs alignment.
__attribute__((target("sse4.1"))) void gather_row_sse41(const std::uint8_t* __restrict src,
                                                       const std::uint16_t* __restrict offset,
                                                       std::uint8_t* __restrict out) {
    // Offset 2 of a word is (word >> 32) & 0xFFFF; offset 3 needs no mask, since word >> 48 leaves
    // just its 16 bits.
    gather_sixteens<ShiftedOffsets>(src, offset, out);
}

// Has no target attribute itself: SSE4.1 is enabled on the gather passed as the template argument.
void rows(const std::uint8_t* src, const Columns& cu, const Columns& cv, const RowTerms& rows_u,
          const RowTerms& rows_v, std::uint8_t* dst) {
    lanes_rows<gather_row_sse41>(src, cu, cv, rows_u, rows_v, dst);
}

}  // namespace

const RotozoomKernels ROTOZOOM_KERNELS_SSE41{fill_columns_baseline, row_terms_baseline, rows, find_near_baseline,
                                             near_offsets_baseline, gather_row_sse41};

}  // namespace ringzoom

#endif
