// The capture tool's command line.
#pragma once

#include <optional>
#include <string>

#include "cli/options.hpp"
#include "driver/demo.hpp"
#include "shells/capture/encoders.hpp"
#include "shells/capture/formats.hpp"
#include "shells/capture/frame_pattern.hpp"

namespace ringzoom {

struct CaptureOptions {
    std::string output;
    CaptureFormat format = CaptureFormat::raw;
    long long frames = 700;
    long long start = 1;
    Stage stage = Stage::shown;
    int scale = 1;
    double gif_fps = 0;  // images per second of a GIF
    std::optional<FramePattern> pattern;  // png: one file per frame
    int jobs = 1;  // worker threads for frames and PNG images
    int compression = 6;  // png: zlib level, 0 (none) to 9 (smallest)
    bool square = false;  // png, gif: --aspect 4:3, square pixels at 4:3
    VideoSettings video;  // mp4, webm, mkv: size, rate, quality
};

// Exits (status 0) for --help and --version; throws UsageError (cli/options.hpp)
// for a mistake.
CaptureOptions parse_capture_options(int argc, char** argv);

}  // namespace ringzoom
