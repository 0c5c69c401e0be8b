// The production ring field. The sine of the first family and the cosine of
// the second depend only on the integer squared distance dx*dx + dy*dy, so
// they are computed once, by the same formula as the reference, into float
// tables indexed by (dy, dx); a row of the frame then reads one table row of
// each family in order, and only a float product and sum remain per pixel.
// The float result has a known error bound, so it gives the formula's index
// wherever it is not within that bound of an integer; the few pixels that
// are get the formula's own arithmetic. The tables cover the motion path
// with room to spare; any other input takes the reference formula, so every
// input stays exact.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "effects/kernel_choice.hpp"
#include "effects/rings.hpp"
#include "effects/trig.hpp"

namespace ringzoom {

namespace {

// One family's table: value(dx, dy) for |dx| <= max_dx (mirrored, so a row
// reads forward) and 0 <= |dy| <= max_dy, made by `value_of` from the
// distance's double. Its memory comes from the program's heap; where that
// has too little, the table stays empty and covers nothing, so the ring
// field takes the direct formula (the same pixels, only slower).
template <typename Value>
class DistanceTable {
public:
    DistanceTable(int max_dx, int max_dy, Value (*value_of)(double distance))
        : values_(new (std::nothrow) Value[static_cast<std::size_t>(2 * max_dx + 1) * (max_dy + 1)]),
          max_dx_(values_ ? max_dx : -1), max_dy_(values_ ? max_dy : -1), stride_(2 * max_dx + 1) {
        if (!values_) return;
        for (int dy = 0; dy <= max_dy; ++dy) {
            Value* row = &values_[static_cast<std::size_t>(dy) * stride_ + max_dx];
            for (int dx = 0; dx <= max_dx; ++dx) {
                const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                row[dx] = row[-dx] = value_of(d);
            }
        }
    }
    ~DistanceTable() { delete[] values_; }
    DistanceTable(const DistanceTable&) = delete;
    DistanceTable& operator=(const DistanceTable&) = delete;

