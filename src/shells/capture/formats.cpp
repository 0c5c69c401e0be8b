/*
 * Keeps one constant table of output formats and answers questions from it: a lookup by name, and
 * readable lists of the names that pass a test. The other functions all walk that table, so a new
 * row reaches lookups and lists together.
 */
#include "shells/capture/formats.hpp"

namespace ringzoom {

namespace {

constexpr unsigned STILLS = TAKES_SCALE | TAKES_ASPECT;
constexpr unsigned VIDEO = TAKES_SCALE | TAKES_ASPECT | TAKES_SIZE | TAKES_CRF | TAKES_FPS;
constexpr int VIDEO_SCALE = 4;  // 1280x960
constexpr int H264_CRF = 20, H264_WORST = 51, VP9_CRF = 32, VP9_WORST = 63;

}  // namespace

const std::vector<FormatEntry>& capture_formats() {
    // Built on the first call and never changed, so pointers to its rows stay valid. Rows are
    // filled by position and must follow the order of FormatEntry's fields.
    static const std::vector<FormatEntry> formats = {
        {"raw", "raw", "", CaptureFormat::raw, VideoFormat::mp4, true, 0, 1, 0, 0},
        {"png", "png", "", CaptureFormat::png, VideoFormat::mp4, false, STILLS | TAKES_COMPRESSION, 1, 0, 0},
        {"gif", "gif", "", CaptureFormat::gif, VideoFormat::mp4, false, STILLS | TAKES_FPS, 1, 0, 0},
        {"y4m", "y4m", "", CaptureFormat::y4m, VideoFormat::mp4, true, TAKES_SCALE, 1, 0, 0},
        {"mp4", "mp4 (H.264)", "H.264", CaptureFormat::video, VideoFormat::mp4, true, VIDEO, VIDEO_SCALE, H264_CRF,
         H264_WORST},
        {"webm", "webm (VP9)", "VP9", CaptureFormat::video, VideoFormat::webm, true, VIDEO, VIDEO_SCALE, VP9_CRF,
         VP9_WORST},
        {"mkv", "mkv (H.264)", "H.264", CaptureFormat::video, VideoFormat::mkv, true, VIDEO, VIDEO_SCALE, H264_CRF,
         H264_WORST},
    };
    return formats;
}

// The match is exact, case included; the caller must not free the row.
const FormatEntry* format_named(const std::string& name) {
    for (const FormatEntry& f : capture_formats())
        if (name == f.name) return &f;
    return nullptr;
}

std::string format_list(const std::function<bool(const FormatEntry&)>& keep, const char* last, bool video_as_one) {
    std::vector<std::string> names;
    bool every_video = true;
    for (const FormatEntry& f : capture_formats())
        if (f.format == CaptureFormat::video) every_video = every_video && keep(f);
    // One video row refused by keep is enough to have the kept ones listed by name.
    const bool as_one = video_as_one && every_video;
    for (const FormatEntry& f : capture_formats())
        if (keep(f) && !(as_one && f.format == CaptureFormat::video)) names.push_back(f.name);
    if (as_one) {
        // Video beside others is named as one; alone, with its containers.
        const auto video = [](const FormatEntry& f) { return f.format == CaptureFormat::video; };
        // The inner call leaves video_as_one false, so it spells out the names and recurses no
        // further.
        names.push_back(names.empty() ? "video (" + format_list(video, "") + ")" : "video");
    }
    std::string listed;
    // With "and", three names give "png, gif and video"; an empty last leaves commas throughout.
    // It is dereferenced, so it must not be null.
    for (std::size_t i = 0; i < names.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == names.size() && *last ? std::string(" ") + last + " " : ", ") + names[i];
    return listed;
}

std::string only_for(unsigned option) {
    // TAKES_CRF is set on the video rows alone, giving "only for video (mp4, webm, mkv)";
    // TAKES_FPS gives "only for gif and video".
    return "only for " + format_list([option](const FormatEntry& f) { return (f.takes & option) != 0; }, "and", true);
}

std::vector<std::string> format_names() {
    std::vector<std::string> names;
    for (const FormatEntry& f : capture_formats()) names.push_back(f.name);
    return names;
}

}  // namespace ringzoom
