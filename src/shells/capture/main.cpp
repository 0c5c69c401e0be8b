// ringzoom-capture: the demo without a display. Exact frames out as raw
// indices, PNG stills, an animated GIF, Y4M, or MP4/WebM/Matroska video.
// See --help.
//
// Exit status: 0 done (or the reader of a pipe went away), 1 output failure
// or out of memory, 2 usage error; ended by a signal n (SIGINT, SIGTERM,
// SIGQUIT ...), by that signal, 128 + n to a shell. No run leaves a partial
// file behind.
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "shells/capture/capture_session.hpp"
#include "shells/capture/library_log.hpp"
#include "shells/capture/options.hpp"
#include "shells/capture/output_file.hpp"
#include "shells/capture/partial_files.hpp"
#include "shells/capture/progress.hpp"
#include "shells/posix/standard_descriptors.hpp"

namespace {

using namespace ringzoom;

constexpr int EXIT_OUTPUT_FAILURE = 1;
constexpr int EXIT_USAGE = 2;

// Where the tool's own lines go: standard error, or its copy while the
// libraries' writes to it are held back.
std::FILE* messages = stderr;

int complain(const std::string& message, int status) {
    std::fprintf(messages, "ringzoom-capture: %s\n", message.c_str());
    std::fflush(messages);
    return status;
}

std::unique_ptr<Encoder> make_encoder(const CaptureOptions& o) {
    switch (o.format) {
    case CaptureFormat::raw: return make_raw_encoder(o.output);
    case CaptureFormat::png: return make_png_encoder(o.output, o.pattern, o.scale, o.jobs, o.compression, o.square);
    case CaptureFormat::gif: return make_gif_encoder(o.output, o.start, o.frames, o.gif_fps, o.scale, o.square, o.jobs);
    case CaptureFormat::y4m: return make_y4m_encoder(o.output, o.scale, o.jobs);
    case CaptureFormat::video: return make_video_encoder(o.output, o.video);
    }
    return nullptr;
}

// The progress line on standard error, only when a person is watching it:
// at most ten times a second, and a summary line at the end.
class Progress {
public:
    Progress() : shown_(isatty(fileno(messages))), start_(std::chrono::steady_clock::now()) {}
    void update(long long done, long long total, const Encoded& encoded) {
        if (!shown_) return;
        facts_ = {done, total, seconds(), encoded.bytes, encoded.frames};
        const auto now = std::chrono::steady_clock::now();
        if (done != total && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        std::fprintf(messages, "\r%s\033[K", progress_line(facts_, columns()).c_str());
        std::fflush(messages);
        drawn_ = true;
    }
    // A late start: a second or less finding where the loop is.
    void starting(long long first) {
        if (!shown_ || first <= 1) return;
        std::fprintf(messages, "\r%s\033[K", start_line(first).substr(0, static_cast<std::size_t>(columns() - 1)).c_str());
        std::fflush(messages);
        drawn_ = true;
    }
    // The line that says what was done, after a complete run.
    void finish() {
        if (!shown_) return;
        facts_.bytes = bytes_written();
        facts_.seconds = seconds();
        std::fprintf(messages, "%s%s\n", drawn_ ? "\r\033[K" : "", summary_line(facts_).c_str());
        drawn_ = false;
    }
    ~Progress() {
        if (shown_ && drawn_) std::fputc('\n', messages);
    }

private:
    // The terminal's width now (it may be resized), 80 if it does not say.
    static int columns() {
        winsize size{};
        return ioctl(fileno(messages), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_, last_{};
    ProgressFacts facts_;
};

// One whole run; std::bad_alloc is left to the caller.
int capture(const CaptureOptions& options) {
    try {
        std::unique_ptr<Encoder> encoder = make_encoder(options);
        Progress bar;
        bar.starting(options.start);
        CaptureSession session(*encoder, options.stage, options.start, options.frames,
                               [&](long long done, long long total) { bar.update(done, total, encoder->encoded()); },
                               options.jobs);
        if (session.run() == EXIT_NO_MEMORY) {
            std::string message = session.printed();
            if (!message.empty() && message.front() == '\n') message.erase(0, 1);
            return complain(message, EXIT_OUTPUT_FAILURE);
        }
        if (session.error()) std::rethrow_exception(session.error());
        encoder->finish();
        bar.finish();
    } catch (const PipeClosed&) {
        return 0;  // the reader has all it wanted
    } catch (const OutputError& e) {
        return complain(e.what(), EXIT_OUTPUT_FAILURE);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // Anything else the system refused (never expected): said, and the
        // unwinding has removed what was being written.
        return complain(e.what(), EXIT_OUTPUT_FAILURE);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    guard_standard_descriptors();
    // Write errors come back as EPIPE and EFBIG instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    remove_partial_files_on_signals();
    // Under a limit on address space (ulimit -v), the allocator's arena a
    // thread (64 MB of it each, kept for good) would take it all before any
    // frame is made: then one arena serves every thread.
    if (rlimit room{}; getrlimit(RLIMIT_AS, &room) == 0 && room.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);

    CaptureOptions options;
    try {
        options = parse_capture_options(argc, argv);
    } catch (const UsageError& e) {
        return complain(e.what(), EXIT_USAGE);
    }

    // No more threads than frames: a short run (a chunk of a long render,
    // one still) is not slowed by starting threads it has no work for.
    options.jobs = static_cast<int>(std::min<long long>(options.jobs, std::max(1LL, options.frames)));
    options.video.threads = std::min(options.video.threads, options.jobs);

    // The video libraries' own lines are held back while they work.
    std::optional<HeldStandardError> held;
    if (options.format == CaptureFormat::video) {
        held.emplace();
        messages = held->messages();
    }
    // Each thread takes memory of its own (a stack, an arena of the
    // allocator's, the encoders' frames): where it runs out (ulimit -v),
    // the run is made again with half the threads, as it is where threads
    // will not start; from the start, which a file (never in place before
    // the end) or an untouched pipe allows.
    for (;;) {
        try {
            return capture(options);
        } catch (const std::bad_alloc&) {
            if (options.jobs > 1 && (options.output != "-" || bytes_written() == 0)) {
                options.jobs /= 2;
                options.video.threads = options.jobs;
                forget_bytes_written();  // the run that ran out wrote nothing that stays
                continue;
            }
            // The unwinding has removed what was being written.
            return complain("out of memory", EXIT_OUTPUT_FAILURE);
        }
    }
}
