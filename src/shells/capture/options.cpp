#include "shells/capture/options.hpp"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

std::optional<CaptureFormat> format_named(const std::string& name) {
    if (name == "raw") return CaptureFormat::raw;
    if (name == "png") return CaptureFormat::png;
    if (name == "gif") return CaptureFormat::gif;
    if (name == "y4m") return CaptureFormat::y4m;
    return std::nullopt;
}

}  // namespace

CaptureOptions parse_capture_options(int argc, char** argv) {
    CLI::App app{"ringzoom-capture: the ringzoom demo without a display, frame-exact, "
                 "written as raw indices, PNG, GIF or Y4M video."};
    app.set_version_flag("--version", "ringzoom-capture " RINGZOOM_VERSION);
    std::string output, frames, seconds, start, stage = "shown", format, scale = "1", fps, jobs, compression, aspect;
    app.add_option("-o,--output", output, "output file; \"-\" writes to standard output (raw and y4m only)")
        ->required()->type_name("PATH");
    app.add_option("-n,--frames", frames, "how many frames to write (default 700, ten seconds)")->type_name("N");
    app.add_option("--seconds", seconds, "instead of --frames: S seconds of animation at 70.086 Hz")->type_name("S");
    app.add_option("--start", start, "first frame to write, counting from 1 (default 1), in about the same "
                                     "time for any K")->type_name("K");
    app.add_option("--stage", stage, "shown (default: blur, what the screen shows), rings (buffer after "
                                     "the ring field), rotozoom (buffer after the rotozoomer)")->type_name("NAME");
    app.add_option("-f,--format", format, "raw | png | gif | y4m; default from the extension of PATH")->type_name("NAME");
    app.add_option("--scale", scale, "integer nearest-neighbour upscale for png, gif and y4m (default 1)")->type_name("N");
    app.add_option("--fps", fps, "gif only: frames per second of the GIF, 0.0016 to 35.043 (default 35.043, every 2nd frame)")->type_name("F");
    app.add_option("-j,--jobs", jobs, "worker threads for the frames and the PNG images (default: the cores "
                                      "available); the output is the same for every count")->type_name("N");
    app.add_option("--aspect", aspect, "png and gif: 4:3 for square pixels at 4:3 (320x240 times --scale, "
                                       "scaled as the window does); default: the exact 320x200")->type_name("4:3");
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

    CaptureOptions o;
    o.output = output;
    if (!frames.empty() && !seconds.empty()) throw UsageError("--frames and --seconds: give one or the other");
    if (!frames.empty()) o.frames = whole_number("--frames", frames, 1);
    if (!seconds.empty()) {
        const double s = real_number("--seconds", seconds);
        if (s <= 0) throw UsageError(quoted("--seconds", seconds) + ": must be more than 0");
        if (s > 1e9) throw UsageError(quoted("--seconds", seconds) + ": too large");
        o.frames = std::llround(s * retrace_timing::REFRESH_HZ);
        if (o.frames < 1) throw UsageError(quoted("--seconds", seconds) + ": less than one frame");
    }
    if (!start.empty()) o.start = whole_number("--start", start, 1);
    if (o.start > (1LL << 40) || o.frames > (1LL << 40)) throw UsageError("--start plus --frames: too large");

    if (stage == "shown") o.stage = Stage::shown;
    else if (stage == "rings") o.stage = Stage::rings;
    else if (stage == "rotozoom") o.stage = Stage::rotozoom;
    else throw UsageError(quoted("--stage", stage) + ": unknown stage (shown, rings or rotozoom)");

    if (!format.empty()) {
        const auto f = format_named(format);
        if (!f) throw UsageError(quoted("--format", format) + ": unknown format (raw, png, gif or y4m)");
        o.format = *f;
    } else if (output == "-") {
        throw UsageError("-o -: give --format raw or --format y4m for standard output");
    } else {
        const auto f = format_named(extension_of(output));
        if (!f) throw UsageError(quoted("-o", output) + ": unknown extension; give --format raw, png, gif or y4m");
        o.format = *f;
    }
    if (output == "-" && (o.format == CaptureFormat::png || o.format == CaptureFormat::gif))
        throw UsageError("-o -: png and gif cannot go to standard output (raw and y4m can)");

    const long long s = whole_number("--scale", scale, 1);
    if (s > MAX_SCALE) throw UsageError(quoted("--scale", scale) + ": at most " + std::to_string(MAX_SCALE));
    o.scale = static_cast<int>(s);
    if (o.scale != 1 && o.format == CaptureFormat::raw)
        throw UsageError(quoted("--scale", scale) + ": raw frames are always 320x200 (png, gif and y4m scale)");

    o.jobs = available_cores();
    if (!jobs.empty()) {
        const long long j = whole_number("--jobs", jobs, 1);
        if (j > MAX_JOBS) throw UsageError(quoted("--jobs", jobs) + ": at most " + std::to_string(MAX_JOBS));
        o.jobs = static_cast<int>(j);
    }

    if (!compression.empty()) {
        if (o.format != CaptureFormat::png) throw UsageError(quoted("--compression", compression) + ": only for png");
        const long long level = whole_number("--compression", compression, 1);
        if (level > 9) throw UsageError(quoted("--compression", compression) + ": at most 9");
        o.compression = static_cast<int>(level);
    }

    if (!aspect.empty()) {
        if (aspect != "4:3") throw UsageError(quoted("--aspect", aspect) + ": only 4:3 (or none: the exact 320x200)");
        if (o.format != CaptureFormat::png && o.format != CaptureFormat::gif)
            throw UsageError(quoted("--aspect", aspect) + ": only for png and gif");
        o.square = true;
    }

    o.gif_fps = MAX_GIF_FPS;
    if (!fps.empty()) {
        if (o.format != CaptureFormat::gif) throw UsageError(quoted("--fps", fps) + ": only for gif");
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
    }
    return o;
}

}  // namespace ringzoom
