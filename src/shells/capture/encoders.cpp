/*
 * Prepares frames for the encoders: enlarging them, turning palette colours into RGB or YCbCr, and
 * placing GIF images in time. The enlargers differ in kind: one repeats palette indices, the other
 * yields blended RGB at 4:3. The GIF functions work from absolute image and frame numbers, so
 * rounding never accumulates.
 */
#include "shells/capture/encoders.hpp"

#include <algorithm>
#include <cmath>

#include "host/dac_colours.hpp"
#include "host/picture_scaler.hpp"
#include "vga/retrace_timing.hpp"

namespace ringzoom {

std::vector<std::uint8_t> upscale(const Frame& frame, int scale) {
    if (scale == 1) return {frame.begin(), frame.end()};
    const std::size_t w = std::size_t{SCREEN_WIDTH} * scale;
    std::vector<std::uint8_t> out(w * SCREEN_HEIGHT * scale);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        std::uint8_t* row = &out[std::size_t(y) * scale * w];
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            std::fill_n(row + std::size_t(x) * scale, scale, frame[y * SCREEN_WIDTH + x]);
        // The block's first row is complete by now, so the other scale - 1 are plain copies of it.
        for (int k = 1; k < scale; ++k) std::copy_n(row, w, row + k * w);
    }
    return out;
}

// At scale 1 the columns map one to one, but 200 rows become 240, so some rows are blends of two.
std::vector<std::uint32_t> square_picture(const Frame& frame, const Palette& dac, int scale) {
    const int w = PICTURE_UNIT_W * scale, h = PICTURE_UNIT_H * scale;
    PictureScaler scaler(w, h);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    const auto colours = dac_rgb888(dac);
    scaler.scale(frame, colours.data(), out.data(), w * 4);
    return out;
}

// Full-range conversion: luma and both colour differences may use 0 to 255, unlike the narrower
// range of rgb_to_yuv420_bt601.
void rgb_to_ycbcr(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t out[3]) {
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double cb = 128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b;
    const double cr = 128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    const auto clamp = [](double v) {
        // The clamp is needed: pure blue gives a cb of 255.5, which rounds to 256 and would wrap
        // to 0 in a byte.
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    out[0] = clamp(y);
    out[1] = clamp(cb);
    out[2] = clamp(cr);
}

void rgb_to_yuv420_bt601(const std::uint32_t* rgb, int width, int height, std::uint8_t* y, int y_pitch,
                         std::uint8_t* cb, int cb_pitch, std::uint8_t* cr, int cr_pitch) {
    // Y' = 16 + 219 (0.299 R + 0.587 G + 0.114 B) / 255, the colour
    // differences scaled to 16..240, in 16-bit fixed point; each sum of
    // weights is exact, so greys have no colour and white is 235.
    constexpr int YR = 16829, YG = 33039, YB = 6416;
    // Each of these two rows sums to zero, so equal r, g and b leave exactly 128.
    constexpr int BR = -9714, BG = -19070, BB = 28784;
    constexpr int RR = 28784, RG = -24103, RB = -4681;
    const auto r = [](std::uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); };
    const auto g = [](std::uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); };
    const auto b = [](std::uint32_t p) { return static_cast<int>(p & 0xFF); };
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* in = rgb + static_cast<std::size_t>(row) * width;
        std::uint8_t* out = y + static_cast<std::ptrdiff_t>(row) * y_pitch;
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>((YR * r(in[x]) + YG * g(in[x]) + YB * b(in[x]) + (16 << 16) + (1 << 15)) >> 16);
    }
    // One colour sample covers a 2x2 block. With an odd width or height, the last column or row
    // gets luma but adds nothing to the colour planes.
    for (int row = 0; row < height / 2; ++row) {
        const std::uint32_t* top = rgb + static_cast<std::size_t>(2 * row) * width;
        const std::uint32_t* bottom = top + width;
        std::uint8_t* u = cb + static_cast<std::ptrdiff_t>(row) * cb_pitch;
        std::uint8_t* v = cr + static_cast<std::ptrdiff_t>(row) * cr_pitch;
        for (int x = 0; x < width / 2; ++x) {
            const std::uint32_t p[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
            const int sr = r(p[0]) + r(p[1]) + r(p[2]) + r(p[3]);
            const int sg = g(p[0]) + g(p[1]) + g(p[2]) + g(p[3]);
            const int sb = b(p[0]) + b(p[1]) + b(p[2]) + b(p[3]);
            // The sums hold four pixels, so the shift is 18 instead of 16, dividing by 4 in the
            // same step. The offset keeps the total positive: it ranges from 16 to 240 after the
            // shift, and the sums stay well within an int.
            u[x] = static_cast<std::uint8_t>((BR * sr + BG * sg + BB * sb + (128 << 18) + (1 << 17)) >> 18);
            v[x] = static_cast<std::uint8_t>((RR * sr + RG * sg + RB * sb + (128 << 18) + (1 << 17)) >> 18);
        }
    }
}

long long gif_image_frame(long long image, double fps) {
    // Frames per image at the refresh rate; the tiny epsilon keeps exact
    // multiples (the default, every 2nd frame) on their frame.
    const double frames_per_image = retrace_timing::REFRESH_HZ / fps;
    // Without the epsilon, a product such as 5.9999999999 would floor to frame 5 instead of 6.
    return static_cast<long long>(std::floor(image * frames_per_image + 1e-7));
}

// Integer arithmetic on the reduced fraction 14368 / 10070, with half the divisor added to round;
// frame must not be negative. Frames 2, 4, 6 and 8 fall at 3, 6, 9 and 11, so delays taken as
// differences vary between 3 and 2 while the total stays on time.
long long gif_centiseconds_at_frame(long long frame) {
    // round(frame * 100 / refresh) = round(frame * 35920000 / 25175000).
    return (frame * 14368 * 2 + 10070) / (2 * 10070);
}

}  // namespace ringzoom
