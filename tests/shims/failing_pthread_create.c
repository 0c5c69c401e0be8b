/* LD_PRELOAD=libfailing_pthread_create.so: pthread_create fails (EAGAIN, as
 * under `ulimit -u` or with no memory for a stack) once RZ_FAIL_THREADS_AFTER
 * threads have been started. For the tests that a program whose threads the
 * system will not start does the work without them, or says why not. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>

typedef int (*create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    static create_fn real;
    static long allowed = -2; /* -2: not read yet; -1: never fail */
    if (!real) real = (create_fn)dlsym(RTLD_NEXT, "pthread_create");
    if (allowed == -2) {
        const char* after = getenv("RZ_FAIL_THREADS_AFTER");
        allowed = after ? atol(after) : -1;
    }
    if (allowed == 0) return EAGAIN;
    if (allowed > 0) --allowed;
    return real(thread, attributes, start, argument);
}
