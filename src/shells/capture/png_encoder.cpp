// Indexed PNG stills through libpng, encoded in memory (so no write error
// ever has to cross libpng's longjmp) and then written out.
#include <png.h>

#include <csetjmp>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "shells/capture/encoders.hpp"
#include "shells/capture/output_file.hpp"
#include "shells/capture/ordered_work.hpp"
#include "host/dac_colours.hpp"
#include "host/picture_box.hpp"

namespace ringzoom {

namespace {

void append_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng's complaints are kept, not printed: the tool says one line.
struct PngTrouble {
    std::string message;
};

void keep_error(png_structp png, png_const_charp message) {
    static_cast<PngTrouble*>(png_get_error_ptr(png))->message = message ? message : "";
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// Indexed at the frame's own 320x200 (times the scale), or RGB at 4:3; the
// size comes in as parameters, which setjmp leaves alone.
std::vector<std::uint8_t> encode_png_sized(const Frame& frame, const Palette& dac, int scale, int compression,
                                           bool square, const png_uint_32 w, const png_uint_32 h) {
    std::vector<std::uint8_t> indices, rgb;
    if (square) {
        const std::vector<std::uint32_t> picture = square_picture(frame, dac, scale);
        rgb.resize(picture.size() * 3);
        for (std::size_t i = 0; i < picture.size(); ++i) {
            rgb[3 * i] = static_cast<std::uint8_t>(picture[i] >> 16);
            rgb[3 * i + 1] = static_cast<std::uint8_t>(picture[i] >> 8);
            rgb[3 * i + 2] = static_cast<std::uint8_t>(picture[i]);
        }
    } else {
        indices = upscale(frame, scale);
    }
    std::vector<std::uint8_t> out;
    PngTrouble trouble;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &trouble, keep_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        // What libpng cannot do without memory is a memory failure like any other.
        if (!png || !info || trouble.message.find("memory") != std::string::npos) throw std::bad_alloc();
        throw OutputError("libpng could not encode a frame: " + trouble.message);
    }
    png_set_write_fn(png, &out, append_to_vector, nullptr);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, w, h, 8, square ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (square) {
        png_set_pHYs(png, info, 1, 1, PNG_RESOLUTION_UNKNOWN);  // square pixels
        png_write_info(png, info);
        for (png_uint_32 y = 0; y < h; ++y) png_write_row(png, &rgb[std::size_t(y) * w * 3]);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }
    png_color colours[PALETTE_ENTRIES];
    for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
        const DacColour c = dac_colour(dac, i);
        colours[i] = {c.red, c.green, c.blue};
    }
    png_set_PLTE(png, info, colours, PALETTE_ENTRIES);
    // Mode 13h pixels are 1.2 times as tall as wide: 6 across to 5 down.
    png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < h; ++y) png_write_row(png, &indices[std::size_t(y) * w]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> encode_png(const Frame& frame, const Palette& dac, int scale, int compression, bool square) {
    const png_uint_32 w = (square ? PICTURE_UNIT_W : SCREEN_WIDTH) * scale,
                      h = (square ? PICTURE_UNIT_H : SCREEN_HEIGHT) * scale;
    return encode_png_sized(frame, dac, scale, compression, square, w, h);
}

class PngEncoder final : public Encoder {
public:
    PngEncoder(std::string path, std::optional<FramePattern> pattern, int scale, int threads, int compression,
               bool square)
        : path_(std::move(path)), pattern_(std::move(pattern)), scale_(scale), compression_(compression),
          square_(square), work_(threads) {}

    // Each image is in place as soon as it is complete (and those before
    // it), so memory stays flat however many there are, and a failure
    // leaves only whole images.
    void frame(const Frame& frame, long long number, const Palette& dac) override {
        numbers_.push_back(number);
        work_.submit([frame, dac, scale = scale_, level = compression_, square = square_] {
            return encode_png(frame, dac, scale, level, square);
        }, write_);
    }

    void finish() override { work_.drain(write_); }
    Encoded encoded() const override { return encoded_; }

private:
    void write(const std::vector<std::uint8_t>& png) {
        const long long number = numbers_.front();
        numbers_.pop_front();
        OutputFile file(pattern_ ? pattern_->name(number) : path_);
        file.write(png.data(), png.size());
        file.commit();
        ++encoded_.frames;
        encoded_.bytes += png.size();
    }

    std::string path_;
    std::optional<FramePattern> pattern_;
    int scale_;
    int compression_;
    bool square_;
    std::deque<long long> numbers_;  // of the images in hand, in order
    Encoded encoded_;
    OrderedWork::Take write_ = [this](std::vector<std::uint8_t>& png) { write(png); };
    OrderedWork work_;  // last: its threads stop before the rest goes
};

}  // namespace

std::unique_ptr<Encoder> make_png_encoder(const std::string& path, std::optional<FramePattern> pattern,
                                          int scale, int threads, int compression, bool square) {
    return std::make_unique<PngEncoder>(path, std::move(pattern), scale, threads, compression, square);
}

}  // namespace ringzoom
