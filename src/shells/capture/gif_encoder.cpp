// One animated GIF through giflib: the DAC as the global colour table, a
// NETSCAPE2.0 block for endless looping, one image per sample of the
// animation at the GIF's rate, delays from the 70.086 Hz clock.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "shells/capture/encoders.hpp"
#include "shells/capture/output_file.hpp"
#include "host/dac_colours.hpp"
#include "host/picture_box.hpp"

namespace ringzoom {

namespace {

class GifEncoder final : public Encoder {
public:
    GifEncoder(const std::string& path, long long first, long long count, double fps, int scale, bool square)
        : out_(path), first_(first), count_(count), fps_(fps), scale_(scale), square_(square) {}

    ~GifEncoder() override {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }

    void frame(const Frame& frame, long long number, const Palette& dac) override {
        const long long relative = number - first_;
        if (ended_ || relative != gif_image_frame(image_, fps_)) return;  // between samples
        if (!gif_) start(dac);
        // This image lasts until the next sample, or the end of the run. A
        // last image shorter than 2/100 s (which players stretch to 1/10 s)
        // is not made; this one lasts to the end instead.
        long long end = std::min(gif_image_frame(image_ + 1, fps_), count_);
        const long long after = gif_image_frame(image_ + 2, fps_);
        if (end < count_ && after >= count_ &&
            gif_centiseconds_at_frame(count_) - gif_centiseconds_at_frame(end) < 2) {
            end = count_;
        }
        ended_ = end == count_;
        const long long delay = gif_centiseconds_at_frame(end) - gif_centiseconds_at_frame(relative);

        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = static_cast<int>(delay);
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
        const int w = width(), h = height();
        check(EGifPutImageDesc(gif_, 0, 0, w, h, false, nullptr));
        std::vector<std::uint8_t> indices = square_ ? square_indices(frame, dac) : upscale(frame, scale_);
        for (int y = 0; y < h; ++y) check(EGifPutLine(gif_, &indices[std::size_t(y) * w], w));
        ++image_;
        encoded_.frames = end;  // this image stands for the frames until the next
    }

    void finish() override {
        GifFileType* gif = gif_;
        gif_ = nullptr;
        int error = 0;
        if (EGifCloseFile(gif, &error) != GIF_OK) fail(error);
        out_.commit();
    }

    Encoded encoded() const override { return encoded_; }

private:
    static int write_out(GifFileType* gif, const GifByteType* data, int length) {
        auto* self = static_cast<GifEncoder*>(gif->UserData);
        try {
            self->out_.write(data, static_cast<std::size_t>(length));
            self->encoded_.bytes += static_cast<std::uint64_t>(length);
            return length;
        } catch (...) {
            self->write_error_ = std::current_exception();
            return 0;  // giflib reports the short write as an error
        }
    }

    void start(const Palette& dac) {
        int error = 0;
        gif_ = EGifOpen(this, write_out, &error);
        if (!gif_) fail(error);
        GifColorType colours[PALETTE_ENTRIES];
        for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
            const DacColour c = dac_colour(dac, i);
            colours[i] = {c.red, c.green, c.blue};
        }
        ColorMapObject* map = GifMakeMapObject(PALETTE_ENTRIES, colours);
        EGifSetGifVersion(gif_, true);
        const int status = EGifPutScreenDesc(gif_, width(), height(), 8, 0, map);
        GifFreeMapObject(map);
        check(status);
        // Loop forever: NETSCAPE2.0, sub-block 1, loop count 0.
        static const GifByteType loop[3] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
        check(EGifPutExtensionBlock(gif_, 3, loop));
        check(EGifPutExtensionTrailer(gif_));
    }

    int width() const { return (square_ ? PICTURE_UNIT_W : SCREEN_WIDTH) * scale_; }
    int height() const { return (square_ ? PICTURE_UNIT_H : SCREEN_HEIGHT) * scale_; }

    // The 4:3 picture in palette indices: a colour of the palette is its own
    // index, a blended seam colour the nearest palette colour's (remembered).
    std::vector<std::uint8_t> square_indices(const Frame& frame, const Palette& dac) {
        const auto rgb = dac_rgb888(dac);
        if (index_of_.empty())
            for (int i = static_cast<int>(PALETTE_ENTRIES) - 1; i >= 0; --i) index_of_[rgb[i]] = static_cast<std::uint8_t>(i);
        const std::vector<std::uint32_t> picture = square_picture(frame, dac, scale_);
        std::vector<std::uint8_t> indices(picture.size());
        for (std::size_t p = 0; p < picture.size(); ++p) {
            auto found = index_of_.find(picture[p]);
            if (found == index_of_.end()) {
                long best = -1;
                std::uint8_t nearest = 0;
                for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
                    const long dr = long(picture[p] >> 16 & 255) - long(rgb[i] >> 16 & 255);
                    const long dg = long(picture[p] >> 8 & 255) - long(rgb[i] >> 8 & 255);
                    const long db = long(picture[p] & 255) - long(rgb[i] & 255);
                    const long d = dr * dr + dg * dg + db * db;
                    if (best < 0 || d < best) {
                        best = d;
                        nearest = static_cast<std::uint8_t>(i);
                    }
                }
                found = index_of_.emplace(picture[p], nearest).first;
            }
            indices[p] = found->second;
        }
        return indices;
    }

    void check(int status) {
        if (status != GIF_OK) fail(gif_ ? gif_->Error : 0);
    }

    [[noreturn]] void fail(int error) {
        if (write_error_) std::rethrow_exception(write_error_);
        const char* text = GifErrorString(error);
        throw OutputError(std::string("giflib: ") + (text ? text : "cannot encode"));
    }

    OutputFile out_;
    long long first_, count_;
    double fps_;
    int scale_;
    bool square_;
    std::unordered_map<std::uint32_t, std::uint8_t> index_of_;  // colour -> palette index
    GifFileType* gif_ = nullptr;
    long long image_ = 0;
    Encoded encoded_;
    bool ended_ = false;
    std::exception_ptr write_error_;
};

}  // namespace

std::unique_ptr<Encoder> make_gif_encoder(const std::string& path, long long first, long long count,
                                          double fps, int scale, bool square) {
    return std::make_unique<GifEncoder>(path, first, count, fps, scale, square);
}

}  // namespace ringzoom
