#include "shells/capture/output_file.hpp"

#include "host/standard_output.hpp"

#include "shells/capture/partial_files.hpp"
#include "shells/capture/progress.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ringzoom {

namespace {

constexpr std::size_t BUFFER_BYTES = 1 << 16;
constexpr int MAX_LINKS = 40;  // as the kernel follows

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool under(const std::string& path, const char* folder) {
    const std::size_t n = std::strlen(folder);
    return path.compare(0, n, folder) == 0 && (path.size() == n || path[n] == '/');
}

// A path that names a descriptor of a process (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) rather than a file of its own.
bool names_a_descriptor(const std::string& path) {
    char real[PATH_MAX];
    const std::string folder = realpath(folder_of(path).c_str(), real) ? real : folder_of(path);
    return under(folder, "/proc") || under(folder, "/dev/fd") || under(path, "/proc") || under(path, "/dev/fd") ||
           path == "/dev/stdout" || path == "/dev/stderr";
}

// Follows symbolic links to the file they name, which may not exist yet.
// False where a link names a process's descriptor, or the chain does not
// end: such a path is written in place, as opening it would.
bool follow_links(std::string& path) {
    for (int hops = 0; hops < MAX_LINKS; ++hops) {
        struct stat entry {};
        if (lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return true;
        if (names_a_descriptor(path)) return false;
        char text[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), text, sizeof text - 1);
        if (n <= 0) return false;
        text[n] = '\0';
        path = text[0] == '/' ? std::string(text) : folder_of(path) + "/" + text;
    }
    return false;
}

// Whether this writer may put a new file in the place of `file`: the
// folder writable, and in a sticky folder the file its own or the folder's.
bool replaceable(const std::string& target, const struct stat& file) {
    const std::string folder = folder_of(target);
    struct stat place {};
    if (stat(folder.c_str(), &place) != 0 || faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    if (!(place.st_mode & S_ISVTX)) return true;
    const uid_t me = geteuid();
    return me == 0 || file.st_uid == me || place.st_uid == me;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    pending_.reserve(BUFFER_BYTES);
    if (path_ == "-") {
        if (standard_output_closed()) throw OutputError("cannot write -: standard output is closed");
        fd_ = STDOUT_FILENO;
        find_position();
        return;
    }
    // A link to a regular file is followed: that file is replaced as any
    // regular file is, so an interrupted run leaves its data as it was.
    std::string target = path_;
    const bool followed = follow_links(target);
    struct stat entry {};
    const bool exists = lstat(target.c_str(), &entry) == 0;
    if (!followed || (exists && !S_ISREG(entry.st_mode))) {
        // A device, a FIFO or a process's descriptor (/dev/stdout) is
        // written in place: there is nothing to replace.
        struct stat reached {};
        const bool reaches = stat(path_.c_str(), &reached) == 0;
        if (reaches && S_ISDIR(reached.st_mode)) {
            errno = EISDIR;
            throw OutputError(failure("cannot write", path_));
        }
        const int truncate = reaches && S_ISREG(reached.st_mode) ? O_TRUNC : 0;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | truncate, 0666);
        if (fd_ < 0) throw OutputError(failure("cannot write", path_));
        owns_fd_ = true;
        find_position();
        return;
    }
    if (exists) {
        // Only what "> file" may write: the same refusal for a file this
        // writer may not write (or a protected one in a sticky folder).
        // The test opens it as the shell would, without truncating it.
        const int probe = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (probe < 0) throw OutputError(failure("cannot write", path_));
        ::close(probe);
        if (!replaceable(target, entry)) {
            // Writable, but not this writer's to replace (a folder it may not
            // write in, a sticky one and the file another's): written in
            // place, as "> file" writes it.
            fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
            if (fd_ < 0) throw OutputError(failure("cannot write", path_));
            owns_fd_ = true;
            find_position();
            return;
        }
    }
    // A regular file (or none yet): a temporary beside it, renamed over it
    // when complete. Its name is short, so any name the target may have
    // still leaves room for it.
    final_path_ = target;
    std::string pattern = folder_of(target) + "/.rzcap-XXXXXX";
    fd_ = make_partial_file(pattern.data());
    if (fd_ < 0) throw OutputError(failure("cannot write", path_));
    owns_fd_ = true;
    temp_path_ = pattern;
    // mkstemp makes the file private: give it the owner and mode of the
    // file it replaces, as far as this writer may (root may give it to its
    // owner; others at most to a group of theirs), or the usual mode for a
    // new file. The mode after the owner: a change of owner clears set-ID bits.
    replaces_ = exists;
    mode_t mode = entry.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    } else if ((entry.st_uid != geteuid() || entry.st_gid != getegid()) &&
               fchown(fd_, entry.st_uid, entry.st_gid) != 0 && fchown(fd_, static_cast<uid_t>(-1), entry.st_gid) != 0) {
        // Kept as this writer's: as a shell that had removed the file and made it anew.
    }
    fchmod(fd_, mode);
    seekable_ = readable_ = true;
}

void OutputFile::find_position() {
    // A regular file reached in place (standard output redirected to one,
    // a link to one) can be sought like the temporary; a pipe cannot.
    struct stat target {};
    if (fstat(fd_, &target) != 0 || !S_ISREG(target.st_mode)) return;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0) return;
    in_place_file_ = true;
    size_before_ = target.st_size;
    appending_ = (flags & O_APPEND) != 0;
    if (appending_) return;  // every write goes to the end: no seeking
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (here < 0) return;
    seekable_ = true;
    readable_ = (flags & O_ACCMODE) == O_RDWR;  // "> file" opens it for writing only
    origin_ = position_ = end_ = here;  // what was there before stays
}

std::int64_t OutputFile::seek(std::int64_t offset, int whence) {
    flush();
    errno = ESPIPE;
    if (whence == SEEK_SET) offset += origin_;
    const off_t to = seekable_ ? ::lseek(fd_, offset, whence) : -1;
    if (to < 0) throw OutputError(failure("cannot seek in", path_));
    position_ = to;
    return to - origin_;
}

std::size_t OutputFile::read_at(void* data, std::size_t bytes, std::int64_t offset) {
    flush();
    // The output ends where this run's writing does: a file written over
    // in place ("1<>") holds its old bytes after that, which are not read.
    if (offset >= size()) return 0;
    bytes = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(bytes), size() - offset));
    for (;;) {
        errno = EBADF;
        const ssize_t n = readable_ ? ::pread(fd_, data, bytes, origin_ + offset) : -1;
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw OutputError(failure("cannot read back", path_));
    }
}

OutputFile::~OutputFile() {
    // A file written in place by a run that failed: back to its length
    // before, so no half-written output is left (empty, for ">"); what it
    // held where this run wrote over it is gone all the same.
    if (!committed_ && in_place_file_ && fd_ >= 0 && end_ > origin_) {
        const std::int64_t length = appending_ ? size_before_ : std::max(size_before_, origin_);
        struct stat now {};
        if (fstat(fd_, &now) == 0 && now.st_size > length && ::ftruncate(fd_, length) != 0) {
            // Nothing more to do: the run already fails with its own message.
        }
    }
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
    // Written over a longer file in place ("1<>"): it ends where the output does.
    if (in_place_file_ && !appending_ && fd_ >= 0 && end_ < size_before_ && ::ftruncate(fd_, end_) != 0)
        throw OutputError(failure("cannot write", path_));
    close();
    if (!temp_path_.empty()) {
        if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) throw OutputError(failure("cannot write", path_));
        forget_partial_file(temp_path_.c_str());
    }
    committed_ = true;
}

}  // namespace ringzoom
