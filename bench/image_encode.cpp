// ringzoom-image-encode sixel|kitty WIDTH HEIGHT FRAMES [START]: the
// terminal's image encoders alone, on FRAMES shown frames from START (default
// 300) at a WIDTHxHEIGHT box, as the terminal shell sends them: microseconds
// of CPU an image (the frames are made first and not counted) and bytes an
// image, one line of JSON. bench/terminal_cost.py sets it beside a peer
// encoder and beside the terminals themselves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "driver/demo.hpp"
#include "effects/palette.hpp"
#include "effects/rings.hpp"
#include "host/dac_colours.hpp"
#include "shells/terminal/image_encoder.hpp"

using namespace ringzoom;

namespace {

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: ringzoom-image-encode sixel|kitty WIDTH HEIGHT FRAMES [START]\n");
        return 2;
    }
    const std::string format = argv[1];
    ImageBox box;
    box.width_px = std::atoi(argv[2]);
    box.height_px = std::atoi(argv[3]);
    box.columns = std::max(1, box.width_px / 8);
    box.rows = std::max(1, box.height_px / 16);
    const int count = std::atoi(argv[4]);
    const long start = argc > 5 ? std::atol(argv[5]) : 300;
    if ((format != "sixel" && format != "kitty") || box.width_px < 1 || box.height_px < 1 || count < 1) return 2;

    Palette dac{};
    build_palette(dac);
    const auto rgb = dac_rgb888(dac);
    prepare_ring_tables();
    std::vector<Frame> shown(static_cast<std::size_t>(count));
    static Frame buffer, blur{}, sprite;
    float phase = 0.0f;
    for (long f = 1; f < start + count; ++f) {
        compose_frame(FrameBlocks{buffer, blur, sprite}, phase);
        buffer.fill(0);
        if (f >= start) shown[static_cast<std::size_t>(f - start)] = blur;
    }

    SixelEncoder sixel(256);
    std::size_t bytes = 0;
    const double begin = cpu_seconds();
    for (const Frame& frame : shown) {
        bytes += format == "sixel" ? sixel.encode(frame, rgb.data(), box).size() : kitty_image(frame, rgb.data(), box).size();
    }
    const double seconds = cpu_seconds() - begin;
    std::printf("{\"format\":\"%s\",\"width\":%d,\"height\":%d,\"images\":%d,\"us_an_image\":%.1f,"
                "\"bytes_an_image\":%zu}\n",
                format.c_str(), box.width_px, box.height_px, count, seconds * 1e6 / count, bytes / shown.size());
    return 0;
}