    bool covers(int dx_low, int dx_high, int dy_low, int dy_high) const {
        return dx_low >= -max_dx_ && dx_high <= max_dx_ && dy_low >= -max_dy_ && dy_high <= max_dy_;
    }
    // The row for `dy`, positioned so that [dx] is the entry for dx.
    const Value* row(int dy) const {
        return &values_[static_cast<std::size_t>(std::abs(dy)) * stride_ + max_dx_];
    }

private:
    Value* values_;  // null when the heap had too little
    int max_dx_, max_dy_, stride_;
};

// The motion path keeps dx1 in -19..340, dy1 in -19..220 (first family) and
// dx2 in -220..219, dy2 in -145..144 (second family).
constexpr int SINE_DX = 360, SINE_DY = 240, COSINE_DX = 240, COSINE_DY = 160;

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

// The pixel is 128 + 128 * s * q, found in single precision as
// w = float(float(S * Q) + 384) with S = float(128 s), Q = float(q). In units
// of 2^-15 the table roundings move S * Q by at most 0.5, the product's
// rounding by 0.25 and the sum's by 0.5: w is within 1.25 units of the exact
// 384 + 128 s q (the double formula is within 1e-13 of that), and w <= 512.
// In [256, 512] a float's low 15 mantissa bits are the fraction in units of
// 2^-15 and the bits above count the integers from 256. So where w is 2 or
// more units from an integer, its integer part is the formula's.
// `bits - (W_BASE - 2)` gives the fraction field, w's distance above an
// integer plus 2 units, in the low 15 bits and floor(w + 2 units) above
// them: that is the pixel for fields of 4 and more. Fields 1 to 3 (within a
// unit of an integer) cannot be trusted, nor 0 just below 256, where a unit
// is two float steps and 0 means one unit below; a field of 0 higher up is
// 2 units below an integer, and the pixel w's own integer part. Those with a
// field of at most 3, about 24 a frame, are looked at again.
constexpr std::uint32_t W_BASE = 0x43800000u;  // the bits of 256.0f
constexpr std::uint32_t NEAR_FRACTION = 3;  // fields 0 to 3 are looked at again
// The AVX-512 kernel finds them by masking the low bits off: one less than a power of two.
static_assert(((NEAR_FRACTION + 1) & NEAR_FRACTION) == 0, "NEAR_FRACTION + 1 must be a power of two");

inline std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

constexpr int CHUNK = 32;  // pixels of a row checked together

// The fraction field of w = float(S * Q) + 384, from the product.
inline std::uint32_t fraction_field(float product) {
    return (float_bits(product + 384.0f) - (W_BASE - 2)) & 0x7FFF;
}

// The pixels of a row to look at again, a bit each, 32 to a chunk: the
// kernels mark either every pixel of a chunk that holds one too near an
// integer to trust (a fraction field of at most NEAR_FRACTION), or just
// those pixels.
struct Untrusted {
    std::uint32_t lanes[SCREEN_WIDTH / CHUNK];
};

inline std::uint32_t whole_chunk_if(bool near) { return near ? 0xFFFFFFFFu : 0; }

// One row of pixels from one table row of each family, both read forward.
// Returns whether any pixel is marked in `untrusted`.
bool ring_row_portable(std::uint8_t* __restrict out, const float* __restrict s128_row,
                       const float* __restrict q_row, Untrusted& untrusted) {
    bool any = false;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        std::uint32_t nearest = 0xFFFFFFFFu;
        for (int i = chunk * CHUNK; i < (chunk + 1) * CHUNK; ++i) {
            const std::uint32_t shifted = float_bits(s128_row[i] * q_row[i] + 384.0f) - (W_BASE - 2);
            out[i] = static_cast<std::uint8_t>(shifted >> 15);
            const std::uint32_t fraction = shifted & 0x7FFF;
            nearest = fraction < nearest ? fraction : nearest;
        }
        untrusted.lanes[chunk] = whole_chunk_if(nearest <= NEAR_FRACTION);
        any |= nearest <= NEAR_FRACTION;
    }
    return any;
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

#ifdef RINGZOOM_X86_KERNELS
// The same with AVX2 intrinsics: the compiler's version masks each lane
// before packing it to bytes, which the values (0 to 256, and 256 only where
// the pixel is redone) never need.
__attribute__((target("avx2"))) bool ring_row_avx2(std::uint8_t* __restrict out, const float* __restrict s128_row,
                                                   const float* __restrict q_row, Untrusted& untrusted) {
    const __m256 offset = _mm256_set1_ps(384.0f);
    const __m256i base = _mm256_set1_epi32(static_cast<int>(W_BASE - 2));
    const __m256i fraction_mask = _mm256_set1_epi32(0x7FFF);
    const __m256i untrusted_below = _mm256_set1_epi32(NEAR_FRACTION + 1);
    bool any = false;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        __m256i shifted[4], nearest = fraction_mask;
        for (int k = 0; k < 4; ++k) {
            const int c = chunk * CHUNK + 8 * k;
            const __m256 w = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(s128_row + c), _mm256_loadu_ps(q_row + c)),
                                           offset);
            shifted[k] = _mm256_sub_epi32(_mm256_castps_si256(w), base);
            nearest = _mm256_min_epi32(nearest, _mm256_and_si256(shifted[k], fraction_mask));
            shifted[k] = _mm256_srli_epi32(shifted[k], 15);
        }
        const __m256i words = _mm256_packus_epi16(_mm256_packus_epi32(shifted[0], shifted[1]),
                                                  _mm256_packus_epi32(shifted[2], shifted[3]));
        // The packs work within 128-bit halves: put the four quarters back in order.
        const __m256i bytes = _mm256_permutevar8x32_epi32(words, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + chunk * CHUNK), bytes);
        const bool near = _mm256_movemask_epi8(_mm256_cmpgt_epi32(untrusted_below, nearest)) != 0;
        untrusted.lanes[chunk] = whole_chunk_if(near);
        any |= near;
    }
    return any;
}

