// RINGZOOM_VECTOR_CLONES marks a hot loop to be compiled twice, for AVX2 and
// for the x86-64 baseline, the better one picked when the program loads.
// Lanes of either width do the same IEEE operations, in the same order, as
// the scalar code, so both give the same bytes (no FMA: contraction is off).
// Elsewhere (WebAssembly, clang; Windows, whose loader picks no clones; the
// sanitizers, whose runtime is not up yet when the loader picks) the loop
// is kept out of line: inlined, clang reuses a value its caller loaded and
// then no longer vectorises the loop.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
#define RINGZOOM_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RINGZOOM_VECTOR_CLONES __attribute__((noinline))
#endif
