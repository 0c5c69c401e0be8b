// An output that is all there or not there at all.
//
// A regular file is written to a temporary file beside the target (keeping
// the mode of the file it replaces) and renamed over it by commit(), once its
// data is synced when it replaces one; if the run fails first, or a signal
// ends it, the temporary is removed and the target is left as it was. A
// symbolic link to a regular file (or to where one will be) is followed,
// and that file is the target: the link stays. "-" is standard output; a
// device, a pipe, or a name for a descriptor (/dev/stdout, /proc/self/fd/1)
// is written in place, never replaced; where that is a regular file
// (standard output redirected to one), a run that fails leaves it the
// length it was (empty, for ">"), and a complete one ends it where the
// output ends (no old tail after it, for "1<>"). A reader that goes away
// (EPIPE) is reported as PipeClosed, any other failure as OutputError.
// Standard output closed ("-" with descriptor 1 not open) is an
// OutputError before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ringzoom {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PipeClosed : public std::runtime_error {
public:
    PipeClosed() : std::runtime_error("the reader closed the pipe") {}
};

class OutputFile {
public:
    explicit OutputFile(std::string path);  // throws OutputError
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t bytes);
    // Flushes and closes; the output is complete but not yet in place.
    void close();
    // Makes the output final: closes, then renames it into place.
    void commit();
    const std::string& path() const { return path_; }

    // For containers that go back to fill in a header (MP4, Matroska): a
    // temporary or a regular file can be sought; a pipe or a device cannot.
    // Only the temporary, or a file opened for reading too, can be read
    // back (standard output redirected to a file is opened for writing
    // only). Positions count from where the output started (a file that
    // held bytes before keeps them). Bytes rewritten are not counted again.
    bool seekable() const { return seekable_; }
    bool readable() const { return readable_; }
    std::int64_t seek(std::int64_t offset, int whence);  // the new position
    std::size_t read_at(void* data, std::size_t bytes, std::int64_t offset);  // 0 at the end
    std::int64_t size() const { return end_ - origin_; }

private:
    void flush();
    void find_position();
    void write_all(const std::uint8_t* data, std::size_t bytes);

    std::string path_;
    std::string final_path_;  // what the temporary becomes: the path, links followed
    std::string temp_path_;   // empty when written in place
    int fd_ = -1;
    bool owns_fd_ = false;
    bool committed_ = false;
    bool replaces_ = false;  // a regular file of that name was there
    bool seekable_ = false, readable_ = false;
    bool in_place_file_ = false;  // a regular file written in place, not replaced
    bool appending_ = false;      // ... opened to append (">>")
    std::int64_t size_before_ = 0;  // its length when the run began
    std::int64_t origin_ = 0;               // where the output began in the file
    std::int64_t position_ = 0, end_ = 0;  // where the next write goes; the furthest written
    std::vector<std::uint8_t> pending_;
};

}  // namespace ringzoom
