/* LD_PRELOAD=libfailing_write.so: writes to descriptor RZ_FAIL_WRITE_FD fail
 * (EIO) once RZ_FAIL_WRITE_AFTER bytes have gone to it, as a disk that
 * fails part-way would. For the tests that a failed write leaves no
 * half-written file behind. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/uio.h>

typedef ssize_t (*write_fn)(int, const void*, size_t);

ssize_t write(int fd, const void* data, size_t bytes) {
    static write_fn real;
    static long room = -2; /* -2: not read yet; -1: never fail */
    static int which = -1;
    if (!real) real = (write_fn)dlsym(RTLD_NEXT, "write");
    if (room == -2) {
        const char* after = getenv("RZ_FAIL_WRITE_AFTER");
        const char* target = getenv("RZ_FAIL_WRITE_FD");
        room = after ? atol(after) : -1;
        which = target ? atoi(target) : -1;
    }
    if (fd != which || room < 0) return real(fd, data, bytes);
    if (room == 0) {
        errno = EIO;
        return -1;
    }
    const ssize_t n = real(fd, data, bytes < (size_t)room ? bytes : (size_t)room);
    if (n > 0) room -= n;
    return n;
}
