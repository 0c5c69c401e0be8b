#include "shells/capture/partial_files.hpp"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace ringzoom {

namespace {

// A few slots are plenty: an encoder writes one file at a time. The handler
// reads only slots marked in use, and a slot's path is complete before its
// mark is set.
constexpr int SLOTS = 8;
char paths[SLOTS][PATH_MAX];
std::atomic<bool> in_use[SLOTS];

const int CLEANED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_and_die(int signal_number) {
    for (int i = 0; i < SLOTS; ++i)
        if (in_use[i].load()) unlink(paths[i]);
    ::signal(signal_number, SIG_DFL);
    raise(signal_number);  // delivered when this handler returns
}

class BlockedSignals {
public:
    BlockedSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : CLEANED_SIGNALS) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

}  // namespace

void remove_partial_files_on_signals() {
    struct sigaction action {};
    action.sa_handler = remove_and_die;
    sigemptyset(&action.sa_mask);
    for (const int s : CLEANED_SIGNALS) sigaddset(&action.sa_mask, s);
    for (const int s : CLEANED_SIGNALS) {
        struct sigaction old {};
        // A signal the caller's parent chose to ignore stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

int make_partial_file(char* pattern) {
    if (std::strlen(pattern) >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const BlockedSignals blocked;
    const int fd = mkstemp(pattern);
    if (fd < 0) return -1;
    for (int i = 0; i < SLOTS; ++i) {
        if (in_use[i].load()) continue;
        std::strcpy(paths[i], pattern);
        in_use[i].store(true);
        return fd;
    }
    return fd;  // more files at once than slots: this one is not cleaned on a signal
}

void leave_signals_to_the_main_thread() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : CLEANED_SIGNALS) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void forget_partial_file(const char* path) {
    const BlockedSignals blocked;
    for (int i = 0; i < SLOTS; ++i)
        if (in_use[i].load() && std::strcmp(paths[i], path) == 0) in_use[i].store(false);
}

}  // namespace ringzoom
