// One animated GIF through giflib: the DAC as the global colour table, a
// NETSCAPE2.0 block for endless looping, one image per sample of the
// animation at the GIF's rate, delays from the 70.086 Hz clock.
//
// Every image of a GIF has an LZW stream of its own, begun afresh, so the
// images are compressed on the worker threads, each by a giflib encoder of
// its own into memory (its file header dropped), and written in order
// between the header and the trailer: the same bytes for any thread count.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <new>
#include <unordered_map>

#include "shells/capture/encoders.hpp"
#include "shells/capture/ordered_work.hpp"
#include "shells/capture/output_file.hpp"
#include "host/dac_colours.hpp"
#include "host/picture_box.hpp"

namespace ringzoom {

namespace {

[[noreturn]] void giflib_failed(int error) {
    if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    const char* text = GifErrorString(error);
    throw OutputError(std::string("giflib: ") + (text ? text : "cannot encode"));
}

int append_to_vector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// One image as it stands in the file: its graphic control extension (the
// delay), its descriptor and its LZW stream.
std::vector<std::uint8_t> gif_image(const std::vector<std::uint8_t>& indices, int w, int h, int delay,
                                    const GifColorType (&colours)[PALETTE_ENTRIES]) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append_to_vector, &error);
    if (!gif) giflib_failed(error);
    const auto check = [&](int status) {
        if (status == GIF_OK) return;
        const int why = gif->Error;
        EGifCloseFile(gif, nullptr);
        giflib_failed(why);
    };
    ColorMapObject* map = GifMakeMapObject(PALETTE_ENTRIES, colours);
    if (!map) {
        EGifCloseFile(gif, nullptr);
        throw std::bad_alloc();
    }
    const int status = EGifPutScreenDesc(gif, w, h, 8, 0, map);  // the same code size as the file's
    GifFreeMapObject(map);
    check(status);
    const std::size_t header = out.size();
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    check(EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr));
    for (int y = 0; y < h; ++y)
        check(EGifPutLine(gif, const_cast<GifPixelType*>(&indices[std::size_t(y) * w]), w));
    if (EGifCloseFile(gif, &error) != GIF_OK) giflib_failed(error);
    // Without this encoder's own header and trailer.
    return {out.begin() + static_cast<std::ptrdiff_t>(header), out.end() - 1};
}

class GifEncoder final : public Encoder {
public:
    GifEncoder(const std::string& path, long long first, long long count, double fps, int scale, bool square,
               int threads)
        : out_(path), first_(first), count_(count), fps_(fps), scale_(scale), square_(square), work_(threads) {}

    ~GifEncoder() override {
        // Reached with gif_ still set only when finish was not called, as when an error unwinds.
        // Closing may still call write_out, which is possible because out_ is destroyed only after
        // this body.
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
        const int delay = static_cast<int>(gif_centiseconds_at_frame(end) - gif_centiseconds_at_frame(relative));
        const int w = width(), h = height();
        ++image_;
        ends_.push_back(end);  // this image stands for the frames until the next
        if (square_) {
            work_.submit([indices = square_indices(frame, dac), w, h, delay, this] {
                return gif_image(indices, w, h, delay, colours_);
            }, write_);
        } else {
            work_.submit([frame, scale = scale_, w, h, delay, this] {
                return gif_image(upscale(frame, scale), w, h, delay, colours_);
            }, write_);
        }
    }

    void finish() override {
        if (gif_) work_.drain(write_);
        GifFileType* gif = gif_;
        gif_ = nullptr;
        int error = 0;
        if (EGifCloseFile(gif, &error) != GIF_OK) fail(error);
        out_.commit();
    }

    Encoded encoded() const override { return encoded_; }

private:
    // An image's bytes, in order, between giflib's header and trailer.
    void write(const std::vector<std::uint8_t>& image) {
        out_.write(image.data(), image.size());
        encoded_.bytes += image.size();
        encoded_.frames = ends_.front();
        ends_.pop_front();
    }

    static int write_out(GifFileType* gif, const GifByteType* data, int length) {
        auto* self = static_cast<GifEncoder*>(gif->UserData);
        // An exception must not pass through giflib's C code. It is kept here, and fail throws it
        // again once giflib has returned its error.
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
        for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
            const DacColour c = dac_colour(dac, i);
            colours_[i] = {c.red, c.green, c.blue};
        }
        ColorMapObject* map = GifMakeMapObject(PALETTE_ENTRIES, colours_);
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
        // Filled from the highest index down, so when several entries have the same colour the
        // lowest index is the one left. It is filled once, from the first image's DAC, as is the
        // global colour table: the frames of a run are expected to share one palette.
        if (index_of_.empty())
            for (int i = static_cast<int>(PALETTE_ENTRIES) - 1; i >= 0; --i) index_of_[rgb[i]] = static_cast<std::uint8_t>(i);
        const std::vector<std::uint32_t> picture = square_picture(frame, dac, scale_);
        std::vector<std::uint8_t> indices(picture.size());
        for (std::size_t p = 0; p < picture.size(); ++p) {
            auto found = index_of_.find(picture[p]);
            if (found == index_of_.end()) {
                // Squared distance in RGB, with -1 for nothing tried yet. From 0x102030 to
                // 0x102233 the differences are 0, -2 and -3, which gives 13. The strict comparison
                // keeps the lowest index on a tie.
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
                // Kept for the rest of the run, so the palette is searched once for each distinct
                // blended colour.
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
        giflib_failed(error);
    }

    OutputFile out_;
    long long first_, count_;
    double fps_;
    int scale_;
    bool square_;
    std::unordered_map<std::uint32_t, std::uint8_t> index_of_;  // colour -> palette index
    GifColorType colours_[PALETTE_ENTRIES]{};  // the global colour table, set at the first image
    GifFileType* gif_ = nullptr;
    long long image_ = 0;
    std::deque<long long> ends_;  // of the images in hand: the frame each lasts until
    Encoded encoded_;
    bool ended_ = false;
    std::exception_ptr write_error_;
    OrderedWork::Take write_ = [this](std::vector<std::uint8_t>& image) { write(image); };
    OrderedWork work_;  // last: its threads stop before the rest goes
};

}  // namespace

std::unique_ptr<Encoder> make_gif_encoder(const std::string& path, long long first, long long count,
                                          double fps, int scale, bool square, int threads) {
    return std::make_unique<GifEncoder>(path, first, count, fps, scale, square, threads);
}

}  // namespace ringzoom
