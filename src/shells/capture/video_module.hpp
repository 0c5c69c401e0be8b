// The video encoders (MP4, WebM, Matroska) live in a module of their own,
// ringzoom-capture-video.so, with the libav libraries it links: a run that
// writes raw, PNG, GIF or Y4M loads none of them and starts in about a
// millisecond, where loading them takes twenty. make_video_encoder()
// loads the module at the first video asked for, from beside the program
// (the build tree) or from the library folder it is installed with.
#pragma once

#include <string>

namespace ringzoom {

// Where the module is looked for, in order, for the program at `program`.
std::string video_module_beside(const std::string& program);
std::string video_module_installed(const std::string& program);

}  // namespace ringzoom
