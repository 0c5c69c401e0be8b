// Golden values of the palette, the ring field, the rotozoomer and the
// trail blend, and the defined results for inputs far outside the path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "driver/blend.hpp"
#include "effects/palette.hpp"
#include "effects/rings.hpp"
#include "effects/rotozoom.hpp"

namespace ringzoom {
namespace {

// Runs each effect on fixed inputs and compares picked pixels, value ranges or whole frames with
// stored numbers, direct arithmetic or the reference kernels. The ring field and the rotozoomer
// write to a separate destination frame, while the trail blend updates its first argument in
// place. The rotozoomer's sampling positions are not visible in its output, so a helper feeds it
// pictures of coordinates and rebuilds the positions from the bytes. The tests share no mutable
// state, so they can run in any order.
TEST(Palette, GoldenRows) {
    struct Row { int index; int red, green, blue; };
    const Row rows[] = {
        {0, 58, 53, 47},  {1, 59, 54, 47},  {25, 63, 62, 51},  {30, 62, 63, 51},
        {100, 32, 23, 60}, {128, 14, 6, 62}, {150, 5, 1, 62},  {160, 2, 2, 63},
        {175, 1, 7, 62},  {250, 31, 58, 57}, {255, 35, 60, 56},
    };
    Palette palette{};
    build_palette(palette);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        // The palette is flat, three bytes per index in the order red, green, blue: index 255
        // occupies bytes 765 to 767.
        EXPECT_EQ(palette[3 * row.index + 0], row.red);
        EXPECT_EQ(palette[3 * row.index + 1], row.green);
        EXPECT_EQ(palette[3 * row.index + 2], row.blue);
    }
}

TEST(Palette, EveryComponentInItsRange) {
    Palette palette{};
    build_palette(palette);
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Blue has a much higher floor than the other two, hence the choice on k. The upper
            // limit of 63 is the largest value a 6-bit VGA colour component can hold.
            EXPECT_GE(palette[3 * i + k], k == 2 ? 47 : 1) << i;
            EXPECT_LE(palette[3 * i + k], 63) << i;
        }
    }
}

std::uint8_t at(const Frame& f, int c, int r) { return f[r * SCREEN_WIDTH + c]; }

TEST(RingField, FrameOneGoldenPixels) {
    Frame out{};
    // The first centre lies at (160 + x1, 100 + y1) = (320, 195), off the screen; the second at
    // (160 + x1 - x2, 100 + y1 - y2) = (220, 81). So pixel (140, 195) is 180 from the first, and
    // (166, 9), offset by 54 and 72, is 90 from the second.
    render_rings(out, 160, 95, 100, 114);
    struct Pixel { int c, r, value; };
    const Pixel pixels[] = {
        {0, 0, 109}, {160, 100, 121}, {319, 199, 119}, {220, 81, 188},
        // At distance 90, 180 or 270 from a centre: 127 with this PI.
        {166, 9, 127}, {274, 9, 127}, {148, 27, 127}, {130, 81, 127}, {148, 135, 127},
        {140, 195, 127},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(at(out, p.c, p.r), p.value) << p.c << "," << p.r;
}

TEST(RingField, SecondCentreOnFirstCrestWrapsToZero) {
    Frame out{};
    // The first centre falls on pixel (160, 100) and the second on (250, 100), exactly 90 to its
    // right.
    render_rings(out, 0, 0, -90, 0);
    EXPECT_EQ(at(out, 250, 100), 0);  // v = 256 wraps
    EXPECT_EQ(at(out, 249, 100), 255);
    EXPECT_EQ(at(out, 251, 100), 255);
    EXPECT_EQ(at(out, 250, 99), 255);
    EXPECT_EQ(at(out, 160, 100), 128);  // d1 = 0
}

TEST(RingField, ExtremeInputsAreDefined) {
    // Differences of -32768 on both axes: the squared distance is 2^31,
    // which does not fit 32 bits. It must be the true distance.
    Frame out{};
    const std::int16_t lo = std::numeric_limits<std::int16_t>::min();
    render_rings(out, lo, lo, lo, lo);
    // Pixel (0, 0): k = -160, j = -100. dx1 = x1 - k = -32608, dy1 = -32668;
    // dx2 = k = -160, dy2 = j = -100.
    const std::int64_t d1 = std::int64_t{32608} * 32608 + std::int64_t{32668} * 32668;
    // This d1 is 2130479888, still inside a signed 32-bit integer; the case below is the one that
    // goes past it.
    EXPECT_EQ(at(out, 0, 0), ring_pixel(d1, 160 * 160 + 100 * 100));
    // x1 = 32767 at k = -1 (pixel 159, 99): the 16-bit differences wrap to
    // -32768 on every axis, so both squared distances are exactly 2^31.
    render_rings(out, 32767, 32767, 0, 0);
    // The shift needs a 64-bit operand: 2^31 is one more than the largest signed 32-bit value.
    const std::int64_t two_pow_31 = std::int64_t{1} << 31;
    EXPECT_EQ(at(out, 159, 99), ring_pixel(two_pow_31, two_pow_31));
}

TEST(RingField, ProductionMatchesReferenceAlongSomeInputs) {
    const std::int16_t inputs[][4] = {{160, 95, 100, 114}, {0, 0, -90, 0},     {-5, 300, 7, -1000},
                                      {32767, -32768, -32768, 32767}, {140, 80, 80, 35}};
    Frame fast{}, ref{};
    for (const auto& in : inputs) {
        // Both frames are reused without clearing, so a kernel that skipped a pixel would leave
        // the previous input's value there.
        render_rings(fast, in[0], in[1], in[2], in[3]);
        render_rings_reference(ref, in[0], in[1], in[2], in[3]);
        EXPECT_EQ(fast, ref) << in[0] << " " << in[1] << " " << in[2] << " " << in[3];
    }
}

// Source frames that name their own coordinates, so the rotozoomer's output
// tells which source pixel each destination pixel sampled.
struct CoordinateSources {
    // A column needs nine bits and a pixel holds eight, so columns are split over two frames: 319
    // is stored as 63 and 1. Rows end at 199 and fit in one.
    Frame column_low{}, column_high{}, row{};
    CoordinateSources() {
        for (int r = 0; r < SCREEN_HEIGHT; ++r)
            for (int c = 0; c < SCREEN_WIDTH; ++c) {
                column_low[r * SCREEN_WIDTH + c] = static_cast<std::uint8_t>(c & 0xFF);
                column_high[r * SCREEN_WIDTH + c] = static_cast<std::uint8_t>(c >> 8);
                row[r * SCREEN_WIDTH + c] = static_cast<std::uint8_t>(r);
            }
    }
};

struct Sampled { std::vector<int> sx, sy; };

// Returns the source column and row sampled by each destination pixel. The three runs must use the
// same angle and scale, since the low byte, high byte and row at one index are combined as a
// single position: low 1 and high 1 give column 257. This works only while the rotozoomer copies
// source bytes unchanged.
Sampled sample(float angle, float scale) {
    static const CoordinateSources src;
    Frame lo{}, hi{}, row{};
    rotozoom(src.column_low, lo, angle, scale);
    rotozoom(src.column_high, hi, angle, scale);
    rotozoom(src.row, row, angle, scale);
    Sampled s;
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) {
        s.sx.push_back(lo[i] | (hi[i] << 8));
        s.sy.push_back(row[i]);
    }
    return s;
}

