// One animated GIF through giflib: the DAC as the global colour table, a
// NETSCAPE2.0 block for endless looping, one image per sample of the
// animation at the GIF's rate, delays from the 70.086 Hz clock.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "shells/capture/encoders.hpp"
#include "shells/capture/output_file.hpp"
#include "vga/dac_colours.hpp"

namespace ringzoom {

namespace {

class GifEncoder final : public Encoder {
public:
    GifEncoder(const std::string& path, long long first, long long count, double fps, int scale)
        : out_(path), first_(first), count_(count), fps_(fps), scale_(scale) {}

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
        const int w = SCREEN_WIDTH * scale_, h = SCREEN_HEIGHT * scale_;
        check(EGifPutImageDesc(gif_, 0, 0, w, h, false, nullptr));
        std::vector<std::uint8_t> indices = upscale(frame, scale_);
        for (int y = 0; y < h; ++y) check(EGifPutLine(gif_, &indices[std::size_t(y) * w], w));
        ++image_;
    }

    void finish() override {
        GifFileType* gif = gif_;
        gif_ = nullptr;
        int error = 0;
        if (EGifCloseFile(gif, &error) != GIF_OK) fail(error);
        out_.commit();
    }

private:
    static int write_out(GifFileType* gif, const GifByteType* data, int length) {
        auto* self = static_cast<GifEncoder*>(gif->UserData);
        try {
            self->out_.write(data, static_cast<std::size_t>(length));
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
            colours[i].Red = expand_dac_level(dac[3 * i]);
            colours[i].Green = expand_dac_level(dac[3 * i + 1]);
            colours[i].Blue = expand_dac_level(dac[3 * i + 2]);
        }
        ColorMapObject* map = GifMakeMapObject(PALETTE_ENTRIES, colours);
        EGifSetGifVersion(gif_, true);
        const int status = EGifPutScreenDesc(gif_, SCREEN_WIDTH * scale_, SCREEN_HEIGHT * scale_, 8, 0, map);
        GifFreeMapObject(map);
        check(status);
        // Loop forever: NETSCAPE2.0, sub-block 1, loop count 0.
        static const GifByteType loop[3] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
        check(EGifPutExtensionBlock(gif_, 3, loop));
        check(EGifPutExtensionTrailer(gif_));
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
    GifFileType* gif_ = nullptr;
    long long image_ = 0;
    bool ended_ = false;
    std::exception_ptr write_error_;
};

}  // namespace

std::unique_ptr<Encoder> make_gif_encoder(const std::string& path, long long first, long long count,
                                          double fps, int scale) {
    return std::make_unique<GifEncoder>(path, first, count, fps, scale);
}

}  // namespace ringzoom
