/* LD_PRELOAD=libfailing_x_connect.so: connections to an X server's socket (a
 * Unix socket under .X11-unix, or its abstract twin) are refused from the
 * RZ_FAIL_X_CONNECT_FROM-th attempt on, for RZ_FAIL_X_CONNECT_MS
 * milliseconds after the first refusal (for ever when that is not set), as
 * a loaded X server whose queue of new clients is full refuses them. For
 * the tests that a window always opens, or says why not. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>

typedef int (*connect_fn)(int, const struct sockaddr*, socklen_t);

static int x_socket(const struct sockaddr* address, socklen_t length) {
    if (!address || address->sa_family != AF_UNIX || length <= offsetof(struct sockaddr_un, sun_path)) return 0;
    const struct sockaddr_un* unix_address = (const struct sockaddr_un*)address;
    const size_t n = length - offsetof(struct sockaddr_un, sun_path);
    /* An abstract name starts with a NUL byte: look past it. */
    for (size_t i = 0; i + 9 <= n; ++i)
        if (memcmp(unix_address->sun_path + i, ".X11-unix", 9) == 0) return 1;
    return 0;
}

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int refuse(void) {
    static long attempts;
    static double first_refusal = -1;
    const char* from = getenv("RZ_FAIL_X_CONNECT_FROM");
    const char* lasting = getenv("RZ_FAIL_X_CONNECT_MS");
    if (!from || ++attempts < atol(from)) return 0;
    if (first_refusal < 0) first_refusal = now_ms();
    return !lasting || now_ms() - first_refusal < atof(lasting);
}

int connect(int fd, const struct sockaddr* address, socklen_t length) {
    static connect_fn real;
    if (!real) real = (connect_fn)dlsym(RTLD_NEXT, "connect");
    if (x_socket(address, length) && refuse()) {
        errno = ECONNREFUSED;
        return -1;
    }
    return real(fd, address, length);
}
