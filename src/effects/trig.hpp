// The sine and cosine every frame is computed with: fdlibm's, built into the
// program (third_party/fdlibm), not the C library's, so that every platform
// (native, WebAssembly) gets the same last bit and so the same pixels.
#pragma once

extern "C" {
double ringzoom_fdlibm_sin(double x);
double ringzoom_fdlibm_cos(double x);
}

namespace ringzoom {

inline double sine(double x) { return ringzoom_fdlibm_sin(x); }
inline double cosine(double x) { return ringzoom_fdlibm_cos(x); }

}  // namespace ringzoom
