// What the encoding libraries say, kept off the terminal unless asked for
// (RINGZOOM_LIBRARY_LOG=1 in the environment): the tool's own one line
// says what went wrong. libav's log comes to a callback of ours; x264 also
// writes some errors (a failed malloc) straight to standard error, so while
// a video is written, standard error is a file of ours and the tool's own
// messages go to a copy of the real one.
#pragma once

#include <cstdio>

namespace ringzoom {

// True when RINGZOOM_LIBRARY_LOG asks for the libraries' own lines.
bool library_log_asked();

// Sends libav's log to the keeper (once; it prints only when asked):
// in the video module (av_log_keeper.cpp), with libav.
void keep_library_log();

// Keeps a library's error line, the last few kilobytes of them.
void keep_library_line(const char* line);

// While one lives, what is written to file descriptor 2 is kept, not shown
// (unless asked, or under the sanitizers, whose reports must be seen).
// messages() is where the tool's own lines go meanwhile.
class HeldStandardError {
public:
    HeldStandardError();
    ~HeldStandardError();
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;
    std::FILE* messages() const { return messages_; }

private:
    int real_ = -1;  // the real standard error, while held
    std::FILE* messages_ = stderr;
};

// Whether a library's failure was for want of memory: what it said (logged,
// or written to a held standard error) tells so, or 64 MB cannot be had.
bool libraries_ran_out_of_memory();

}  // namespace ringzoom
