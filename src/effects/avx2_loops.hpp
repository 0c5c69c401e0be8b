// The effects' hot loops that the compiler vectorises are compiled twice,
// for AVX2 and for the x86-64 baseline, and the frame's kernel choice picks
// one (kernel_choice.hpp: KernelSet::avx2_loops), as it picks the hand-written
// kernels: one choice, made in one place, for all of a frame. Lanes of
// either width do the same IEEE operations, in the same order, as the
// scalar code, so both give the same bytes (no FMA: contraction is off).
//
//   RINGZOOM_LOOP_BODY void f_body(...) { the loop }
//   RINGZOOM_AVX2 void f_avx2(...) { f_body(...); }
//   void f_baseline(...) { f_body(...); }
//
// The body is inlined into both, so each is vectorised for its own set.
// Elsewhere (WebAssembly, clang) there is one way: RINGZOOM_AVX2 is empty,
// and the body is kept out of line: inlined, clang reuses a value its
// caller loaded and then no longer vectorises the loop.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define RINGZOOM_AVX2 __attribute__((target("avx2")))
#define RINGZOOM_LOOP_BODY inline __attribute__((always_inline))
#else
#define RINGZOOM_AVX2
#define RINGZOOM_LOOP_BODY __attribute__((noinline))
#endif
