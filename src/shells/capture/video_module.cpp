/*
 * Loads the video module with dlopen and makes encoders through the one function it looks up
 * there. The first make_video_encoder() call runs load(), which tries two paths worked out from
 * the running program's location. The entry found, or the reason for failure, stays in statics for
 * later calls, and a failure reaches the caller as an OutputError.
 */
#include "shells/capture/video_module.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "shells/capture/encoders.hpp"
#include "shells/capture/output_file.hpp"

namespace ringzoom {

namespace {

using MakeVideoEncoder = Encoder* (*)(const std::string&, const VideoSettings&);

std::string folder_of(const std::string& file) {
    // /usr/bin/x gives /usr/bin; /x gives an empty string, which still works because the callers
    // append a slash.
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

std::string this_program() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The module's entry, loaded once; on failure, why (the loader's words).
MakeVideoEncoder load(std::string& why) {
    const std::string program = this_program();
    for (const std::string& candidate : {video_module_beside(program), video_module_installed(program)}) {
        // Only a missing file moves the search on: one that exists but does not load ends it with
        // its own error.
        if (access(candidate.c_str(), F_OK) != 0) continue;
        // Now: a library missing is said here, not at the first frame.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            why = dlerror();
            return nullptr;
        }
        // The module is not closed after this, as the returned pointer leads into its code.
        auto* make = reinterpret_cast<MakeVideoEncoder>(dlsym(module, "ringzoom_video_encoder"));
        if (!make) why = candidate + " is not this program's video module";
        return make;
    }
    why = "it is neither at " + video_module_beside(program) + " nor at " + video_module_installed(program);
    return nullptr;
}

}  // namespace

std::string video_module_beside(const std::string& program) {
    return folder_of(program) + "/ringzoom-capture-video.so";
}

std::string video_module_installed(const std::string& program) {
    return folder_of(program) + "/" RINGZOOM_VIDEO_MODULE_FROM_BIN "/ringzoom-capture-video.so";
}

std::unique_ptr<Encoder> make_video_encoder(const std::string& path, const VideoSettings& settings) {
    static std::once_flag once;
    static MakeVideoEncoder make = nullptr;
    static std::string why;
    // A null result counts as done too, so a failed load is not tried again.
    std::call_once(once, [] { make = load(why); });
    if (!make) throw OutputError("cannot write " + path + ": the video encoders cannot be loaded: " + why);
    return std::unique_ptr<Encoder>(make(path, settings));
}

}  // namespace ringzoom
