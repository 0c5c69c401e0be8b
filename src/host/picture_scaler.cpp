#include "host/picture_scaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/avx2_loops.hpp"
#include "effects/kernel_choice.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ringzoom {

namespace {

// a and b blended, b weighing `w` of 256, channel by channel.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8 & 0xFF00FF;
    const std::uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w) >> 8 & 0x00FF00;
    return rb | g;
}

// A row into the window's memory, which only the display reads: streamed
// past the caches where SSE2 can (no reading of what it overwrites), which
// halves the memory traffic of the biggest pictures.
void put_row(std::uint32_t* dst, const std::uint32_t* src, int width) {
#if defined(__SSE2__)
    int x = 0;
    for (; x < width && (reinterpret_cast<std::uintptr_t>(dst + x) & 15) != 0; ++x) dst[x] = src[x];
    for (; x + 4 <= width; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)));
    for (; x < width; ++x) dst[x] = src[x];
#else
    std::memcpy(dst, src, static_cast<std::size_t>(width) * 4);
#endif
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::taps(int source, int output) {
    // The prescale: each source pixel repeated k times, k the least whole
    // number that reaches the output size; then a linear filter from those
    // source * k pixels to `output`, sampled at pixel centres.
    const int k = prescale_factor(source, output);
    const int prescaled = source * k;
    std::vector<Tap> taps(static_cast<std::size_t>(output));
    for (int i = 0; i < output; ++i) {
        const double u = (i + 0.5) * prescaled / output - 0.5;
        const int p = std::clamp(static_cast<int>(std::floor(u)), 0, prescaled - 1);
        const int q = std::min(p + 1, prescaled - 1);
        const int weight = static_cast<int>(std::lround((u - std::floor(u)) * 256));
        Tap t{static_cast<std::uint16_t>(p / k), static_cast<std::uint16_t>(q / k),
              static_cast<std::uint16_t>(std::clamp(weight, 0, 256))};
        if (u < 0) t = {0, 0, 0};
        if (t.first == t.second || t.weight == 0) t = {t.first, t.first, 0};  // no seam: the pixel itself
        if (t.weight == 256) t = {t.second, t.second, 0};
        taps[static_cast<std::size_t>(i)] = t;
    }
    return taps;
}

namespace {
constexpr int RUN_STORE = 8;  // pixels of one store across

bool same_taps(const PictureScaler::Tap& a, const PictureScaler::Tap& b) {
    return a.first == b.first && a.second == b.second && a.weight == b.weight;
}
}  // namespace

PictureScaler::PictureScaler(int width, int height)
    : width_(width), height_(height), columns_(taps(SCREEN_WIDTH, width)), rows_(taps(SCREEN_HEIGHT, height)),
      row_a_(static_cast<std::size_t>(width) + RUN_STORE), row_b_(static_cast<std::size_t>(width) + RUN_STORE),
      row_blend_(static_cast<std::size_t>(width)), avx2_(kernels().avx2_loops) {
    std::vector<int> run_length(SCREEN_WIDTH, 0);
    std::vector<std::uint16_t> starts(SCREEN_WIDTH, 0);
    for (int x = 0; x < width_; ++x) {
        const Tap& t = columns_[static_cast<std::size_t>(x)];
        nearest_column_.push_back(t.first);
        if (t.weight) seam_columns_.push_back(x);
        if (run_length[t.first]++ == 0) starts[t.first] = static_cast<std::uint16_t>(x);
    }
    // The nearest columns rise from 0 to 319, so the runs tile the row.
    const bool runs = std::all_of(run_length.begin(), run_length.end(), [](int n) { return n >= 1 && n <= RUN_STORE; });
    if (runs) run_start_ = std::move(starts);
    for (int y = 0; y < height_; ++y) {
        if (y == 0 || !same_taps(rows_[static_cast<std::size_t>(y)], rows_[static_cast<std::size_t>(y) - 1])) ++distinct_rows_;
        distinct_of_row_.push_back(distinct_rows_ - 1);
    }
}

void PictureScaler::scale_reference(const Frame& frame, const std::uint32_t* colours, int width, int height,
                                    std::uint32_t* out, int pitch) {
    const auto columns = taps(SCREEN_WIDTH, width);
    const auto rows = taps(SCREEN_HEIGHT, height);
    const auto at = [&](int column, int row) { return colours[frame[static_cast<std::size_t>(row) * SCREEN_WIDTH + column]]; };
    for (int y = 0; y < height; ++y) {
        const Tap& r = rows[static_cast<std::size_t>(y)];
        auto* dst = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) + static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < width; ++x) {
            const Tap& c = columns[static_cast<std::size_t>(x)];
            const std::uint32_t upper = blend(at(c.first, r.first), at(c.second, r.first), c.weight);
            const std::uint32_t lower = blend(at(c.first, r.second), at(c.second, r.second), c.weight);
            dst[x] = blend(upper, lower, r.weight);
        }
    }
}

