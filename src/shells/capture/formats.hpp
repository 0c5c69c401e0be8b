// The capture tool's formats, one row each: the name --format takes and the
// file extension that means it, whether it can go to standard output, the
// options that apply to it, and its defaults. The command line's refusals
// and help, and the choice of encoder, all read these rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shells/capture/encoders.hpp"

namespace ringzoom {

enum class CaptureFormat { raw, png, gif, y4m, video };

// The options that apply to some formats only.
enum FormatOption : unsigned {
    TAKES_SCALE = 1 << 0,        // --scale
    TAKES_COMPRESSION = 1 << 1,  // --compression
    TAKES_ASPECT = 1 << 2,       // --aspect 4:3
    TAKES_SIZE = 1 << 3,         // --size
    TAKES_CRF = 1 << 4,          // --crf
    TAKES_FPS = 1 << 5,          // --fps
};

struct FormatEntry {
    const char* name;  // --format NAME, and the extension of a file in it
    const char* help;  // in --format's help
    const char* codec; // video: the codec's name
    CaptureFormat format;
    VideoFormat video;  // the container and codec, for video
    bool to_stdout;     // can go to standard output
    unsigned takes;     // FormatOption bits
    int default_scale;  // without --scale
    int default_crf;    // video, without --crf
    int max_crf;        // video: the codec's worst quality
};

const std::vector<FormatEntry>& capture_formats();

// The row of `name` (a --format value or an extension, lowercase), or null.
const FormatEntry* format_named(const std::string& name);

// The names of the formats that `keep` keeps, as a list that ends in
// `last` ("or", "and"); where `video_as_one` and every video format is
// kept, those as "video" (or, alone, "video (mp4, webm, mkv)").
std::string format_list(const std::function<bool(const FormatEntry&)>& keep, const char* last,
                        bool video_as_one = false);

// What is said where an option (one FormatOption) is given for a format it
// does not apply to: "only for png, gif and video".
std::string only_for(unsigned option);

// The names of every format, in their order.
std::vector<std::string> format_names();

}  // namespace ringzoom
