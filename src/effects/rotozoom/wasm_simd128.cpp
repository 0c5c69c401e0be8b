// The rotozoomer of the simd128 set (WebAssembly SIMD): eight columns a
// vector (sixteen would not fit the sixteen registers an x86-64 browser
// gives them). The row is cut once into the runs of columns where each
// axis' row whole part is the same (before, inside and after each negative
// span): a block inside a run adds that whole part as it is; only a block
// across a run's end picks it lane by lane. The blocks give source
// addresses (the frame's address plus the offset) as 32-bit words, so the
// gather needs no arithmetic.
#ifdef __wasm_simd128__

#include <wasm_simd128.h>

#include "effects/rotozoom/baseline.hpp"

namespace ringzoom {

namespace {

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

// The block's source addresses.
[[gnu::always_inline]] inline void wasm_block(const Columns& cu, const Columns& cv, const WasmAxis& ru,
                                              const WasmAxis& rv, Lanes8 wu, Lanes8 wv, int c0, v128_t base,
                                              std::uint32_t* address) {
    const Lanes8 sx = wasm_axis<SCREEN_WIDTH>(cu, ru, wu, c0);
    const Lanes8 sy = wasm_axis<SCREEN_HEIGHT>(cv, rv, wv, c0);
    const Lanes8 offset = wasm_i16x8_add(wasm_i16x8_mul(sy, wasm_i16x8_splat(SCREEN_WIDTH)), sx);
    wasm_v128_store(address + c0, wasm_i32x4_add(wasm_u32x4_extend_low_u16x8(offset), base));
    wasm_v128_store(address + c0 + 4, wasm_i32x4_add(wasm_u32x4_extend_high_u16x8(offset), base));
}

[[gnu::noinline]] void row_addresses(const std::uint8_t* src, const Columns& cu, const Columns& cv,
                                     const FrameRow& row, std::uint32_t* __restrict address) {
    constexpr int WIDTH = 8;
    const WasmAxis ru(row.ru, row.nu), rv(row.rv, row.nv);
    const v128_t base = wasm_i32x4_splat(static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(src)));
    int c0 = 0;
    while (c0 < SCREEN_WIDTH) {
        const int run_end = next_change(row.nu, row.nv, c0);
        const Lanes8 wu = ru.whole[in_span(row.nu, c0)], wv = rv.whole[in_span(row.nv, c0)];
        for (; c0 + WIDTH <= run_end; c0 += WIDTH) wasm_block(cu, cv, ru, rv, wu, wv, c0, base, address);
        if (c0 < run_end) {  // the block across the run's end
            wasm_block(cu, cv, ru, rv, ru.mixed_wholes(c0), rv.mixed_wholes(c0), c0, base, address);
            c0 += WIDTH;
        }
    }
}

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

void rows(const std::uint8_t* src, const Columns& cu, const Columns& cv, const RowTerms& rows_u,
          const RowTerms& rows_v, std::uint8_t* dst) {
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        alignas(16) std::uint32_t address[SCREEN_WIDTH];
        row_addresses(src, cu, cv, frame_row(rows_u, rows_v, r), address);
        gather_addresses(address, dst + r * SCREEN_WIDTH);
    }
}

// The near pixels eight columns a vector, the lanes from a bit mask.
[[gnu::noinline]] void find_near(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv,
                                 NearPixels& near) {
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

// The gather from offsets, for the table (the rows above gather from addresses).
void gather_offsets(const std::uint8_t* __restrict src, const std::uint16_t* __restrict offset,
                    std::uint8_t* __restrict out) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) out[c] = src[offset[c]];
}

}  // namespace

// The compiler's loops are the portable set's, as WebAssembly compiles them.
const RotozoomKernels ROTOZOOM_KERNELS_SIMD128{fill_columns_baseline, row_terms_baseline, rows, find_near,
                                               near_offsets_baseline, gather_offsets};

}  // namespace ringzoom

#endif