TEST(Rotozoom, FrameOneGoldenSamples) {
    const Sampled s = sample(3.36073899269104f, 1.6739051342010498f);
    struct Case { int c, r, sx, sy; };
    // Pixel (160, 100) is the centre of rotation and zoom, so it samples itself.
    const Case cases[] = {{0, 0, 65, 121}, {160, 100, 160, 100}, {319, 199, 257, 81},
                          {0, 199, 137, 197}};
    for (const Case& k : cases) {
        const int i = k.r * SCREEN_WIDTH + k.c;
        EXPECT_EQ(s.sx[i], k.sx) << k.c << "," << k.r;
        EXPECT_EQ(s.sy[i], k.sy) << k.c << "," << k.r;
    }
}

TEST(Rotozoom, AngleZeroScaleOneIsIdentity) {
    Frame src{}, dst{};
    // One step right adds 7 (8 across a row end) and one row down adds 2241, which is 193 modulo
    // 256, so a picture shifted by one pixel either way cannot pass as identical.
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) src[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    rotozoom(src, dst, 0.0f, 1.0f);
    EXPECT_EQ(dst, src);
}

TEST(Rotozoom, ScaleTwoTilesTheSourceAtHalfSize) {
    const Sampled s = sample(0.0f, 2.0f);
    for (int r = 0; r < SCREEN_HEIGHT; ++r)
        for (int c = 0; c < SCREEN_WIDTH; ++c) {
            const int i = r * SCREEN_WIDTH + c;
            // Adding 320 keeps the left operand of % from going negative: column 0 gives -320 +
            // 160 + 320 = 160. Source column 0 appears at destination columns 80 and 240, hence
            // two tiles across.
            ASSERT_EQ(s.sx[i], (2 * (c - 160) + 160 + 320) % 320) << c << "," << r;
            ASSERT_EQ(s.sy[i], (2 * (r - 100) + 100 + 200) % 200) << c << "," << r;
        }
    EXPECT_EQ(s.sx[100 * SCREEN_WIDTH + 160], 160);
    EXPECT_EQ(s.sy[100 * SCREEN_WIDTH + 160], 100);
}

