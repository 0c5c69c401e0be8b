#include "shells/capture/output_file.hpp"

#include "shells/capture/partial_files.hpp"
#include "shells/capture/progress.hpp"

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
        find_position();
        return;
    }
    struct stat entry {};
    const bool exists = lstat(path_.c_str(), &entry) == 0;
    if (exists && !S_ISREG(entry.st_mode)) {
        // A link, a device or a FIFO is written in place: a link is never
        // replaced (/dev/stdout is one), and a device has nothing to replace.
        struct stat target {};
        const bool reaches = stat(path_.c_str(), &target) == 0;
        if (reaches && S_ISDIR(target.st_mode)) {
            errno = EISDIR;
            throw OutputError(failure("cannot write", path_));
        }
        const int truncate = reaches && S_ISREG(target.st_mode) ? O_TRUNC : 0;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | truncate, 0666);
        if (fd_ < 0) throw OutputError(failure("cannot write", path_));
        owns_fd_ = true;
        find_position();
        return;
    }
    // A regular file (or none yet): a temporary beside it, renamed over it
    // when complete. Its name is short, so any name the target may have
    // still leaves room for it.
    const auto slash = path_.find_last_of('/');
    std::string pattern = (slash == std::string::npos ? std::string(".") : path_.substr(0, slash + 1)) +
                          "/.rzcap-XXXXXX";
    fd_ = make_partial_file(pattern.data());
    if (fd_ < 0) throw OutputError(failure("cannot write", path_));
    owns_fd_ = true;
    temp_path_ = pattern;
    // mkstemp makes the file private: give it the mode of the file it
    // replaces, or the usual one for a new file.
    replaces_ = exists;
    mode_t mode = entry.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd_, mode);
    seekable_ = true;
}

void OutputFile::find_position() {
    // A regular file reached in place (standard output redirected to one,
    // a link to one) can be sought like the temporary; a pipe cannot.
    struct stat target {};
    if (fstat(fd_, &target) != 0 || !S_ISREG(target.st_mode)) return;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || (flags & O_APPEND)) return;  // every write would go to the end
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (here < 0) return;
    seekable_ = true;
    position_ = end_ = here;
}

std::int64_t OutputFile::seek(std::int64_t offset, int whence) {
    flush();
    errno = ESPIPE;
    const off_t to = seekable_ ? ::lseek(fd_, offset, whence) : -1;
    if (to < 0) throw OutputError(failure("cannot seek in", path_));
    position_ = to;
    return to;
}

std::size_t OutputFile::read_at(void* data, std::size_t bytes, std::int64_t offset) {
    flush();
    for (;;) {
        errno = ESPIPE;
        const ssize_t n = seekable_ ? ::pread(fd_, data, bytes, offset) : -1;
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw OutputError(failure("cannot read back", path_));
    }
}

OutputFile::~OutputFile() {
    if (owns_fd_ && fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        forget_partial_file(temp_path_.c_str());
    }
}

void OutputFile::write(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // A large write goes straight out, no copy: after what is pending, so
    // the bytes keep their order.
    if (pending_.size() + bytes > BUFFER_BYTES || bytes >= BUFFER_BYTES / 2) flush();
    if (bytes >= BUFFER_BYTES / 2) {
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
        position_ += n;
        if (position_ > end_) {
            count_bytes_written(static_cast<std::uint64_t>(position_ - end_));
            end_ = position_;
        }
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
    flush();
    // Replacing a file: the new data is on the disk before the name points
    // at it, so a crash cannot lose both. (A new file has nothing to lose;
    // syncing each of thousands of images would only slow a sequence down.)
    if (replaces_ && fd_ >= 0 && ::fsync(fd_) != 0) throw OutputError(failure("cannot write", path_));
    close();
    if (!temp_path_.empty()) {
        if (::rename(temp_path_.c_str(), path_.c_str()) != 0) throw OutputError(failure("cannot write", path_));
        forget_partial_file(temp_path_.c_str());
    }
    committed_ = true;
}

}  // namespace ringzoom
