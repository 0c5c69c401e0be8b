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

// Every signal whose default action ends the process, but for SIGPIPE and
// SIGXFSZ, which the tool ignores to see EPIPE and EFBIG instead, and for
// SIGKILL and SIGSTOP, which cannot be caught. The real-time signals are
// added at run time. Asynchronous ones are sent by people and programs
// (Ctrl-C, Ctrl-\, kill, timers); the rest come from faults of the
// process itself, and under the sanitizers are theirs to report.
const int SENT_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                            SIGPROF, SIGIO, SIGPWR, SIGXCPU,
#ifdef SIGSTKFLT
                            SIGSTKFLT,
#endif
};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const int FAULT_SIGNALS[] = {SIGABRT};
#else
const int FAULT_SIGNALS[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
#endif

// The signals that a worker thread leaves to the main one, and that are
// held off while a temporary is made and registered.
sigset_t sent_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : SENT_SIGNALS) sigaddset(&set, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
    return set;
}

extern "C" void remove_and_die(int signal_number) {
    for (int i = 0; i < SLOTS; ++i)
        if (in_use[i].load()) unlink(paths[i]);
    ::signal(signal_number, SIG_DFL);
    raise(signal_number);  // delivered when this handler returns
}

class BlockedSignals {
public:
    BlockedSignals() {
        const sigset_t set = sent_signals();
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
    action.sa_mask = sent_signals();  // one clean-up at a time
    const auto take = [&](int s) {
        struct sigaction old {};
        // A signal the caller's parent chose to ignore stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
        sigaction(s, &action, nullptr);
    };
    for (const int s : SENT_SIGNALS) take(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) take(s);
    for (const int s : FAULT_SIGNALS) take(s);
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
    const sigset_t set = sent_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void forget_partial_file(const char* path) {
    const BlockedSignals blocked;
    for (int i = 0; i < SLOTS; ++i)
        if (in_use[i].load() && std::strcmp(paths[i], path) == 0) in_use[i].store(false);
}

}  // namespace ringzoom
