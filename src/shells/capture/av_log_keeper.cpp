// libav's log to the keeper of library lines (library_log.hpp): printed
// only when RINGZOOM_LIBRARY_LOG asks, its errors kept for the tool's
// one-line message otherwise.
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "shells/capture/library_log.hpp"

extern "C" {
#include <libavutil/log.h>
}

namespace ringzoom {

namespace {

void keep(void* context, int level, const char* format, va_list args) {
    if (library_log_asked()) {
        av_log_default_callback(context, level, format, args);
        return;
    }
    if (level > AV_LOG_ERROR) return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    keep_library_line(line);
}

}  // namespace

void keep_library_log() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(library_log_asked() ? AV_LOG_INFO : AV_LOG_ERROR);
        av_log_set_callback(keep);
    });
}

}  // namespace ringzoom
