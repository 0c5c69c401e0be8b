/*
 * Turns the capture tool's arguments into one CaptureOptions and refuses combinations that do not
 * fit. declare() ties the options to slots in Given, parsing fills those slots, and the read_
 * functions interpret them once all are known. Their order matters: the format entry supplies
 * defaults and says which options it takes, the frame count decides whether a PNG name needs a
 * number field, and the job count and first frame are copied into the video settings after they
 * have been read. Mistakes are thrown, so the caller gets a complete result or none.
 */
#include "shells/capture/options.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <set>

#include "host/picture_box.hpp"
#include "shells/capture/frames_ahead.hpp"
#include "vga/retrace_timing.hpp"

namespace ringzoom {

namespace {

// Bounds a given --jobs; the core count used without that option is not held to it.
constexpr int MAX_JOBS = 256;
// At about 35.04 images per second a delay averages 2.85 hundredths of a second, so 2 and 3 are
// enough to keep the rate; the full refresh rate would need 1.43, below the 2 under which a delay
// plays as 1/10 s.
const double MAX_GIF_FPS = retrace_timing::REFRESH_HZ / 2;  // every 2nd frame
// A GIF delay is a 16-bit count of 1/100 s: at this rate an image lasts about
// 625 s, well inside it (an image's delay is at most 100 / fps + 5).
constexpr double MIN_GIF_FPS = 0.0016;
// Video: 4:2:0 needs even sides; H.264's largest level takes 8K UHD.
constexpr long long MIN_VIDEO_SIDE = 16;
// The sides are bounded separately, so an upright 4320x7680 is refused for its height.
constexpr long long MAX_VIDEO_WIDTH = 7680, MAX_VIDEO_HEIGHT = 4320;

// Gives the lower-case text after the last dot of the file's own name: "out/Shot.PNG" gives "png".
// A dot before the last slash belongs to a folder, so "run.1/shot" gives "", as does a name that
// ends in a dot.
std::string extension_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // Through unsigned char, because tolower() is undefined for the negative values a plain char
    // can have.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool is_video(const FormatEntry& f) { return f.format == CaptureFormat::video; }

// Each value as given; read once they are all in, as some depend on others.
struct Given {
    // An empty slot means the option was not given, which a default value could not show: the
    // clashes of --frames with --seconds and of --size with --scale are found this way.
    std::optional<Value> output, frames, seconds, start, stage, format, scale, fps, jobs, compression, aspect, size,
        crf;
};

// The help's words that the format table holds.
std::string format_help() {
    std::string help;
    for (const FormatEntry& f : capture_formats()) help += (help.empty() ? "" : " | ") + std::string(f.help);
    return help + "; default from the extension of PATH";
}

std::string crf_help() {
    std::string help = "video: constant quality, lower is better and bigger: ";
    std::set<std::string> said;
    for (const FormatEntry& f : capture_formats()) {
        // The video test comes first, so the codec of another kind of format never enters the set.
        // Containers that share a codec are listed once, with the numbers of the first in the
        // table.
        if (!is_video(f) || !said.insert(f.codec).second) continue;
        help += (said.size() > 1 ? ", " : "") + std::string(f.codec) + " 0 to " + std::to_string(f.max_crf) +
                " (default " + std::to_string(f.default_crf) + ")";
    }
    return help;
}

std::string scale_help() {
    // Dereferenced without a test, so the format table must keep an entry named mp4; its default
    // scale stands for video as a whole in this text.
    const FormatEntry& video = *format_named("mp4");
    return "integer nearest-neighbour upscale for " +
           format_list([](const FormatEntry& f) { return (f.takes & TAKES_SCALE) && !is_video(f); }, "and") +
           " (default 1); video: 320x240 times N (default " + std::to_string(video.default_scale) + ": " +
           std::to_string(PICTURE_UNIT_W * video.default_scale) + "x" +
           std::to_string(PICTURE_UNIT_H * video.default_scale) + ")";
}

void declare(OptionTable& table, Given& g) {
    // The callback holds a reference to a slot of Given, not a copy, so that object has to stay in
    // place until the table has parsed.
    const auto keep = [](std::optional<Value>& into) { return [&into](const Value& v) { into = v; }; };
    table.value("-o, --output", "PATH",
                "output file; \"-\" writes to standard output (" +
                    format_list([](const FormatEntry& f) { return f.to_stdout; }, "and", true) +
                    ", with --format); in a PNG name %04d is the frame number, %% a %",
                keep(g.output));
    table.value("-n, --frames", "N", "how many frames to write (default 700, ten seconds)", keep(g.frames));
    table.value("--seconds", "S", "instead of --frames: S seconds of animation at 70.086 Hz", keep(g.seconds));
    table.value("--start", "K", "first frame to write, counting from 1 (default 1), in about the same time for "
                                "any K", keep(g.start));
    table.value("--stage", "NAME", "which frame: shown (the default: what the screen shows), rings (the ring "
                                   "field's, before the rotozoomer), rotozoom (the rotozoomer's, before the trail "
                                   "blend)", keep(g.stage));
    table.value("-f, --format", "NAME", format_help(), keep(g.format));
    table.value("--scale", "N", scale_help(), keep(g.scale));
    // The limits in this text are typed by hand: a change to the GIF constants or the refresh rate
    // has to be made here too, and in the messages of video_rate() and read_quality_and_rate().
    table.value("--fps", "F", "gif: images per second, 0.0016 to 35.043 (default 35.043, every 2nd frame); video: "
                              "1 to 70.086 (default: the refresh rate, 125875/1796, every frame)", keep(g.fps));
    table.value("-j, --jobs", "N", "worker threads for the frames, the PNG and GIF images and the video encoder (default: "
                                   "the cores available); raw, png, gif and y4m output is the same for every "
                                   "count", keep(g.jobs));
    table.value("--aspect", "4:3", "png and gif: 4:3 for square pixels at 4:3 (320x240 times --scale, scaled as "
                                   "the window does); default: the exact 320x200 (video is always 4:3)",
                keep(g.aspect));
    table.value("--size", "WxH", "video: WIDTHxHEIGHT, even, the 4:3 picture letterboxed in it (default "
                                 "1280x960)", keep(g.size));
    table.value("--crf", "Q", crf_help(), keep(g.crf));
    table.value("--compression", "L", "png only: zlib level from 1 (fastest) to 9 (smallest); default 6",
                keep(g.compression));
}

// --frames or --seconds, and --start.
void read_frames(const Given& g, CaptureOptions& o) {
    if (g.frames && g.seconds) throw UsageError("--frames and --seconds: give one or the other");
    if (g.frames) o.frames = g.frames->whole(1);
    if (g.seconds) {
        // The range is left wide open so that the checks below can each give their own message.
        const double s = g.seconds->real(-1e300, 1e300, "");
        if (s <= 0) g.seconds->refuse("must be more than 0");
        // Also keeps the product below near 7e10, far inside what llround() can return.
        if (s > 1e9) g.seconds->refuse("too large");
        // Rounds to the nearest frame: 10 seconds is 700.86 frames and gives 701, while 0.007
        // seconds is 0.49 and gives 0, which the next check refuses.
        o.frames = std::llround(s * retrace_timing::REFRESH_HZ);
        if (o.frames < 1) g.seconds->refuse("less than one frame");
    }
    if (g.start) o.start = g.start->whole(1);
    // Each is held to 2^40, so their sum is at most 2^41 and later frame arithmetic in long long
    // has ample room.
    if (o.start > (1LL << 40) || o.frames > (1LL << 40)) throw UsageError("--start plus --frames: too large");
    if (g.stage) {
        const std::string name = g.stage->one_of({"shown", "rings", "rotozoom"});
        o.stage = name == "rings" ? Stage::rings : name == "rotozoom" ? Stage::rotozoom : Stage::shown;
    }
}

// --format, or the output's extension.
const FormatEntry& read_format(const Given& g) {
    // An explicit --format wins over the extension, so -f gif with -o x.png writes a GIF under
    // that name. A branch that leaves entry null ends in refuse(), which must not return, as entry
    // is dereferenced further down.
    const std::string& path = g.output->text();
    const FormatEntry* entry = nullptr;
    if (g.format) {
        entry = format_named(g.format->one_of(format_names()));
    } else if (path == "-") {
        g.output->refuse("give --format " + format_list([](const FormatEntry& f) { return f.to_stdout; }, "or") +
                         " for standard output");
    } else {
        entry = format_named(extension_of(path));
        if (!entry) g.output->refuse("unknown extension; give --format " + format_list([](const FormatEntry&) {
                                        return true;
                                    }, "or"));
    }
    // Binary frames are no text: a terminal would show garbage (and take
    // its settings from some of it), as other tools that write such refuse.
    if (path == "-" && isatty(STDOUT_FILENO))
        g.output->refuse("standard output is a terminal; write to a file, or pipe it to a program (| mpv -)");
    // Reached with "-" only when --format was given, since the extension is not consulted for
    // standard output.
    if (path == "-" && !entry->to_stdout)
        g.output->refuse(format_list([](const FormatEntry& f) { return !f.to_stdout; }, "and") +
                         " cannot go to standard output (" +
                         format_list([](const FormatEntry& f) { return f.to_stdout && !is_video(f); }, "and") + " can)");
    return *entry;
}

// "1280x960": each even, within what the encoders take; what is wrong said
// of the value as it was given.
void video_size(const Value& given, VideoSettings& video) {
    const std::string& text = given.text();
    const auto x = text.find('x');
    // Splits at the first x. Without one both parts are empty and fail the digit test, and in
    // "1280x960x2" the second part keeps an x and fails too.
    const std::string w_text = x == std::string::npos ? "" : text.substr(0, x), h_text = x == std::string::npos ? "" : text.substr(x + 1);
    // At most 18 digits, which fit in a long long, so stoll() below cannot throw. Signs and spaces
    // are refused as well.
    const auto digits = [](const std::string& t) { return !t.empty() && t.size() < 19 && t.find_first_not_of("0123456789") == std::string::npos; };
    if (!digits(w_text) || !digits(h_text)) given.refuse("give WIDTHxHEIGHT, such as 1280x960");
    const long long w = std::stoll(w_text), h = std::stoll(h_text);
    // Checked before the casts to int, which would otherwise cut down a huge number.
    if (w < MIN_VIDEO_SIDE || h < MIN_VIDEO_SIDE || w > MAX_VIDEO_WIDTH || h > MAX_VIDEO_HEIGHT)
        given.refuse("must be from " + std::to_string(MIN_VIDEO_SIDE) + "x" + std::to_string(MIN_VIDEO_SIDE) + " to " +
                     std::to_string(MAX_VIDEO_WIDTH) + "x" + std::to_string(MAX_VIDEO_HEIGHT));
    if (w % 2 || h % 2) given.refuse("width and height must be even (4:2:0 video)");
    video.width = static_cast<int>(w);
    video.height = static_cast<int>(h);
}

// --scale and --size, --compression and --aspect: the picture's size and shape.
void read_picture(const Given& g, const FormatEntry& entry, CaptureOptions& o) {
    const bool video = is_video(entry);
    o.scale = g.scale ? static_cast<int>(g.scale->whole(1, MAX_PICTURE_SCALE)) : entry.default_scale;
    if (video) {
        if (g.size && g.scale) throw UsageError("--size and --scale: give one or the other");
        // --scale 2 gives 640x480. A given --size then replaces both sides, while o.scale keeps
        // the format's default.
        o.video.width = PICTURE_UNIT_W * o.scale;
        o.video.height = PICTURE_UNIT_H * o.scale;
        if (g.size) video_size(*g.size, o.video);
    } else if (g.size) {
        g.size->refuse(only_for(TAKES_SIZE));
    }
    // A format without TAKES_SCALE needs a default scale of 1 in the table: only then does another
    // value here prove that g.scale is set. An explicit --scale 1 passes for any format.
    if (o.scale != 1 && !(entry.takes & TAKES_SCALE))
        g.scale->refuse("raw frames are always 320x200 (" +
                        format_list([](const FormatEntry& f) { return (f.takes & TAKES_SCALE) && !is_video(f); }, "and") +
                        " scale)");
    o.jobs = g.jobs ? static_cast<int>(g.jobs->whole(1, MAX_JOBS)) : available_cores();
    if (g.compression) {
        // The format is tested before the number, so a format without compression is named as the
        // mistake whatever level was given.
        if (!(entry.takes & TAKES_COMPRESSION)) g.compression->refuse(only_for(TAKES_COMPRESSION));
        o.compression = static_cast<int>(g.compression->whole(1, 9));
    }
    if (g.aspect) {
        if (g.aspect->text() != "4:3") g.aspect->refuse("only 4:3 (or none: the exact 320x200)");
        if (!(entry.takes & TAKES_ASPECT)) g.aspect->refuse(only_for(TAKES_ASPECT));
        o.square = true;
    }
}

// A rate as a fraction: whole numbers exactly, others to 1/1000 (29.97 is
// 2997/100); the refresh rate itself is the default's exact fraction.
void video_rate(const Value& given, VideoSettings& video) {
    // The margin of 5e-4 lets the rounded 70.086 stand for the true 70.0863. A value that close to
    // the refresh rate returns early and leaves the fraction already in VideoSettings untouched.
    const double f = given.real(1, retrace_timing::REFRESH_HZ + 5e-4, "from 1 to 70.086 (the refresh rate, the default)");
    if (f >= retrace_timing::REFRESH_HZ - 5e-4) return;
    // 23.976 becomes 23976/1000, and the common divisor 8 makes it 2997/125. With f at least 1 and
    // at most about 70.087, both parts fit in an int.
    long long num = std::llround(f * 1000), den = 1000;
    const long long common = std::gcd(num, den);
    video.fps_num = static_cast<int>(num / common);
    video.fps_den = static_cast<int>(den / common);
}

// --crf and --fps.
void read_quality_and_rate(const Given& g, const FormatEntry& entry, CaptureOptions& o) {
    o.video.crf = entry.default_crf;
    if (g.crf) {
        if (!(entry.takes & TAKES_CRF)) g.crf->refuse(only_for(TAKES_CRF));
        // Read without an upper bound, because the limit depends on the codec and the message
        // below names it.
        const long long q = g.crf->whole(0);
        if (q > entry.max_crf)
            g.crf->refuse("must be from 0 to " + std::to_string(entry.max_crf) + " for " + entry.codec);
        o.video.crf = static_cast<int>(q);
    }
    // Needs read_picture() and read_frames() to have run: before them, jobs and start still hold
    // their defaults.
    o.video.threads = o.jobs;
    o.video.first = o.start;
    o.gif_fps = MAX_GIF_FPS;
    if (g.fps && is_video(entry)) {
        video_rate(*g.fps, o.video);
    } else if (g.fps) {
        if (!(entry.takes & TAKES_FPS)) g.fps->refuse(only_for(TAKES_FPS));
        const double f = g.fps->real(MIN_GIF_FPS, MAX_GIF_FPS + 5e-4,
                                     "from 0.0016 to 35.043 (a GIF delay is at most 655.35 s, and one under 2/100 s "
                                     "plays as 1/10 s)");
        // The margin above accepts a rate rounded up, such as 35.0434; this brings it back to the
        // true maximum of about 35.0432.
        o.gif_fps = std::min(f, MAX_GIF_FPS);
    }
}

// PNG names: a number field where there are several frames.
void read_png_names(const Given& g, CaptureOptions& o) {
    const std::string& path = g.output->text();
    try {
        // Empty when the name has no number field. A single frame may still have one, and then
        // o.output stays as it was typed.
        o.pattern = FramePattern::parse(path);
    } catch (const std::invalid_argument& e) {
        g.output->refuse(e.what());
    }
    if (o.frames > 1 && !o.pattern)
        g.output->refuse(std::to_string(o.frames) + " frames need a number field in the name, such as shot%04d.png");
    // One rule for PNG names, one image or many: %% is a %.
    if (!o.pattern) o.output = FramePattern::literal(path);
}

}  // namespace

CaptureOptions parse_capture_options(int argc, char** argv) {
    OptionTable table("ringzoom-capture", "Usage: ringzoom-capture -o PATH [OPTIONS]",
                      "The ringzoom demo without a display, frame-exact, written as raw indices, PNG, GIF, Y4M, or "
                      "MP4, WebM and Matroska video.",
                      RINGZOOM_VERSION);
    Given given;
    declare(table, given);
    // Ends the program for options that are answered at once, such as --help, before the check for
    // --output, so they work without it.
    if (!table.parse(argc, argv)) std::exit(table.answer_status());
    if (!given.output) throw UsageError("--output is required (see --help)");
    if (given.output->text().empty()) given.output->refuse("no file named (\"-\" is standard output)");

    CaptureOptions o;
    o.output = given.output->text();
    read_frames(given, o);
    const FormatEntry& entry = read_format(given);
    o.format = entry.format;
    o.video.format = entry.video;
    read_picture(given, entry, o);
    read_quality_and_rate(given, entry, o);
    // Last, since it needs the frame count and replaces o.output for a name without a number
    // field.
    if (o.format == CaptureFormat::png) read_png_names(given, o);
    return o;
}

}  // namespace ringzoom
