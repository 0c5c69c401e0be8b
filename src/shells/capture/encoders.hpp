// Frame encoders of the capture tool. Each takes the frames it is given (with
// the DAC that colours them) and writes them to its output; finish() makes
// the output final. Failures throw OutputError or PipeClosed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ringzoom/types.hpp"
#include "shells/capture/frame_pattern.hpp"

namespace ringzoom {

// Of the frames given so far, those whose bytes have been made and handed to
// the output, and how many bytes that is with the headers. The rest are still
// being compressed on threads, or held in a video encoder's look-ahead.
struct Encoded {
    long long frames = 0;  // a GIF or video image stands for the frames until the next
    std::uint64_t bytes = 0;
};

class Encoder {
public:
    virtual ~Encoder() = default;
    // `number` counts demo frames from 1.
    virtual void frame(const Frame& frame, long long number, const Palette& dac) = 0;
    virtual void finish() = 0;
    virtual Encoded encoded() const = 0;
};

// The frame's indices, each pixel repeated `scale` times across and down.
std::vector<std::uint8_t> upscale(const Frame& frame, int scale);

// The frame at 4:3 with square pixels, (320 x 240) * scale, as the window
// shows it: 0x00RRGGBB, row after row.
std::vector<std::uint32_t> square_picture(const Frame& frame, const Palette& dac, int scale);

// 64000 palette indices a frame, concatenated.
std::unique_ptr<Encoder> make_raw_encoder(const std::string& path);

// One indexed PNG a frame; with a pattern, each frame is named by its number.
// With `threads` > 1 that many images are compressed at once; they are still
// written, and put in place, one by one in order.
// `compression` is zlib's level, 1 (fastest) to 9 (smallest).
// `square`: 8-bit RGB at 4:3 with square pixels (the window's scaling).
std::unique_ptr<Encoder> make_png_encoder(const std::string& path, std::optional<FramePattern> pattern,
                                          int scale, int threads = 1, int compression = 6, bool square = false);

// One looping GIF of the frames first..first+count-1, sampled at `fps`
// (at most half the refresh rate) with delays that keep the demo's pace.
// `square`: at 4:3 with square pixels, each blended seam pixel the nearest
// palette colour. With `threads` > 1 that many images are compressed at
// once, written in order: the same bytes.
std::unique_ptr<Encoder> make_gif_encoder(const std::string& path, long long first,
                                          long long count, double fps, int scale, bool square = false,
                                          int threads = 1);

// YUV4MPEG2, 4:4:4 full-range BT.601, at the exact refresh rate; with
// `threads` > 1 frames are converted on that many threads, written in order.
std::unique_ptr<Encoder> make_y4m_encoder(const std::string& path, int scale, int threads = 1);

enum class VideoFormat { mp4, webm, mkv };  // H.264, VP9, H.264

struct VideoSettings {
    VideoFormat format = VideoFormat::mp4;
    int width = 1280, height = 960;  // even; the 4:3 picture letterboxed in it
    int fps_num = 0, fps_den = 1;     // 0: every frame at the refresh rate, 125875/1796
    int crf = 20;                     // the encoder's constant quality: lower is better and bigger
    int threads = 1;
    long long first = 1;              // the first frame given, for sampling at another rate
};

// A video of the frames, limited-range BT.601 4:2:0 with its colour tags.
std::unique_ptr<Encoder> make_video_encoder(const std::string& path, const VideoSettings& settings);

// 0x00RRGGBB pixels to limited-range BT.601 4:2:0 (even width and height):
// each chroma sample from the mean of its 2x2 pixels.
void rgb_to_yuv420_bt601(const std::uint32_t* rgb, int width, int height, std::uint8_t* y, int y_pitch,
                         std::uint8_t* cb, int cb_pitch, std::uint8_t* cr, int cr_pitch);

// GIF timing: the frame (counted from 0) that image k shows, and the time in
// hundredths of a second at which frame n starts, rounded to nearest. The
// delay of an image is the difference of the start times around it, so the
// rounding never adds up to drift.
long long gif_image_frame(long long image, double fps);
long long gif_centiseconds_at_frame(long long frame);

// Y, Cb, Cr (full-range BT.601) of an 8-bit RGB colour.
void rgb_to_ycbcr(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t out[3]);

}  // namespace ringzoom