// The same with 16 lanes and fewer operations a pixel. The sum takes 384
// plus 2 units, so w's bits already hold the shifted field: within [256, 512)
// adding whole float steps rounds the same, and a w pushed to 512 or just
// past it has a field of 0 or 1, so it is looked at again as before. The
// field's bits above 3 are tested at once into a lane mask, which marks just
// the pixels to look at again, and each pixel is the low byte of the bits
// above the field (256.0f has none there).
// (GCC 12's AVX-512 header warns of its own undefined vectors: not ours.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((target("avx512f"))) bool ring_row_avx512(std::uint8_t* __restrict out,
                                                       const float* __restrict s128_row,
                                                       const float* __restrict q_row, Untrusted& untrusted) {
    static_assert((W_BASE & 0x7FFF) == 0 && ((W_BASE >> 15) & 0xFF) == 0);
    const __m512 offset = _mm512_set1_ps(384.0f + 2 * 0x1p-15f);
    const __m512i trusted_bits = _mm512_set1_epi32(0x7FFF & ~NEAR_FRACTION);
    std::uint32_t any = 0;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        std::uint32_t near = 0;
        for (int k = 0; k < 2; ++k) {
            const int c = chunk * CHUNK + 16 * k;
            const __m512i w = _mm512_castps_si512(
                _mm512_add_ps(_mm512_mul_ps(_mm512_loadu_ps(s128_row + c), _mm512_loadu_ps(q_row + c)), offset));
            near |= static_cast<std::uint32_t>(_mm512_testn_epi32_mask(w, trusted_bits)) << (16 * k);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm512_cvtepi32_epi8(_mm512_srli_epi32(w, 15)));
        }
        untrusted.lanes[chunk] = near;
        any |= near;
    }
    return any != 0;
}
#pragma GCC diagnostic pop

#endif

#ifdef __wasm_simd128__
// The same with WebAssembly SIMD: the compiler's version moves each group of
// four pixels to bytes with a shuffle and a store of its own; two
// saturating narrowings pack sixteen at once (256 to 255, for pixels
// redone). As in the AVX-512 kernel the sum takes 384 plus 2 units, so w's
// bits hold the field as they are; the bits above it are taken less 256.0f's
// once a pair of vectors is narrowed to 16 bits.
[[gnu::noinline]] bool ring_row_wasm(std::uint8_t* __restrict out, const float* __restrict s128_row,
                                     const float* __restrict q_row, Untrusted& untrusted) {
    const v128_t offset = wasm_f32x4_splat(384.0f + 2 * 0x1p-15f);
    const v128_t base = wasm_i16x8_splat(static_cast<std::int16_t>(W_BASE >> 15));
    const v128_t fraction_mask = wasm_i32x4_splat(0x7FFF);
    bool any = false;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        v128_t nearest = fraction_mask;
        for (int half = 0; half < 2; ++half) {
            v128_t pixels[4];
            for (int k = 0; k < 4; ++k) {
                const int c = chunk * CHUNK + 16 * half + 4 * k;
                const v128_t w = wasm_f32x4_add(wasm_f32x4_mul(wasm_v128_load(s128_row + c), wasm_v128_load(q_row + c)),
                                                offset);
                nearest = wasm_u32x4_min(nearest, wasm_v128_and(w, fraction_mask));
                pixels[k] = wasm_u32x4_shr(w, 15);
            }
            const v128_t low = wasm_i16x8_sub(wasm_u16x8_narrow_i32x4(pixels[0], pixels[1]), base);
            const v128_t high = wasm_i16x8_sub(wasm_u16x8_narrow_i32x4(pixels[2], pixels[3]), base);
            wasm_v128_store(out + chunk * CHUNK + 16 * half, wasm_u8x16_narrow_i16x8(low, high));
        }
        const bool near = wasm_v128_any_true(wasm_u32x4_le(nearest, wasm_i32x4_splat(NEAR_FRACTION)));
        untrusted.lanes[chunk] = whole_chunk_if(near);
        any |= near;
    }
    return any;
}
#endif