TEST(Rotozoom, WrapKeepsTheOriginalOrder) {
    struct Case { int in, column, row; };
    // Results are remainders rounded towards minus infinity, in 0..319 and 0..199. A plain % would
    // leave -1 negative, and adding the size to every negative remainder would turn -320 into
    // column 320, one past the end, instead of 0.
    const Case cases[] = {
        {0, 0, 0},       {-1, 319, 199},  {-200, 120, 0}, {-320, 0, 80},  {-640, 0, 160},
        {319, 319, 119}, {320, 0, 120},   {200, 200 % 320, 0},            {-32768, 192, 32},
        {32767, 127, 167},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(wrap_column(k.in), k.column) << k.in;
        EXPECT_EQ(wrap_row(k.in), k.row) << k.in;
    }
}

TEST(Rotozoom, TruncationToSixteenBitsIsDefinedEverywhere) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double in; int out; };
    // Fractions are dropped towards zero before the range matters, so -32768.9 is still in range.
    // Beyond the range nothing saturates or wraps: 32768.0 and infinity both give -32768. C++
    // leaves such a direct conversion undefined, so the function has to settle these inputs
    // itself.
    const Case cases[] = {
        {0.0, 0},          {-0.99, 0},      {0.99, 0},           {-1.5, -1},
        {32767.9, 32767},  {-32768.9, -32768}, {32768.0, -32768}, {-32769.0, -32768},
        {1e300, -32768},   {-1e300, -32768}, {inf, -32768},      {-inf, -32768},
        {std::nan(""), -32768},
    };
    for (const Case& k : cases) EXPECT_EQ(truncate_to_int16(k.in), k.out) << k.in;
}

TEST(Rotozoom, HugeAndNonFiniteZoomStillSampleSourcePixels) {
    Frame src{};
    // Values run from 1 to 200, which leaves 0 free to mark a destination byte that was not
    // written from the source.
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) src[i] = static_cast<std::uint8_t>(1 + i % 200);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float zooms[] = {1e30f, -1e30f, inf, -inf, nan, 3e38f};
    for (const float zoom : zooms) {
        Frame dst;
        dst.fill(0);  // 0 is no source value
        rotozoom(src, dst, 0.5f, zoom);
        for (std::size_t i = 0; i < FRAME_BYTES; ++i) ASSERT_NE(dst[i], 0) << zoom << " at " << i;
        Frame ref;
        rotozoom_reference(src, ref, 0.5f, zoom);
        EXPECT_EQ(dst, ref) << zoom;
    }
    // NaN everywhere: every pixel is the x87 "indefinite" position (192, 32).
    Frame dst;
    rotozoom(src, dst, nan, 1.0f);
    // -32768 wraps to column 192 and row 32, offset 10432, where the source holds 1 + 10432 % 200
    // = 33.
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) ASSERT_EQ(dst[i], src[32 * SCREEN_WIDTH + 192]);
}

TEST(TrailBlend, Sequences) {
    struct Case { int start, input; std::vector<int> expected; };
    // Halves round down, so a rising trail stalls one short of its input, (199 + 200) / 2 = 199,
    // while a falling one reaches it, (1 + 0) / 2 = 0.
    const Case cases[] = {
        {0, 200, {100, 150, 175, 187, 193, 196, 198, 199, 199, 199}},
        {255, 0, {127, 63, 31, 15, 7, 3, 1, 0, 0}},
        {255, 255, {255, 255}},
        {42, 42, {42, 42}},
        {0, 255, {127, 191, 223, 239, 247, 251, 253, 254, 254}},
    };
    for (const Case& k : cases) {
        Frame blur, image;
        blur.fill(static_cast<std::uint8_t>(k.start));
        image.fill(static_cast<std::uint8_t>(k.input));
        for (std::size_t step = 0; step < k.expected.size(); ++step) {
            trail_blend(blur, image);
            ASSERT_EQ(blur[0], k.expected[step]) << k.start << "->" << k.input << " step " << step;
            // The frames are uniform, so the last byte must match the first; this catches a kernel
            // that handles the end of the frame differently.
            ASSERT_EQ(blur[FRAME_BYTES - 1], k.expected[step]);
        }
    }
}

TEST(TrailBlend, AveragesIndicesPerPixel) {
    Frame blur{}, image{};
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) {
        blur[i] = static_cast<std::uint8_t>(i);
        // The pair sums to 255 or, at multiples of 3, to 256, so averages alternate between 127
        // and 128 and show the rounding. Where i is a multiple of 768 the byte wraps from 256 to 0
        // and the average is 0.
        image[i] = static_cast<std::uint8_t>(255 - i % 256 + (i % 3 == 0));
    }
    Frame expected;
    // Must come before the blend, which overwrites blur. The sum is taken as int, so it does not
    // overflow a byte.
    for (std::size_t i = 0; i < FRAME_BYTES; ++i) expected[i] = static_cast<std::uint8_t>((blur[i] + image[i]) / 2);
    trail_blend(blur, image);
    EXPECT_EQ(blur, expected);
}

}  // namespace
}  // namespace ringzoom
