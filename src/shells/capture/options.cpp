/*
 * Turns the capture command line into one checked CaptureOptions. parse_capture_options first
 * collects the options as raw values, then reads them in dependency order: output and frame range,
 * format, scale and size, and last the settings that only some formats accept. The format decides
 * which later options are refused and which defaults apply, so it must be known before them.
 * Mistakes end in a refusal tied to the option at fault, or in a UsageError where two options
 * clash or one is missing.
 */
#include "shells/capture/options.hpp"

#include <cmath>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <numeric>

#include "host/picture_box.hpp"
#include "shells/capture/frames_ahead.hpp"
#include "vga/retrace_timing.hpp"

namespace ringzoom {

namespace {

// At this limit a video sized by --scale is 5120x3840 (320x240 times 16), inside the video limits
// below, so only --size needs checking against them.
constexpr int MAX_SCALE = 16;
constexpr int MAX_JOBS = 256;
const double MAX_GIF_FPS = retrace_timing::REFRESH_HZ / 2;  // every 2nd frame
// A GIF delay is a 16-bit count of 1/100 s: at this rate an image lasts about
// 625 s, well inside it (an image's delay is at most 100 / fps + 5).
constexpr double MIN_GIF_FPS = 0.0016;
// Video: 4:2:0 needs even sides; H.264's largest level takes 8K UHD.
constexpr long long MIN_VIDEO_SIDE = 16;
// Width and height are held to their own limits, so an upright 4320x7680 is refused although its
// area is the same.
constexpr long long MAX_VIDEO_WIDTH = 7680, MAX_VIDEO_HEIGHT = 4320;
constexpr int DEFAULT_VIDEO_SCALE = 4;  // 1280x960
constexpr int DEFAULT_H264_CRF = 20, DEFAULT_VP9_CRF = 32;

std::string extension_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "out.d/frame" has no extension, while
    // "out.d/frame.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The video member only has meaning when format is CaptureFormat::video; for the others it stays
// at its mp4 default.
struct NamedFormat {
    CaptureFormat format;
    VideoFormat video = VideoFormat::mp4;
};

// Names must be lower case, as extension_of makes them. An unknown name, or the empty one of a
// path without extension, gives nullopt and leaves the message to the caller.
std::optional<NamedFormat> format_named(const std::string& name) {
    if (name == "raw") return NamedFormat{CaptureFormat::raw};
    if (name == "png") return NamedFormat{CaptureFormat::png};
    if (name == "gif") return NamedFormat{CaptureFormat::gif};
    if (name == "y4m") return NamedFormat{CaptureFormat::y4m};
    if (name == "mp4") return NamedFormat{CaptureFormat::video, VideoFormat::mp4};
    if (name == "webm") return NamedFormat{CaptureFormat::video, VideoFormat::webm};
    if (name == "mkv") return NamedFormat{CaptureFormat::video, VideoFormat::mkv};
    return std::nullopt;
}

const char* const FORMAT_NAMES = "raw, png, gif, y4m, mp4, webm or mkv";

// "1280x960": each even, within what the encoders take.
void video_size(const Value& given, VideoSettings& video) {
    const std::string& text = given.text();
    const auto x = text.find('x');
    if (x == std::string::npos) given.refuse("give WIDTHxHEIGHT, such as 1280x960");
    // Each side is read as a value of its own under the name --size, so a bad number is reported
    // against that option. The split is at the first x.
    const long long w = Value("--size", text.substr(0, x), false).whole(1);
    const long long h = Value("--size", text.substr(x + 1), false).whole(1);
    if (w % 2 || h % 2) given.refuse("width and height must be even (4:2:0 video)");
    if (w < MIN_VIDEO_SIDE || h < MIN_VIDEO_SIDE || w > MAX_VIDEO_WIDTH || h > MAX_VIDEO_HEIGHT)
        given.refuse("must be from " + std::to_string(MIN_VIDEO_SIDE) + "x" + std::to_string(MIN_VIDEO_SIDE) + " to " +
                     std::to_string(MAX_VIDEO_WIDTH) + "x" + std::to_string(MAX_VIDEO_HEIGHT));
    video.width = static_cast<int>(w);
    video.height = static_cast<int>(h);
}

// A rate as a fraction: whole numbers exactly, others to 1/1000 (29.97 is
// 2997/100); the refresh rate itself is the default's exact fraction.
void video_rate(const Value& given, VideoSettings& video) {
    // The upper bound has half a thousandth of slack, since the rate is shown to users rounded to
    // 70.086.
    const double f = given.real(1, retrace_timing::REFRESH_HZ + 5e-4, "from 1 to 70.086 (the refresh rate, the default)");
    // The exact rate is 125875/1796, about 70.0863, so a typed 70.086 lands here and keeps the
    // exact fraction already in video instead of becoming 35043/500.
    if (f >= retrace_timing::REFRESH_HZ - 5e-4) return;
    // Thousandths reduced by their common divisor: 23.976 becomes 23976/1000, and dividing both by
    // 8 gives 2997/125. The rate is below 71 here, so both parts fit an int.
    long long num = std::llround(f * 1000), den = 1000;
    const long long common = std::gcd(num, den);
    video.fps_num = static_cast<int>(num / common);
    video.fps_den = static_cast<int>(den / common);
}

}  // namespace

CaptureOptions parse_capture_options(int argc, char** argv) {
    OptionTable table("ringzoom-capture", "Usage: ringzoom-capture -o PATH [OPTIONS]",
                      "The ringzoom demo without a display, frame-exact, written as raw indices, PNG, GIF, Y4M, or "
                      "MP4, WebM and Matroska video.",
                      RINGZOOM_VERSION);
    // Each value as given; read once they are all in, as some depend on others.
    std::optional<Value> output, frames, seconds, start, stage, format, scale, fps, jobs, compression, aspect, size, crf;
    // The setter holds a reference to the optional it fills, so the optionals must outlive the
    // table.parse call below.
    const auto keep = [](std::optional<Value>& into) { return [&into](const Value& v) { into = v; }; };
    table.value("-o, --output", "PATH", "output file; \"-\" writes to standard output (raw, y4m and video, with "
                                        "--format); in a PNG name %04d is the frame number, %% a %", keep(output));
    table.value("-n, --frames", "N", "how many frames to write (default 700, ten seconds)", keep(frames));
    table.value("--seconds", "S", "instead of --frames: S seconds of animation at 70.086 Hz", keep(seconds));
    table.value("--start", "K", "first frame to write, counting from 1 (default 1), in about the same time for "
                                "any K", keep(start));
    table.value("--stage", "NAME", "which frame: shown (the default: what the screen shows), rings (the ring "
                                   "field's, before the rotozoomer), rotozoom (the rotozoomer's, before the trail "
                                   "blend)", keep(stage));
    table.value("-f, --format", "NAME", "raw | png | gif | y4m | mp4 (H.264) | webm (VP9) | mkv (H.264); default "
                                        "from the extension of PATH", keep(format));
    table.value("--scale", "N", "integer nearest-neighbour upscale for png, gif and y4m (default 1); video: "
                                "320x240 times N (default 4: 1280x960)", keep(scale));
    table.value("--fps", "F", "gif: images per second, 0.0016 to 35.043 (default 35.043, every 2nd frame); video: "
                              "1 to 70.086 (default: the refresh rate, 125875/1796, every frame)", keep(fps));
    table.value("-j, --jobs", "N", "worker threads for the frames, the PNG images and the video encoder (default: "
                                   "the cores available); raw, png, gif and y4m output is the same for every "
                                   "count", keep(jobs));
    table.value("--aspect", "4:3", "png and gif: 4:3 for square pixels at 4:3 (320x240 times --scale, scaled as "
                                   "the window does); default: the exact 320x200 (video is always 4:3)", keep(aspect));
    table.value("--size", "WxH", "video: WIDTHxHEIGHT, even, the 4:3 picture letterboxed in it (default "
                                 "1280x960)", keep(size));
    table.value("--crf", "Q", "video: constant quality, lower is better and bigger: H.264 0 to 51 (default 20), "
                              "VP9 0 to 63 (default 32)", keep(crf));
    table.value("--compression", "L", "png only: zlib level from 1 (fastest) to 9 (smallest); default 6",
                keep(compression));
    if (!table.parse(argc, argv)) std::exit(0);
    if (!output) throw UsageError("--output is required (see --help)");
    if (output->text().empty()) output->refuse("no file named (\"-\" is standard output)");
    const std::string& path = output->text();

    CaptureOptions o;
    o.output = path;
    if (frames && seconds) throw UsageError("--frames and --seconds: give one or the other");
    if (frames) o.frames = frames->whole(1);
    if (seconds) {
        // The range is left wide open so that the checks below can give their own messages.
        const double s = seconds->real(-1e300, 1e300, "");
        if (s <= 0) seconds->refuse("must be more than 0");
        // This bound also keeps the product below within a long long: 1e9 seconds is about 7.0e10
        // frames.
        if (s > 1e9) seconds->refuse("too large");
        // Rounded to the nearest frame: 10 seconds is 700.86 frames and gives 701, one more than
        // the default count. 0.007 seconds is 0.49 frames, rounds to 0 and is refused.
        o.frames = std::llround(s * retrace_timing::REFRESH_HZ);
        if (o.frames < 1) seconds->refuse("less than one frame");
    }
    if (start) o.start = start->whole(1);
    // Each is held to 2^40 by itself, so adding the two later cannot overflow a long long.
    if (o.start > (1LL << 40) || o.frames > (1LL << 40)) throw UsageError("--start plus --frames: too large");

    if (stage) {
        const std::string name = stage->one_of({"shown", "rings", "rotozoom"});
        o.stage = name == "rings" ? Stage::rings : name == "rotozoom" ? Stage::rotozoom : Stage::shown;
    }

    std::optional<NamedFormat> named;
    if (format) {
        // This list must match the names in format_named: one accepted here but unknown there
        // would leave named empty where it is dereferenced below.
        named = format_named(format->one_of({"raw", "png", "gif", "y4m", "mp4", "webm", "mkv"}));
    } else if (path == "-") {
        // Standard output has no extension to go by. The code after this branch relies on refuse()
        // not returning, as named is still empty.
        output->refuse("give --format raw, y4m, mp4, webm or mkv for standard output");
    } else {
        named = format_named(extension_of(path));
        if (!named) output->refuse(std::string("unknown extension; give --format ") + FORMAT_NAMES);
    }
    o.format = named->format;
    o.video.format = named->video;
    const bool video = o.format == CaptureFormat::video;
    if (path == "-" && (o.format == CaptureFormat::png || o.format == CaptureFormat::gif))
        output->refuse("png and gif cannot go to standard output (raw and y4m can)");

    // The default depends on the format, so this has to follow the choice of format: 4 for video,
    // 1 for the rest.
    o.scale = scale ? static_cast<int>(scale->whole(1, MAX_SCALE)) : video ? DEFAULT_VIDEO_SCALE : 1;
    if (video) {
        if (size && scale) throw UsageError("--size and --scale: give one or the other");
        // Without --size the picture fills the video exactly: 320x240 times the scale, which is
        // even on both sides for any scale.
        o.video.width = PICTURE_UNIT_W * o.scale;
        o.video.height = PICTURE_UNIT_H * o.scale;
        if (size) video_size(*size, o.video);
    } else if (size) {
        size->refuse("only for video (mp4, webm, mkv)");
    }
    // For raw the default scale is 1, so any other value was given by the user and scale is set
    // here. An explicit --scale 1 passes.
    if (o.scale != 1 && o.format == CaptureFormat::raw) scale->refuse("raw frames are always 320x200 (png, gif and y4m scale)");

    o.jobs = jobs ? static_cast<int>(jobs->whole(1, MAX_JOBS)) : available_cores();

    if (compression) {
        if (o.format != CaptureFormat::png) compression->refuse("only for png");
        o.compression = static_cast<int>(compression->whole(1, 9));
    }

    if (aspect) {
        if (aspect->text() != "4:3") aspect->refuse("only 4:3 (or none: the exact 320x200)");
        // Video accepts the option although it changes nothing there, being 4:3 already; raw and
        // y4m refuse it.
        if (o.format != CaptureFormat::png && o.format != CaptureFormat::gif && !video)
            aspect->refuse("only for png, gif and video");
        o.square = true;
    }

    // Only webm is VP9; mkv carries H.264 like mp4 and shares its default and its limit of 51.
    o.video.crf = o.video.format == VideoFormat::webm ? DEFAULT_VP9_CRF : DEFAULT_H264_CRF;
    if (crf) {
        if (!video) crf->refuse("only for video (mp4, webm, mkv)");
        const bool vp9 = o.video.format == VideoFormat::webm;
        // Read without an upper limit, so that the check below can name the codec: 60 is accepted
        // for webm and refused for mp4.
        const long long q = crf->whole(0);
        if (q > (vp9 ? 63 : 51)) crf->refuse(vp9 ? "must be from 0 to 63 for VP9" : "must be from 0 to 51 for H.264");
        o.video.crf = static_cast<int>(q);
    }
    // Copied for the encoder, so both lines must come after jobs and start have their final
    // values.
    o.video.threads = o.jobs;
    o.video.first = o.start;

    o.gif_fps = MAX_GIF_FPS;
    if (fps && video) {
        video_rate(*fps, o.video);
    } else if (fps) {
        if (o.format != CaptureFormat::gif) fps->refuse("only for gif and video");
        // The slack above the maximum lets a value rounded up through, such as 35.0435; the min
        // below then brings it back to the exact half of the refresh rate.
        const double f = fps->real(MIN_GIF_FPS, MAX_GIF_FPS + 5e-4,
                                   "from 0.0016 to 35.043 (a GIF delay is at most 655.35 s, and one under 2/100 s "
                                   "plays as 1/10 s)");
        o.gif_fps = std::min(f, MAX_GIF_FPS);
    }

    if (o.format == CaptureFormat::png) {
        try {
            // The pattern is empty when the name has no number field. A malformed one throws, and
            // is turned into a refusal of --output like other mistakes.
            o.pattern = FramePattern::parse(path);
        } catch (const std::invalid_argument& e) {
            output->refuse(e.what());
        }
        // Without a number field each image would go to the same name. A single frame may have a
        // field or not.
        if (o.frames > 1 && !o.pattern)
            output->refuse(std::to_string(o.frames) + " frames need a number field in the name, such as shot%04d.png");
        // One rule for PNG names, one image or many: %% is a %.
        if (!o.pattern) o.output = FramePattern::literal(path);
    }
    return o;
}

}  // namespace ringzoom