#ifdef RINGZOOM_NEON_KERNELS
// The same with NEON, as the WebAssembly kernel: the sum takes 384 plus 2
// units, so w's bits hold the field as they are. A narrowing shift takes the
// bits above the field to 16-bit lanes, less 256.0f's there; a saturating
// narrowing packs sixteen pixels to bytes (256 to 255, for pixels redone);
// the lanes' smallest field, taken across the vector, tells whether a chunk
// holds one to look at again. (vmulq and vaddq are two roundings: the
// build's -ffp-contract=off keeps GCC from fusing them into one.)
bool ring_row_neon(std::uint8_t* __restrict out, const float* __restrict s128_row, const float* __restrict q_row,
                   Untrusted& untrusted) {
    const float32x4_t offset = vdupq_n_f32(384.0f + 2 * 0x1p-15f);
    const uint16x8_t base = vdupq_n_u16(static_cast<std::uint16_t>(W_BASE >> 15));
    const uint32x4_t fraction_mask = vdupq_n_u32(0x7FFF);
    bool any = false;
    for (int chunk = 0; chunk < SCREEN_WIDTH / CHUNK; ++chunk) {
        uint32x4_t nearest = fraction_mask;
        for (int half = 0; half < 2; ++half) {
            uint16x8_t pixels[2];
            for (int k = 0; k < 2; ++k) {
                uint32x4_t w[2];
                for (int j = 0; j < 2; ++j) {
                    const int c = chunk * CHUNK + 16 * half + 8 * k + 4 * j;
                    w[j] = vreinterpretq_u32_f32(
                        vaddq_f32(vmulq_f32(vld1q_f32(s128_row + c), vld1q_f32(q_row + c)), offset));
                    nearest = vminq_u32(nearest, vandq_u32(w[j], fraction_mask));
                }
                pixels[k] = vsubq_u16(vcombine_u16(vshrn_n_u32(w[0], 15), vshrn_n_u32(w[1], 15)), base);
            }
            vst1q_u8(out + chunk * CHUNK + 16 * half,
                     vcombine_u8(vqmovun_s16(vreinterpretq_s16_u16(pixels[0])),
                                 vqmovun_s16(vreinterpretq_s16_u16(pixels[1]))));
        }
        const bool near = vminvq_u32(nearest) <= NEAR_FRACTION;
        untrusted.lanes[chunk] = whole_chunk_if(near);
        any |= near;
    }
    return any;
}
#endif

bool ring_row([[maybe_unused]] RowKernel kernel, std::uint8_t* out, const float* s128_row, const float* q_row,
              Untrusted& untrusted) {
#ifdef RINGZOOM_X86_KERNELS
    if (kernel == RowKernel::avx512) return ring_row_avx512(out, s128_row, q_row, untrusted);
    if (kernel == RowKernel::avx2) return ring_row_avx2(out, s128_row, q_row, untrusted);
#endif
#ifdef __wasm_simd128__
    if (kernel == RowKernel::simd128) return ring_row_wasm(out, s128_row, q_row, untrusted);
#endif
#ifdef RINGZOOM_NEON_KERNELS
    if (kernel == RowKernel::neon) return ring_row_neon(out, s128_row, q_row, untrusted);
#endif
    return ring_row_portable(out, s128_row, q_row, untrusted);
}

// Where a row starts in each family: pixel c has dx1 = dx1_at_0 - c, dy1,
// dx2 = dx2_at_0 + c, dy2.
struct RowStart {
    int dx1_at_0, dy1, dx2_at_0, dy2;
};

// Settles each marked pixel that ring_row did not trust: those 2 units below
// an integer from w, zero-line pixels by the sign of the product, the rest
// (about 4 a frame) with the direct formula.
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

// ---- The scalar kernel: integer tables, one 32-bit product a pixel --------
// For machines with no vector unit (a 386 or 486 with its 387), where a
// float product rounded to single precision costs several x87 instructions
// and memory round trips, and an integer one a single IMUL. The tables hold
// S = nearest(s 2^30) and Q = nearest(q 2^30) (|S|, |Q| <= 2^30), so that
// S Q = 128 s q in units of 2^-53, within 0.5 |Q| + 0.5 |S| + 0.25 <= 2^30
// + 0.25 units: 2^-23 of a pixel. Its high word H = floor(S Q / 2^32) counts
// units u = 2^-21 and is within (-1.25 u, +0.25 u] of 128 s q. Where
// H's fraction (its low 21 bits) is 1 to 2^21 - 2, the exact 128 + 128 s q
// lies at least 0.75 u (3.6e-7) inside the same integer interval, far more
// than the double formula's own error (about 1e-13), whose truncation is
// then floor(H / 2^21) + 128. The fractions 2^21 - 1 and 0, about one pixel
// in a million, take the direct formula.
constexpr int FIXED_ONE_BITS = 30;
constexpr std::uint32_t FIXED_FRACTION_MASK = (1u << 21) - 1;
constexpr double FIXED_MAGIC = 0x1.8p52;  // (t + it) - it rounds t to an integer, |t| < 2^51

