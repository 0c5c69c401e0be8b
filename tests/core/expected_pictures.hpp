// What the outputs must hold, worked out here from the rules themselves and
// never from the program's own helpers, so that a fault in one of those
// (a channel taken from the wrong byte, a box one pixel off) fails the
// tests that use these:
// - a DAC level of 6 bits is shown as round(level * 255 / 63);
// - palette entry i is the DAC's bytes 3i (red), 3i + 1 (green), 3i + 2 (blue);
// - full-range BT.601 Y'CbCr from R'G'B' with Kr = 0.299 and Kb = 0.114;
// - the 4:3 picture is the largest box of that shape in the output, the
//   side that follows from the other rounded down, centred (an odd pixel
//   left over goes right or below), black around it;
// - it is drawn as each source pixel repeated the least whole number of
//   times that reaches the output, then one linear step to the output,
//   sampled at pixel centres.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ringzoom/types.hpp"

namespace ringzoom::testing {

inline std::uint8_t widened_level(std::uint8_t level) {
    return static_cast<std::uint8_t>(std::lround(level * 255.0 / 63.0));
}

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline Rgb shown_colour(const Palette& dac, int index) {
    return {widened_level(dac[3 * index]), widened_level(dac[3 * index + 1]), widened_level(dac[3 * index + 2])};
}

inline std::uint32_t packed(Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

// Full range: Y' in 0..255, Cb and Cr about 128, each rounded (a half up)
// and clamped. In thousandths, exactly: Y' = (299 R + 587 G + 114 B) / 1000,
// Cb = 128 + (B - Y') / (2 (1 - Kb)), Cr = 128 + (R - Y') / (2 (1 - Kr)).
inline std::array<std::uint8_t, 3> full_range_bt601(Rgb c) {
    constexpr long KR = 299, KB = 114, KG = 1000 - KR - KB;  // thousandths
    const long y1000 = KR * c.r + KG * c.g + KB * c.b;
    // offset + n / d to the nearest integer, a half up, with d > 0.
    const auto nearest = [](long offset, long n, long d) {
        const long twice = 2 * n + d, den = 2 * d;
        return offset + (twice >= 0 ? twice / den : -((-twice + den - 1) / den));
    };
    const auto to_byte = [](long v) { return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L)); };
    return {to_byte(nearest(0, y1000, 1000)), to_byte(nearest(128, 1000L * c.b - y1000, 2 * (1000 - KB))),
            to_byte(nearest(128, 1000L * c.r - y1000, 2 * (1000 - KR)))};
}

struct Box {
    int x, y, w, h;
};

inline Box four_by_three_box(int width, int height) {
    int w = width, h = width * 3 / 4;
    if (h > height) {
        h = height;
        w = height * 4 / 3;
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// One axis of the two-step scale: the source pixels that output position i
// blends, and the second one's share (0 to 1).
struct Sample {
    int first, second;
    double share;
};

inline Sample scaled_sample(int source, int output, int i) {
    int k = 1;
    while (source * k < output) ++k;
    const int prescaled = source * k;
    const double u = std::max(0.0, (i + 0.5) * prescaled / output - 0.5);
    const int p = std::min(static_cast<int>(std::floor(u)), prescaled - 1);
    const int q = std::min(p + 1, prescaled - 1);
    return {p / k, q / k, p / k == q / k ? 0.0 : u - std::floor(u)};
}

// The frame's picture at `width` x `height`, letterboxed, as 0x00RRGGBB,
// each channel of a blend rounded to the nearest.
inline std::vector<std::uint32_t> expected_picture(const Frame& frame, const Palette& dac, int width, int height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    const Box box = four_by_three_box(width, height);
    for (int y = 0; y < box.h; ++y) {
        const Sample row = scaled_sample(SCREEN_HEIGHT, box.h, y);
        for (int x = 0; x < box.w; ++x) {
            const Sample column = scaled_sample(SCREEN_WIDTH, box.w, x);
            const auto at = [&](int r, int c) { return shown_colour(dac, frame[r * SCREEN_WIDTH + c]); };
            const Rgb a = at(row.first, column.first), b = at(row.first, column.second);
            const Rgb c = at(row.second, column.first), d = at(row.second, column.second);
            const auto mix = [&](std::uint8_t pa, std::uint8_t pb, std::uint8_t pc, std::uint8_t pd) {
                const double top = pa + (pb - pa) * column.share, bottom = pc + (pd - pc) * column.share;
                return static_cast<std::uint8_t>(std::lround(top + (bottom - top) * row.share));
            };
            out[static_cast<std::size_t>(box.y + y) * width + box.x + x] =
                packed({mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)});
        }
    }
    return out;
}

}  // namespace ringzoom::testing
