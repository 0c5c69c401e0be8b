/* LD_PRELOAD=libfailing_pread.so: pread fails (EIO) once RZ_FAIL_PREAD_AFTER
 * calls have succeeded, as a disk that cannot read back would. For the
 * tests that check a failed read is reported, never taken for success. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/types.h>

static long allowed = -2; /* -2: not read yet; -1: never fail */

static int refuse(void) {
    if (allowed == -2) {
        const char* after = getenv("RZ_FAIL_PREAD_AFTER");
        allowed = after ? atol(after) : -1;
    }
    if (allowed < 0) return 0;
    if (allowed > 0) {
        --allowed;
        return 0;
    }
    errno = EIO;
    return 1;
}

typedef ssize_t (*pread_fn)(int, void*, size_t, off_t);

ssize_t pread(int fd, void* buffer, size_t bytes, off_t offset) {
    static pread_fn real;
    if (!real) real = (pread_fn)dlsym(RTLD_NEXT, "pread");
    return refuse() ? -1 : real(fd, buffer, bytes, offset);
}

ssize_t pread64(int fd, void* buffer, size_t bytes, off_t offset) {
    static pread_fn real;
    if (!real) real = (pread_fn)dlsym(RTLD_NEXT, "pread64");
    return refuse() ? -1 : real(fd, buffer, bytes, offset);
}
