// What the benchmarks time: frames taken along the motion path, and steps
// 1 to 8 of the frame loop (all but the retrace wait and the key test) with
// one set of kernels, reference or production. Shared by ringzoom-bench and
// ringzoom-stage-times (which also builds for WebAssembly).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/blend.hpp"
#include "driver/motion.hpp"
#include "effects/kernel_choice.hpp"
#include "effects/rings.hpp"
#include "effects/rotozoom.hpp"
#include "vga/display.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom::bench {

constexpr int PATH_FRAMES = 180;  // two periods of the motion path

struct PathFrames {
    std::vector<MotionParams> motion;
    std::vector<Frame> rings;  // the sprite each frame rotozooms
    PathFrames() : motion(PATH_FRAMES), rings(PATH_FRAMES) {
        float phase = 0.0f;
        for (int i = 0; i < PATH_FRAMES; ++i) {
            motion[i] = next_motion(phase);
            render_rings_reference(rings[i], motion[i].x1, motion[i].y1, motion[i].x2, motion[i].y2);
        }
    }
};

inline const PathFrames& path() {
    static const PathFrames frames;
    return frames;
}

using RingsFn = void (*)(Frame&, std::int16_t, std::int16_t, std::int16_t, std::int16_t);
using RotozoomFn = void (*)(const Frame&, Frame&, float, float);

struct Kernels {
    RingsFn rings;
    RotozoomFn rotozoom;
};
inline constexpr Kernels REFERENCE{render_rings_reference, rotozoom_reference};
inline constexpr Kernels PRODUCTION{render_rings, rotozoom};

// Tells the compiler that the bytes at `p` are used, so the work that wrote
// them stays.
inline void keep(const void* p) {
#if defined(__GNUC__)
    asm volatile("" : : "r"(p) : "memory");
#else
    static const void* volatile sink;
    sink = p;
#endif
}

class FrameLoop {
public:
    explicit FrameLoop(Kernels k) : k_(k), frames_(std::make_unique<Frame[]>(3)), vga_(clock_) { blur().fill(0); }
    void step() {
        Frame &buffer = frames_[0], &sprite = frames_[2];
        const MotionParams m = next_motion(phase_);
        k_.rings(buffer, m.x1, m.y1, m.x2, m.y2);
        sprite = buffer;
        k_.rotozoom(sprite, buffer, m.angle, m.scale);
        trail_blend(blur(), buffer);
        present_frame(vga_, blur());
        buffer.fill(0);
        keep(vga_.window().data());
    }

private:
    Frame& blur() { return frames_[1]; }
    Kernels k_;
    std::unique_ptr<Frame[]> frames_;
    VirtualClock clock_;
    VirtualVga vga_;
    float phase_ = 0.0f;
};

// --kernels=NAME (avx512, avx2, sse41, portable or scalar): runs at most that set.
// Returns why it cannot, or an empty string once chosen.
inline std::string choose_kernels_named(const std::string& name) {
    for (const KernelChoice c : {KernelChoice::avx512, KernelChoice::avx2, KernelChoice::sse41, KernelChoice::portable,
                                 KernelChoice::scalar}) {
        if (name != kernel_choice_name(c)) continue;
        if (!kernels_available(c)) return "this processor has no " + name;
        choose_kernels(c);
        return "";
    }
    return "--kernels=" + name + ": not avx512, avx2, sse41, portable or scalar";
}

}  // namespace ringzoom::bench