namespace {

// A source row across: every output column its source pixel's colour, then
// the seams blended. Compiled for AVX2 too (avx2_loops.hpp), for the gather.
RINGZOOM_LOOP_BODY void scale_across_body(const std::uint8_t* __restrict indices, const std::uint32_t* __restrict colours,
                                          const std::uint16_t* __restrict nearest, int width,
                                          std::uint32_t* __restrict row) {
    // The row's 320 colours first, then each output column one load from
    // them (they stay in the first-level cache).
    alignas(32) std::uint32_t source[SCREEN_WIDTH];
    for (int c = 0; c < SCREEN_WIDTH; ++c) source[c] = colours[indices[c]];
    for (int x = 0; x < width; ++x) row[x] = source[nearest[x]];
}

// The same by runs: each source pixel's colour stored 8 times from where
// its run starts; the next run's store overwrites the excess (the row has
// 8 pixels to spare at its end).
void scale_across_by_runs(const std::uint8_t* __restrict indices, const std::uint32_t* __restrict colours,
                          const std::uint16_t* __restrict run_start, std::uint32_t* __restrict row) {
    for (int c = 0; c < SCREEN_WIDTH; ++c) {
        std::uint32_t* at = row + run_start[c];
        const std::uint32_t colour = colours[indices[c]];
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), four);
#else
        for (int i = 0; i < RUN_STORE; ++i) at[i] = colour;
#endif
    }
}

RINGZOOM_AVX2 void scale_across_avx2(const std::uint8_t* __restrict indices, const std::uint32_t* __restrict colours,
                                     const std::uint16_t* __restrict nearest, int width, std::uint32_t* __restrict row) {
    scale_across_body(indices, colours, nearest, width, row);
}
void scale_across_baseline(const std::uint8_t* __restrict indices, const std::uint32_t* __restrict colours,
                           const std::uint16_t* __restrict nearest, int width, std::uint32_t* __restrict row) {
    scale_across_body(indices, colours, nearest, width, row);
}

RINGZOOM_LOOP_BODY void blend_rows_body(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b,
                                        std::uint32_t weight, int width, std::uint32_t* __restrict out) {
    for (int x = 0; x < width; ++x) out[x] = blend(a[x], b[x], weight);
}
RINGZOOM_AVX2 void blend_rows_avx2(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b,
                                   std::uint32_t weight, int width, std::uint32_t* __restrict out) {
    blend_rows_body(a, b, weight, width, out);
}
void blend_rows_baseline(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b, std::uint32_t weight,
                         int width, std::uint32_t* __restrict out) {
    blend_rows_body(a, b, weight, width, out);
}

}  // namespace

void PictureScaler::scale(const Frame& frame, const std::uint32_t* colours, std::uint32_t* out, int pitch) {
    scale_rows(frame, colours, out, pitch, false);
}

void PictureScaler::scale_distinct(const Frame& frame, const std::uint32_t* colours, std::uint32_t* out, int pitch) {
    scale_rows(frame, colours, out, pitch, true);
}

void PictureScaler::scale_rows(const Frame& frame, const std::uint32_t* colours, std::uint32_t* out, int pitch,
                               bool distinct) {
    row_a_source_ = row_b_source_ = -1;  // a new frame
    auto across = [&](int source_row, std::vector<std::uint32_t>& row) {
        const std::uint8_t* indices = &frame[static_cast<std::size_t>(source_row) * SCREEN_WIDTH];
        if (!run_start_.empty()) {
            scale_across_by_runs(indices, colours, run_start_.data(), row.data());
        } else {
            if (avx2_) scale_across_avx2(indices, colours, nearest_column_.data(), width_, row.data());
            else scale_across_baseline(indices, colours, nearest_column_.data(), width_, row.data());
        }
        for (const int x : seam_columns_) {
            const Tap& t = columns_[static_cast<std::size_t>(x)];
            row[static_cast<std::size_t>(x)] = blend(colours[indices[t.first]], colours[indices[t.second]], t.weight);
        }
    };
    // Source rows scaled across, kept while consecutive output rows use them.
    auto scaled_row = [&](int source_row) -> const std::uint32_t* {
        if (source_row == row_a_source_) return row_a_.data();
        if (source_row == row_b_source_) return row_b_.data();
        std::swap(row_a_, row_b_);
        std::swap(row_a_source_, row_b_source_);
        across(source_row, row_b_);
        row_b_source_ = source_row;
        return row_b_.data();
    };
    int written = -1;  // the distinct row last written
    for (int y = 0; y < height_; ++y) {
        const Tap& t = rows_[static_cast<std::size_t>(y)];
        int at = y;
        if (distinct) {
            if (distinct_of_row_[static_cast<std::size_t>(y)] == written) continue;
            at = written = distinct_of_row_[static_cast<std::size_t>(y)];
        }
        auto* dst = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) + static_cast<std::ptrdiff_t>(at) * pitch);
        if (t.weight == 0) {
            put_row(dst, scaled_row(t.first), width_);
            continue;
        }
        const std::uint32_t* a = scaled_row(t.first);
        const std::uint32_t* b = scaled_row(t.second);
        // Blended in the cache, then streamed out like the others: stored
        // straight into the window, each line would be read in first.
        if (avx2_) blend_rows_avx2(a, b, t.weight, width_, row_blend_.data());
        else blend_rows_baseline(a, b, t.weight, width_, row_blend_.data());
        put_row(dst, row_blend_.data(), width_);
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed rows are out before the display is told
#endif
}

}  // namespace ringzoom
