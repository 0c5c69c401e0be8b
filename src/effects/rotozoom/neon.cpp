// The rotozoomer of the neon set: source offsets eight columns a vector, cut
// into runs as the WebAssembly kernel's addresses are (a block inside a run
// adds its row whole part as it is; only a block across a run's end picks
// it lane by lane). Offsets, not addresses: a pointer has 64 bits here, and
// the gather adds each to the source itself.
#include "effects/kernel_choice.hpp"

#ifdef RINGZOOM_NEON_KERNELS

#include "effects/rotozoom/baseline.hpp"

namespace ringzoom {

namespace {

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

void row_offsets(const Columns& cu, const Columns& cv, const FrameRow& row, std::uint16_t* __restrict offset) {
    constexpr int WIDTH = 8;
    const NeonAxis ru(row.ru, row.nu), rv(row.rv, row.nv);
    int c0 = 0;
    while (c0 < SCREEN_WIDTH) {
        const int run_end = next_change(row.nu, row.nv, c0);
        const uint16x8_t wu = ru.whole[in_span(row.nu, c0)], wv = rv.whole[in_span(row.nv, c0)];
        for (; c0 + WIDTH <= run_end; c0 += WIDTH) neon_block(cu, cv, ru, rv, wu, wv, c0, offset);
        if (c0 < run_end) {  // the block across the run's end
            neon_block(cu, cv, ru, rv, ru.mixed_wholes(c0), rv.mixed_wholes(c0), c0, offset);
            c0 += WIDTH;
        }
    }
}

// NEON has no gather: each byte is a load of its own, eight of them put
// together in a 64-bit register for one store (a store a byte made the
// stores the limit, as in the WebAssembly kernel).
void gather_row_neon(const std::uint8_t* __restrict src, const std::uint16_t* __restrict offset,
                     std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; c += 8) {
        std::uint64_t bytes = 0;
        for (int k = 0; k < 8; ++k) bytes |= std::uint64_t{src[offset[c + k]]} << (8 * k);
        std::memcpy(out + c, &bytes, sizeof bytes);
    }
}

void rows(const std::uint8_t* src, const Columns& cu, const Columns& cv, const RowTerms& rows_u,
          const RowTerms& rows_v, std::uint8_t* dst) {
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        alignas(16) std::uint16_t offset[SCREEN_WIDTH];
        row_offsets(cu, cv, frame_row(rows_u, rows_v, r), offset);
        gather_row_neon(src, offset, dst + r * SCREEN_WIDTH);
    }
}

// The near pixels eight columns a vector: a block with no lane at most
// NEAR_KEY (its largest comparison result, taken across the vector, 0) is
// passed at once.
void find_near(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv, NearPixels& near) {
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

}  // namespace

// The compiler's loops are the portable set's, as AArch64 compiles them.
const RotozoomKernels ROTOZOOM_KERNELS_NEON{fill_columns_baseline, row_terms_baseline, rows, find_near,
                                            near_offsets_baseline, gather_row_neon};

}  // namespace ringzoom

#endif
