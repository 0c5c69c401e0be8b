// The ring field's portable row: the compiler vectorises it for whatever
// the machine has (SSE2 on the x86-64 baseline).
#include "effects/kernel_choice.hpp"

#ifndef RINGZOOM_NO_VECTOR_UNIT

#include "effects/rings/ring_kernels.hpp"

namespace ringzoom {

namespace {

// Only the smallest fraction of each chunk is kept, so the inner loop has no early exit to hinder
// vectorising.
bool ring_row_portable(std::uint8_t* __restrict out, const float* __restrict s128_row,
                       const float* __restrict q_row, Untrusted& untrusted) {
    bool any = false;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        std::uint32_t nearest = 0xFFFFFFFFu;
        for (int i = chunk * CHUNK; i < (chunk + 1) * CHUNK; ++i) {
            // A zero product gives 384.0f, so shifted is 0x400002: pixel 128, field 2, looked at
            // again.
            const std::uint32_t shifted = float_bits(s128_row[i] * q_row[i] + 384.0f) - (W_BASE - 2);
            out[i] = static_cast<std::uint8_t>(shifted >> 15);
            const std::uint32_t fraction = shifted & 0x7FFF;
            nearest = fraction < nearest ? fraction : nearest;
        }
        // Stored even when zero, since the caller reuses untrusted for every row. Trusted
        // neighbours marked here keep their bytes: redo_untrusted tests each field again.
        untrusted.lanes[chunk] = whole_chunk_if(nearest <= NEAR_FRACTION);
        any |= nearest <= NEAR_FRACTION;
    }
    // False lets render_float_rows skip the redo pass.
    return any;
}

bool render(Frame& out, RowStart at) { return render_float_rows(out, at, ring_row_portable); }

}  // namespace

const RingKernels RING_KERNELS_PORTABLE{prepare_float_tables, render};

}  // namespace ringzoom

#endif
