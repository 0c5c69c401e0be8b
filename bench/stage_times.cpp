// ringzoom-stage-times: the production kernels' time per frame for each
// stage (ring field, rotozoom, trail blend) and for the whole frame loop,
// over the frames of the motion path. No benchmark library, so that the same
// source builds natively and for WebAssembly (Node or a browser), and the
// two can be compared as they are (bench/wasm_vs_native.mjs).
//
//   ringzoom-stage-times [--rounds=N] [--kernels=avx512|avx2|sse41|portable|scalar]
//
// Each round times every stage over the 180 path frames, the stages taking
// turns; the fastest round of each stage is kept (on a shared machine the
// slow ones measure the neighbours). One line of JSON on standard output:
//   {"kernels":"avx2","rounds":100,"ring_field":6.1,"rotozoom":20.3,"blend":1.4,"frame":31.0}
// in microseconds per frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/blend.hpp"
#include "effects/kernel_choice.hpp"
#include "frame_loop.hpp"

namespace {

using namespace ringzoom;
using namespace ringzoom::bench;

template <typename Work>
double micros_per_frame(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < PATH_FRAMES; ++i) work(i);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / PATH_FRAMES;
}

int usage(const char* problem) {
    std::fprintf(stderr, "ringzoom-stage-times: %s\n", problem);
    std::fprintf(stderr, "usage: ringzoom-stage-times [--rounds=N] [--kernels=avx512|avx2|sse41|portable|scalar]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 100;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0) {
            char* end = nullptr;
            const long n = std::strtol(arg.c_str() + 9, &end, 10);
            if (*end != '\0' || n < 1 || n > 100000) return usage("--rounds takes 1 to 100000");
            rounds = static_cast<int>(n);
        } else if (arg.rfind("--kernels=", 0) == 0) {
            if (const std::string problem = choose_kernels_named(arg.substr(10)); !problem.empty())
                return usage(problem.c_str());
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }

    prepare_ring_tables();
    const PathFrames& frames = path();
    Frame out{}, blur{};
    FrameLoop loop(PRODUCTION);
    double rings = 1e30, roto = 1e30, blend = 1e30, frame = 1e30;
    for (int round = 0; round < rounds; ++round) {
        rings = std::min(rings, micros_per_frame([&](int i) {
            const MotionParams& m = frames.motion[i];
            render_rings(out, m.x1, m.y1, m.x2, m.y2);
            keep(out.data());
        }));
        roto = std::min(roto, micros_per_frame([&](int i) {
            // Two sprites taking turns stay in cache, as the frame loop's one does.
            rotozoom(frames.rings[i & 1], out, frames.motion[i].angle, frames.motion[i].scale);
            keep(out.data());
        }));
        blend = std::min(blend, micros_per_frame([&](int i) {
            trail_blend(blur, frames.rings[i & 1]);  // in cache, as in the frame loop
            keep(blur.data());
        }));
        frame = std::min(frame, micros_per_frame([&](int) { loop.step(); }));
    }
    std::printf("{\"kernels\":\"%s\",\"rounds\":%d,\"ring_field\":%.3f,\"rotozoom\":%.3f,\"blend\":%.3f,\"frame\":%.3f}\n",
                kernels_in_use(), rounds, rings, roto, blend, frame);
    return 0;
}
