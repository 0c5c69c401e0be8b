#include "shells/capture/options.hpp"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "shells/capture/frames_ahead.hpp"
#include "vga/retrace_timing.hpp"

namespace ringzoom {

namespace {

constexpr int MAX_SCALE = 16;
constexpr int MAX_JOBS = 256;
const double MAX_GIF_FPS = retrace_timing::REFRESH_HZ / 2;  // every 2nd frame
// A GIF delay is a 16-bit count of 1/100 s: at this rate an image lasts about
// 625 s, well inside it (an image's delay is at most 100 / fps + 5).
constexpr double MIN_GIF_FPS = 0.0016;
// Video: 4:2:0 needs even sides; H.264's largest level takes 8K UHD.
constexpr long long MIN_VIDEO_SIDE = 16;
constexpr long long MAX_VIDEO_WIDTH = 7680, MAX_VIDEO_HEIGHT = 4320;
constexpr int DEFAULT_VIDEO_SCALE = 4;  // 1280x960
constexpr int DEFAULT_H264_CRF = 20, DEFAULT_VP9_CRF = 32;

std::string quoted(const std::string& option, const std::string& value) {
    return option + " " + (value.empty() ? "''" : value);
}

long long whole_number(const std::string& option, const std::string& text, long long minimum) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) throw UsageError(quoted(option, text) + ": too large");
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError(quoted(option, text) + ": not a whole number");
    if (value < minimum) throw UsageError(quoted(option, text) + ": must be at least " + std::to_string(minimum));
    return value;
}

double real_number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        throw UsageError(quoted(option, text) + ": not a number");
    return value;
}

std::string extension_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

struct NamedFormat {
    CaptureFormat format;
    VideoFormat video = VideoFormat::mp4;
};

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
void video_size(const std::string& text, VideoSettings& video) {
    const auto x = text.find('x');
    if (x == std::string::npos) throw UsageError(quoted("--size", text) + ": give WIDTHxHEIGHT, such as 1280x960");
    const long long w = whole_number("--size", text.substr(0, x), 1);
    const long long h = whole_number("--size", text.substr(x + 1), 1);
    if (w % 2 || h % 2) throw UsageError(quoted("--size", text) + ": width and height must be even (4:2:0 video)");
    if (w < MIN_VIDEO_SIDE || h < MIN_VIDEO_SIDE || w > MAX_VIDEO_WIDTH || h > MAX_VIDEO_HEIGHT)
        throw UsageError(quoted("--size", text) + ": must be from " + std::to_string(MIN_VIDEO_SIDE) + "x" +
                         std::to_string(MIN_VIDEO_SIDE) + " to " + std::to_string(MAX_VIDEO_WIDTH) + "x" +
                         std::to_string(MAX_VIDEO_HEIGHT));
    video.width = static_cast<int>(w);
    video.height = static_cast<int>(h);
}

// A rate as a fraction: whole numbers exactly, others to 1/1000 (29.97 is
// 2997/100); the refresh rate itself is the default's exact fraction.
void video_rate(const std::string& text, VideoSettings& video) {
    const double f = real_number("--fps", text);
    if (!(f >= 1) || f > retrace_timing::REFRESH_HZ + 5e-4)
        throw UsageError(quoted("--fps", text) + ": must be from 1 to 70.086 (the refresh rate, the default)");
    if (f >= retrace_timing::REFRESH_HZ - 5e-4) return;
    long long num = std::llround(f * 1000), den = 1000;
    const long long common = std::gcd(num, den);
    video.fps_num = static_cast<int>(num / common);
    video.fps_den = static_cast<int>(den / common);
}

constexpr std::size_t HELP_WIDTH = 80;

// Words of `text` in lines of at most `width` (a longer word alone), the
// lines after the first indented by `indent`.
std::string wrapped(const std::string& text, std::size_t width, std::size_t indent) {
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

// CLI11's help with its lines wrapped at 80 columns.
class WrappedHelp : public CLI::Formatter {
public:
    std::string make_description(const CLI::App* app) const override {
        return wrapped(app->get_description(), HELP_WIDTH, 0) + "\n";
    }
    std::string make_option(const CLI::Option* option, bool is_positional) const override {
        const std::size_t column = get_column_width();
        std::string name = "  " + make_option_name(option, is_positional) + make_option_opts(option);
        const std::string text = wrapped(make_option_desc(option), HELP_WIDTH - column, column);
        if (name.size() + 2 > column) return name + "\n" + std::string(column, ' ') + text + "\n";
        return name + std::string(column - name.size(), ' ') + text + "\n";
    }
};

}  // namespace

