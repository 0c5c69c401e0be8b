#include "shells/capture/encoders.hpp"

#include <algorithm>
#include <cmath>

#include "vga/dac_colours.hpp"
#include "vga/picture_scaler.hpp"

namespace ringzoom {

std::vector<std::uint8_t> upscale(const Frame& frame, int scale) {
    if (scale == 1) return {frame.begin(), frame.end()};
    const std::size_t w = std::size_t{SCREEN_WIDTH} * scale;
    std::vector<std::uint8_t> out(w * SCREEN_HEIGHT * scale);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        std::uint8_t* row = &out[std::size_t(y) * scale * w];
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            std::fill_n(row + std::size_t(x) * scale, scale, frame[y * SCREEN_WIDTH + x]);
        for (int k = 1; k < scale; ++k) std::copy_n(row, w, row + k * w);
    }
    return out;
}

std::vector<std::uint32_t> square_picture(const Frame& frame, const Palette& dac, int scale) {
    const int w = 320 * scale, h = 240 * scale;
    PictureScaler scaler(w, h);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    const auto colours = dac_rgb888(dac);
    scaler.scale(frame, colours.data(), out.data(), w * 4);
    return out;
}

void rgb_to_ycbcr(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t out[3]) {
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double cb = 128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b;
    const double cr = 128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    const auto clamp = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    out[0] = clamp(y);
    out[1] = clamp(cb);
    out[2] = clamp(cr);
}

long long gif_image_frame(long long image, double fps) {
    // Frames per image at the 25.175 MHz / 359200 refresh; the tiny epsilon
    // keeps exact multiples (the default, every 2nd frame) on their frame.
    const double frames_per_image = 25'175'000.0 / 359'200.0 / fps;
    return static_cast<long long>(std::floor(image * frames_per_image + 1e-7));
}

long long gif_centiseconds_at_frame(long long frame) {
    // round(frame * 100 / refresh) = round(frame * 35920000 / 25175000).
    return (frame * 14368 * 2 + 10070) / (2 * 10070);
}

}  // namespace ringzoom
