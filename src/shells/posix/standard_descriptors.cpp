/*
 * Probes descriptors 0 to 2 in ascending order; open returns the lowest free number, so /dev/null
 * normally lands right in the gap.
 */
#include "shells/posix/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/standard_output.hpp"

namespace ringzoom {

void guard_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // Noted here because, once reopened, descriptor 1 would look like any open one.
        if (fd == STDOUT_FILENO) note_standard_output_closed();
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

}  // namespace ringzoom