std::int32_t fixed_of(double value) {  // nearest(value 2^30), for |value| <= 1
    const double scaled = value * (1 << FIXED_ONE_BITS);
    return static_cast<std::int32_t>((scaled + FIXED_MAGIC) - FIXED_MAGIC);
}
std::int32_t fixed_sine_value(double d) { return fixed_of(sine(PI * d / 180.0)); }
std::int32_t fixed_cosine_value(double d) { return fixed_of(cosine(PI * d / 180.0)); }

const DistanceTable<std::int32_t>& fixed_sine_table() {
    static const DistanceTable<std::int32_t> table(SINE_DX, SINE_DY, fixed_sine_value);
    return table;
}
const DistanceTable<std::int32_t>& fixed_cosine_table() {
    static const DistanceTable<std::int32_t> table(COSINE_DX, COSINE_DY, fixed_cosine_value);
    return table;
}

// The high word of S Q plus 128 pixels and one unit, as unsigned bits: the
// pixel is its bits 21 to 28 wherever H's fraction can be trusted (the unit
// added carries only from 2^21 - 1, which is redone).
inline std::uint32_t biased_high(std::int32_t s, std::int32_t q) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::int64_t{s} * q) >> 32) + (128u << 21) + 1;
}
// Whether H's fraction is 2^21 - 1 or 0: the biased one's is 0 or 1.
inline bool near_integer(std::uint32_t biased) { return (biased & (FIXED_FRACTION_MASK - 1)) == 0; }

// One pixel; a pixel too near an integer sets `near` (a branch seldom taken).
inline void ring_pixel_scalar(std::uint8_t* out, const std::int32_t* s_row, const std::int32_t* q_row, int c,
                              bool& near) {
    const std::uint32_t biased = biased_high(s_row[c], q_row[c]);
    out[c] = static_cast<std::uint8_t>(biased >> 21);
    if (__builtin_expect(near_integer(biased), 0)) near = true;
}

// One row; returns whether a pixel of it is too near an integer to trust.
// On a 386 four pixels a step, eight instructions each, and the first near
// pixel ends the loop: the row is then made again here (about one row in
// ten frames).
bool ring_row_scalar(std::uint8_t* __restrict out, const std::int32_t* __restrict s_row,
                     const std::int32_t* __restrict q_row) {
#ifdef RINGZOOM_I386_LOOPS
    static_assert(SCREEN_WIDTH % 4 == 0);
    int i = -SCREEN_WIDTH;  // up to 0, the rows addressed from their ends
#define RINGZOOM_RING_PIXEL(K)                                        \
    "movl " #K "*4(%[s],%[i],4), %%eax\n\t"                         \
    "imull " #K "*4(%[q],%[i],4)\n\t"                               \
    "addl %[bias], %%edx\n\t"                                        \
    "movl %%edx, %%eax\n\t"                                          \
    "shrl $21, %%eax\n\t"                                            \
    "movb %%al, " #K "(%[out],%[i])\n\t"                            \
    "testl %[near_bits], %%edx\n\t"                                  \
    "jz 2f\n\t"
    asm volatile("1:\n\t" RINGZOOM_RING_PIXEL(0) RINGZOOM_RING_PIXEL(1) RINGZOOM_RING_PIXEL(2)
                     RINGZOOM_RING_PIXEL(3)
                 "addl $4, %[i]\n\t"
                 "jnz 1b\n\t"
                 "2:"
                 : [i] "+r"(i)
                 : [s] "r"(s_row + SCREEN_WIDTH), [q] "r"(q_row + SCREEN_WIDTH), [out] "r"(out + SCREEN_WIDTH),
                   [bias] "i"((128u << 21) + 1), [near_bits] "i"(FIXED_FRACTION_MASK - 1)
                 : "eax", "edx", "memory", "cc");
#undef RINGZOOM_RING_PIXEL
    if (i == 0) return false;
#endif
    bool near = false;
    for (int c = 0; c < SCREEN_WIDTH; c += 2) {
        ring_pixel_scalar(out, s_row, q_row, c, near);
        ring_pixel_scalar(out, s_row, q_row, c + 1, near);
    }
    return near;
}

