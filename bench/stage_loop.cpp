// ringzoom-stage-loop STAGE KERNELS FRAMES: one stage of the frame loop,
// rings, rotozoom or blend, over FRAMES frames of the motion path, with the
// kernels --kernels= names (or "fastest"). Nothing else runs but the start,
// so the difference between two runs of different lengths under an
// instruction counter is what the stage costs a frame (bench/
// arm64_instructions.py counts the AArch64 kernels so, under qemu).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/blend.hpp"
#include "driver/motion.hpp"
#include "effects/kernel_choice.hpp"
#include "effects/rings.hpp"
#include "effects/rotozoom.hpp"
#include "frame_loop.hpp"

using namespace ringzoom;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ringzoom-stage-loop rings|rotozoom|blend KERNELS FRAMES\n");
        return 2;
    }
    const std::string stage = argv[1], kernels = argv[2];
    const long frames = std::atol(argv[3]);
    if (kernels != "fastest") {
        if (const std::string problem = bench::choose_kernels_named(kernels); !problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 2;
        }
    }
    prepare_ring_tables();
    static Frame out, blur, sources[2];
    float phase = 0.0f;
    for (Frame& source : sources) {  // what the rotozoom and the blend take, as in the frame loop
        const MotionParams m = next_motion(phase);
        render_rings(source, m.x1, m.y1, m.x2, m.y2);
    }
    for (long i = 0; i < frames; ++i) {
        const MotionParams m = next_motion(phase);
        if (stage == "rings") render_rings(out, m.x1, m.y1, m.x2, m.y2);
        else if (stage == "rotozoom") rotozoom(sources[i & 1], out, m.angle, m.scale);
        else if (stage == "blend") trail_blend(blur, sources[i & 1]);
        else return 2;
        bench::keep(out.data());
        bench::keep(blur.data());
    }
    std::printf("%s %s %ld frames\n", stage.c_str(), kernels_in_use(), frames);
    return 0;
}
