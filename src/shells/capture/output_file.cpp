#include "shells/capture/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ringzoom {

namespace {

constexpr std::size_t BUFFER_BYTES = 1 << 16;

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    pending_.reserve(BUFFER_BYTES);
    if (path_ == "-") {
        fd_ = STDOUT_FILENO;
        return;
    }
    struct stat st {};
    if (stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            throw OutputError(failure("cannot write", path_));
        }
        // A device or a FIFO: there is nothing to replace, write to it.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) throw OutputError(failure("cannot write", path_));
        owns_fd_ = true;
        return;
    }
    std::string pattern = path_ + ".partial-XXXXXX";
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) throw OutputError(failure("cannot write", path_));
    owns_fd_ = true;
    temp_path_ = pattern;
    // mkstemp makes the file private; give it the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile() {
    if (owns_fd_ && fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void OutputFile::write(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (pending_.size() + bytes > BUFFER_BYTES) flush();
    if (bytes >= BUFFER_BYTES) {
        write_all(p, bytes);
    } else {
        pending_.insert(pending_.end(), p, p + bytes);
    }
}

void OutputFile::flush() {
    if (!pending_.empty()) write_all(pending_.data(), pending_.size());
    pending_.clear();
}

void OutputFile::write_all(const std::uint8_t* data, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, data, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) throw PipeClosed();
            throw OutputError(failure("cannot write", path_));
        }
        data += n;
        bytes -= static_cast<std::size_t>(n);
    }
}

void OutputFile::close() {
    flush();
    if (owns_fd_ && fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw OutputError(failure("cannot write", path_));
    }
}

void OutputFile::commit() {
    close();
    if (!temp_path_.empty() && ::rename(temp_path_.c_str(), path_.c_str()) != 0) {
        throw OutputError(failure("cannot write", path_));
    }
    committed_ = true;
}

}  // namespace ringzoom