void redo_untrusted_scalar(std::uint8_t* out, const std::int32_t* s_row, const std::int32_t* q_row, RowStart at) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        if (!near_integer(biased_high(s_row[c], q_row[c]))) continue;
        const std::int64_t dx1 = at.dx1_at_0 - c, dx2 = at.dx2_at_0 + c;
        out[c] = ring_pixel(dx1 * dx1 + std::int64_t{at.dy1} * at.dy1, dx2 * dx2 + std::int64_t{at.dy2} * at.dy2);
    }
}

// Whether both tables cover a frame whose rows start so (and have memory).
template <typename Value>
bool tables_cover(const DistanceTable<Value>& sines, const DistanceTable<Value>& cosines, RowStart at) {
    return sines.covers(at.dx1_at_0 - (SCREEN_WIDTH - 1), at.dx1_at_0, at.dy1 - (SCREEN_HEIGHT - 1), at.dy1) &&
           cosines.covers(at.dx2_at_0, at.dx2_at_0 + SCREEN_WIDTH - 1, at.dy2, at.dy2 + SCREEN_HEIGHT - 1);
}

void render_rings_scalar(Frame& out, RowStart at) {
    const DistanceTable<std::int32_t>& sines = fixed_sine_table();
    const DistanceTable<std::int32_t>& cosines = fixed_cosine_table();
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        const std::int32_t* s_row = sines.row(at.dy1 - r) - at.dx1_at_0;  // read forward, as below
        const std::int32_t* q_row = cosines.row(at.dy2 + r) + at.dx2_at_0;
        std::uint8_t* row = &out[r * SCREEN_WIDTH];
        if (ring_row_scalar(row, s_row, q_row))
            redo_untrusted_scalar(row, s_row, q_row, RowStart{at.dx1_at_0, at.dy1 - r, at.dx2_at_0, at.dy2 + r});
    }
}

}  // namespace

void prepare_ring_tables() {
    if (row_kernel() == RowKernel::scalar) {
        fixed_sine_table();
        fixed_cosine_table();
        return;
    }
    sine_table();
    cosine_table();
}

void render_rings(Frame& out, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    // Column c has k = c - 160: dx1 = x1 + 160 - c, dx2 = (x2 - x1) - 160 + c;
    // row r has j = r - 100: dy1 = y1 + 100 - r, dy2 = (y2 - y1) - 100 + r.
    const RowStart at{x1 + 160, y1 + 100, (x2 - x1) - 160, (y2 - y1) - 100};
    const RowKernel kernel = row_kernel();
    if (kernel == RowKernel::scalar) {
        if (tables_cover(fixed_sine_table(), fixed_cosine_table(), at)) render_rings_scalar(out, at);
        else render_rings_reference(out, x1, y1, x2, y2);
        return;
    }
    const DistanceTable<float>& sines = sine_table();
    const DistanceTable<float>& cosines = cosine_table();
    if (!tables_cover(sines, cosines, at)) {
        render_rings_reference(out, x1, y1, x2, y2);
        return;
    }
    Untrusted untrusted;
    for (int r = 0; r < SCREEN_HEIGHT; ++r) {
        // The sine table is symmetric in dx, so dx1 = dx1_at_0 - c reads as
        // -dx1_at_0 + c: forward, like the cosine row.
        const float* s_row = sines.row(at.dy1 - r) - at.dx1_at_0;
        const float* q_row = cosines.row(at.dy2 + r) + at.dx2_at_0;
        std::uint8_t* row = &out[r * SCREEN_WIDTH];
        if (ring_row(kernel, row, s_row, q_row, untrusted))
            redo_untrusted(row, s_row, q_row, RowStart{at.dx1_at_0, at.dy1 - r, at.dx2_at_0, at.dy2 + r}, untrusted);
    }
}

}  // namespace ringzoom
