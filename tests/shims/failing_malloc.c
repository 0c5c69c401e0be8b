/* LD_PRELOAD=libfailing_malloc.so: malloc and calloc fail (null, ENOMEM)
 * for requests of at least RZ_FAIL_BYTES bytes (and at most
 * RZ_FAIL_MAX_BYTES, when set) once RZ_FAIL_AFTER such requests have
 * succeeded, as a machine out of memory would. For the tests that check a
 * program never aborts on memory. */
#include <errno.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t bytes);
extern void* __libc_calloc(size_t count, size_t bytes);

static long threshold = -1, largest = 0, allowed = 0;

static int refuse(size_t bytes) {
    if (threshold < 0) {
        const char* t = getenv("RZ_FAIL_BYTES");
        const char* a = getenv("RZ_FAIL_AFTER");
        const char* m = getenv("RZ_FAIL_MAX_BYTES");
        threshold = t ? atol(t) : 0;
        allowed = a ? atol(a) : 0;
        largest = m ? atol(m) : 0;
    }
    if (threshold == 0 || bytes < (size_t)threshold) return 0;
    if (largest > 0 && bytes > (size_t)largest) return 0;
    if (allowed > 0) {
        --allowed;
        return 0;
    }
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t bytes) { return refuse(bytes) ? NULL : __libc_malloc(bytes); }

void* calloc(size_t count, size_t bytes) {
    if (count != 0 && bytes > (size_t)-1 / count) return __libc_calloc(count, bytes);
    return refuse(count * bytes) ? NULL : __libc_calloc(count, bytes);
}