CaptureOptions parse_capture_options(int argc, char** argv) {
    CLI::App app{"ringzoom-capture: the ringzoom demo without a display, frame-exact, "
                 "written as raw indices, PNG, GIF, Y4M, or MP4, WebM and Matroska video.",
                 "ringzoom-capture"};
    app.formatter(std::make_shared<WrappedHelp>());
    app.set_version_flag("--version", "ringzoom-capture " RINGZOOM_VERSION);
    std::string output, frames, seconds, start, stage = "shown", format, scale, fps, jobs, compression, aspect,
                size, crf;
    app.add_option("-o,--output", output, "output file; \"-\" writes to standard output (raw, y4m and video, with "
                                         "--format); in a PNG name %04d is the frame number, %% a %")
        ->type_name("PATH");
    // Unknown arguments are named before anything is said to be missing.
    app.allow_extras();
    app.add_option("-n,--frames", frames, "how many frames to write (default 700, ten seconds)")->type_name("N");
    app.add_option("--seconds", seconds, "instead of --frames: S seconds of animation at 70.086 Hz")->type_name("S");
    app.add_option("--start", start, "first frame to write, counting from 1 (default 1), in about the same "
                                     "time for any K")->type_name("K");
    app.add_option("--stage", stage, "which frame: shown (the default: what the screen shows), rings (the "
                                     "ring field's, before the rotozoomer), rotozoom (the rotozoomer's, before "
                                     "the trail blend)")->type_name("NAME");
    app.add_option("-f,--format", format, "raw | png | gif | y4m | mp4 (H.264) | webm (VP9) | mkv (H.264); default from the "
                                      "extension of PATH")->type_name("NAME");
    app.add_option("--scale", scale, "integer nearest-neighbour upscale for png, gif and y4m (default 1); video: "
                                    "320x240 times N (default 4: 1280x960)")->type_name("N");
    app.add_option("--fps", fps, "gif: images per second, 0.0016 to 35.043 (default 35.043, every 2nd frame); "
                                "video: 1 to 70.086 (default: the refresh rate, 125875/1796, every frame)")->type_name("F");
    app.add_option("-j,--jobs", jobs, "worker threads for the frames, the PNG images and the video encoder "
                                      "(default: the cores available); raw, png, gif and y4m output is the "
                                      "same for every count")->type_name("N");
    app.add_option("--aspect", aspect, "png and gif: 4:3 for square pixels at 4:3 (320x240 times --scale, "
                                       "scaled as the window does); default: the exact 320x200 (video is "
                                       "always 4:3)")->type_name("4:3");
    app.add_option("--size", size, "video: WIDTHxHEIGHT, even, the 4:3 picture letterboxed in it "
                                   "(default 1280x960)")->type_name("WxH");
    app.add_option("--crf", crf, "video: constant quality, lower is better and bigger: H.264 0 to 51 "
                                 "(default 20), VP9 0 to 63 (default 32)")->type_name("Q");
    app.add_option("--compression", compression, "png only: zlib level from 1 (fastest) to 9 (smallest); "
                                                 "default 6")->type_name("L");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        std::exit(0);
    } catch (const CLI::CallForVersion&) {
        std::puts("ringzoom-capture " RINGZOOM_VERSION);
        std::exit(0);
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    if (!app.remaining().empty()) {
        const std::string extra = app.remaining().front();
        throw UsageError((extra.rfind('-', 0) == 0 && extra != "-" ? "unknown option " : "unexpected argument ") +
                         extra + " (see --help)");
    }
    // An option given is read, empty or not: an empty value is a mistake,
    // never the default.
    const auto given = [&app](const char* name) { return app.count(name) > 0; };
    if (!given("--output")) throw UsageError("--output is required (see --help)");
    if (output.empty()) throw UsageError("--output '': no file named (\"-\" is standard output)");

    CaptureOptions o;
    o.output = output;
    if (given("--frames") && given("--seconds")) throw UsageError("--frames and --seconds: give one or the other");
    if (given("--frames")) o.frames = whole_number("--frames", frames, 1);
    if (given("--seconds")) {
        const double s = real_number("--seconds", seconds);
        if (s <= 0) throw UsageError(quoted("--seconds", seconds) + ": must be more than 0");
        if (s > 1e9) throw UsageError(quoted("--seconds", seconds) + ": too large");
        o.frames = std::llround(s * retrace_timing::REFRESH_HZ);
        if (o.frames < 1) throw UsageError(quoted("--seconds", seconds) + ": less than one frame");
    }
    if (given("--start")) o.start = whole_number("--start", start, 1);
    if (o.start > (1LL << 40) || o.frames > (1LL << 40)) throw UsageError("--start plus --frames: too large");

    if (stage == "shown") o.stage = Stage::shown;
    else if (stage == "rings") o.stage = Stage::rings;
    else if (stage == "rotozoom") o.stage = Stage::rotozoom;
    else throw UsageError(quoted("--stage", stage) + ": unknown stage (shown, rings or rotozoom)");

    std::optional<NamedFormat> named;
    if (given("--format")) {
        named = format_named(format);
        if (!named) throw UsageError(quoted("--format", format) + ": unknown format (" + FORMAT_NAMES + ")");
    } else if (output == "-") {
        throw UsageError("-o -: give --format raw, y4m, mp4, webm or mkv for standard output");
    } else {
        named = format_named(extension_of(output));
        if (!named) throw UsageError(quoted("-o", output) + ": unknown extension; give --format " + FORMAT_NAMES);
    }
    o.format = named->format;
    o.video.format = named->video;
    const bool video = o.format == CaptureFormat::video;
    if (output == "-" && (o.format == CaptureFormat::png || o.format == CaptureFormat::gif))
        throw UsageError("-o -: png and gif cannot go to standard output (raw and y4m can)");

    const long long s = !given("--scale") ? (video ? DEFAULT_VIDEO_SCALE : 1) : whole_number("--scale", scale, 1);
    if (s > MAX_SCALE) throw UsageError(quoted("--scale", scale) + ": at most " + std::to_string(MAX_SCALE));
    o.scale = static_cast<int>(s);
    if (video) {
        if (given("--size") && given("--scale")) throw UsageError("--size and --scale: give one or the other");
        o.video.width = 320 * o.scale;
        o.video.height = 240 * o.scale;
        if (given("--size")) video_size(size, o.video);
    } else if (given("--size")) {
        throw UsageError(quoted("--size", size) + ": only for video (mp4, webm, mkv)");
    }
    if (o.scale != 1 && o.format == CaptureFormat::raw)
        throw UsageError(quoted("--scale", scale) + ": raw frames are always 320x200 (png, gif and y4m scale)");

    o.jobs = available_cores();
    if (given("--jobs")) {
        const long long j = whole_number("--jobs", jobs, 1);
        if (j > MAX_JOBS) throw UsageError(quoted("--jobs", jobs) + ": at most " + std::to_string(MAX_JOBS));
        o.jobs = static_cast<int>(j);
    }

    if (given("--compression")) {
        if (o.format != CaptureFormat::png) throw UsageError(quoted("--compression", compression) + ": only for png");
        const long long level = whole_number("--compression", compression, 1);
        if (level > 9) throw UsageError(quoted("--compression", compression) + ": at most 9");
        o.compression = static_cast<int>(level);
    }

    if (given("--aspect")) {
        if (aspect != "4:3") throw UsageError(quoted("--aspect", aspect) + ": only 4:3 (or none: the exact 320x200)");
        if (o.format != CaptureFormat::png && o.format != CaptureFormat::gif && !video)
            throw UsageError(quoted("--aspect", aspect) + ": only for png, gif and video");
        o.square = true;
    }

    o.video.crf = o.video.format == VideoFormat::webm ? DEFAULT_VP9_CRF : DEFAULT_H264_CRF;
    if (given("--crf")) {
        if (!video) throw UsageError(quoted("--crf", crf) + ": only for video (mp4, webm, mkv)");
        const long long most = o.video.format == VideoFormat::webm ? 63 : 51;
        const long long q = whole_number("--crf", crf, 0);
        if (q > most) throw UsageError(quoted("--crf", crf) + ": at most " + std::to_string(most) + " for " +
                                       (o.video.format == VideoFormat::webm ? "VP9" : "H.264"));
        o.video.crf = static_cast<int>(q);
    }
    o.video.threads = o.jobs;
    o.video.first = o.start;

    o.gif_fps = MAX_GIF_FPS;
    if (given("--fps") && video) {
        video_rate(fps, o.video);
    } else if (given("--fps")) {
        if (o.format != CaptureFormat::gif) throw UsageError(quoted("--fps", fps) + ": only for gif and video");
        const double f = real_number("--fps", fps);
        if (!(f >= MIN_GIF_FPS) || f > MAX_GIF_FPS + 5e-4)
            throw UsageError(quoted("--fps", fps) + ": must be from 0.0016 to 35.043 (a GIF delay is at "
                                                    "most 655.35 s, and one under 2/100 s plays as 1/10 s)");
        o.gif_fps = std::min(f, MAX_GIF_FPS);
    }

    if (o.format == CaptureFormat::png) {
        try {
            o.pattern = FramePattern::parse(output);
        } catch (const std::invalid_argument& e) {
            throw UsageError(quoted("-o", output) + ": " + e.what());
        }
        if (o.frames > 1 && !o.pattern)
            throw UsageError(quoted("-o", output) + ": " + std::to_string(o.frames) +
                             " frames need a number field in the name, such as shot%04d.png");
        // One rule for PNG names, one image or many: %% is a %.
        if (!o.pattern) o.output = FramePattern::literal(output);
    }
    return o;
}

}  // namespace ringzoom
