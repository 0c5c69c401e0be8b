#include "shells/capture/library_log.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace ringzoom {

namespace {

constexpr std::size_t KEPT_BYTES = 8192;  // the last words are what tell
constexpr std::size_t PROBE_BYTES = 64u << 20;  // an encoder's frames and look-ahead

std::mutex mutex;
std::string said;   // libav's errors, the last KEPT_BYTES of them
int held_fd = -1;   // the file standard error goes to while held

std::string held_text() {
    if (held_fd < 0) return {};
    std::string text(KEPT_BYTES, '\0');
    const off_t end = lseek(held_fd, 0, SEEK_END);
    // At most the last KEPT_BYTES: a file of 10000 bytes is read from 1808. Descriptor 2 shares
    // this file's offset; the seek leaves it at the end, where the next write belongs, and pread
    // does not move it.
    const off_t from = std::max<off_t>(0, end - static_cast<off_t>(KEPT_BYTES));
    const ssize_t n = pread(held_fd, text.data(), text.size(), from);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

}  // namespace

bool library_log_asked() {
    const char* value = std::getenv("RINGZOOM_LIBRARY_LOG");
    return value && *value && std::strcmp(value, "0") != 0;
}

void keep_library_line(const char* line) {
    const std::lock_guard<std::mutex> lock(mutex);
    said += line;
    if (said.size() > KEPT_BYTES) said.erase(0, said.size() - KEPT_BYTES);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

HeldStandardError::HeldStandardError() {
    if (SANITIZED || library_log_asked()) return;
    const int held = memfd_create("ringzoom-library-log", MFD_CLOEXEC);
    // Numbered 3 or higher, so the copy cannot take the place of a closed standard descriptor.
    const int real = held >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    std::FILE* messages = real >= 0 ? fdopen(real, "w") : nullptr;
    if (!messages) {  // then the libraries' lines are seen: no harm done
        if (real >= 0) close(real);
        if (held >= 0) close(held);
        return;
    }
    // What stderr has buffered so far still goes to the real standard error, before descriptor 2
    // changes.
    std::fflush(stderr);
    dup2(held, STDERR_FILENO);
    setvbuf(messages, nullptr, _IOLBF, 0);
    real_ = real;
    held_fd = held;
    messages_ = messages;
}

HeldStandardError::~HeldStandardError() {
    // Nothing was held, so there is nothing to put back.
    if (real_ < 0) return;
    // Flushed while descriptor 2 is still the held file, so buffered library text does not reach
    // the terminal.
    std::fflush(stderr);
    std::fflush(messages_);
    dup2(real_, STDERR_FILENO);
    std::fclose(messages_);  // closes real_
    close(held_fd);
    // The held text is gone from here on; whoever needs it must ask while the object lives.
    held_fd = -1;
}

bool libraries_ran_out_of_memory() {
    // Some failures are not said at all (a thread's stack refused): then
    // whether a modest block can be had tells.
    void* probe = mmap(nullptr, PROBE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return true;
    // The block is never touched: only whether it could be mapped matters.
    munmap(probe, PROBE_BYTES);
    std::string text;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        text = said;
    }
    text += held_text();
    // Lowered so that "Cannot allocate memory" matches the lower-case words below.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* words : {"malloc", "memory", "cannot allocate", "out of mem"})
        if (text.find(words) != std::string::npos) return true;
    return false;
}

}  // namespace ringzoom
