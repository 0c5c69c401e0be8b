// ringzoom-web-still (WebAssembly, for Node): a still of the demo for the
// web page's icons and link preview, made by the same pipeline as the page.
//
//   still OUT K        frame K as shown: 64000 palette indices, then the
//                      256 DAC colours as 8-bit red, green, blue (768 bytes)
//   still OUT K W H    frame K's 4:3 picture at W x H by the window's
//                      scaler, as W*H*3 bytes of red, green, blue
// written to the file OUT (the Node build reaches the real file system).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "driver/seek.hpp"
#include "effects/palette.hpp"
#include "host/dac_colours.hpp"
#include "host/picture_scaler.hpp"

int main(int argc, char** argv) {
    using namespace ringzoom;
    if (argc != 3 && argc != 5) return 2;
    const long long frame = std::atoll(argv[2]);
    if (frame < 1) return 2;
    auto state = std::make_unique<LoopState>();
    loop_state_after(frame, *state);  // blur after frame K: what K shows
    Palette palette{};
    build_palette(palette);  // as loaded into the DAC: 6-bit levels
    const auto colours = dac_rgb888(palette);
    std::vector<unsigned char> out;
    if (argc == 3) {
        out.assign(state->blur.begin(), state->blur.end());
        for (const std::uint32_t c : colours) out.insert(out.end(), {static_cast<unsigned char>(c >> 16),
                                                                     static_cast<unsigned char>(c >> 8),
                                                                     static_cast<unsigned char>(c)});
    } else {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
        if (w < 1 || h < 1 || w > 4096 || h > 4096) return 2;
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(w) * h);
        PictureScaler(w, h).scale(state->blur, colours.data(), picture.data(), w * 4);
        for (const std::uint32_t c : picture) out.insert(out.end(), {static_cast<unsigned char>(c >> 16),
                                                                     static_cast<unsigned char>(c >> 8),
                                                                     static_cast<unsigned char>(c)});
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
