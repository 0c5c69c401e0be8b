// The motion path's golden table: frames 1-3, the period, the two frames of
// each period that drift by one unit, and the stored float phase.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "driver/motion.hpp"

namespace ringzoom {
namespace {

// Replays the motion from phase zero and compares it exactly, so even a last-bit change in an
// angle or scale of the first frames fails. One float phase goes by reference through successive
// next_motion calls, so a frame rests on those before it and cannot be computed alone. Frame n is
// at index n - 1 of the returned path.
std::vector<MotionParams> run_path(int frames) {
    std::vector<MotionParams> path;
    float phase = 0.0f;
    for (int i = 0; i < frames; ++i) path.push_back(next_motion(phase));
    return path;
}

TEST(MotionPath, StepConstant) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(PHASE_STEP), 0x3FB1DF46A2529843u);
    EXPECT_EQ(PHASE_STEP, 0.06981317007975556);
}

TEST(MotionPath, FirstThreeFrames) {
    struct Row { int x1, y1, x2, y2; float angle, scale; };
    const Row rows[] = {
        {160, 95, 100, 114, 3.36073899269104f, 1.6739051342010498f},
        {160, 91, 100, 125, 3.578817844390869f, 1.3648589849472046f},  // y2 from truncated y1
        {160, 87, 100, 130, 3.794766426086426f, 1.0884350538253784f},
    };
    const auto path = run_path(3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(path[i].x1, rows[i].x1);
        EXPECT_EQ(path[i].y1, rows[i].y1);
        EXPECT_EQ(path[i].x2, rows[i].x2);
        EXPECT_EQ(path[i].y2, rows[i].y2);
        EXPECT_EQ(path[i].angle, rows[i].angle);
        EXPECT_EQ(path[i].scale, rows[i].scale);
    }
}

TEST(MotionPath, StoredPhaseIsTheFloatOfTheStep) {
    float phase = 0.0f;
    next_motion(phase);
    EXPECT_EQ(phase, 0.06981316953897476f);
    // Widening a float is exact, so this shows the stored phase lies about 5.4e-10 below
    // PHASE_STEP.
    EXPECT_EQ(static_cast<double>(phase), 0.06981316953897476);
    // Frame 2 uses the float phase plus the double step, unrounded.
    next_motion(phase);
    EXPECT_EQ(phase, static_cast<float>(0.13962633961873033));
}

TEST(MotionPath, PeriodAndDrift) {
    const auto path = run_path(180);
    auto centres = [&](int frame) {
        const MotionParams& m = path[frame - 1];
        return std::vector<int>{m.x1, m.y1, m.x2, m.y2};
    };
    EXPECT_EQ(centres(91), (std::vector<int>{160, 95, 100, 114}));
    // 45 steps add up to about pi, 90 to about 2 pi. A period later the two results have changed
    // places: 135 gives what 90 gave, 180 what 45 gave.
    EXPECT_EQ(centres(45), (std::vector<int>{159, 100, 99, 99}));
    EXPECT_EQ(centres(135), (std::vector<int>{160, 99, 100, 99}));
    EXPECT_EQ(centres(90), (std::vector<int>{160, 99, 100, 99}));
    EXPECT_EQ(centres(180), (std::vector<int>{159, 100, 99, 99}));
    // Of frames 91..180 only 135 and 180 differ from the frame 90 before.
    for (int frame = 91; frame <= 180; ++frame) {
        if (frame == 135 || frame == 180) {
            EXPECT_NE(centres(frame), centres(frame - 90)) << frame;
        } else {
            EXPECT_EQ(centres(frame), centres(frame - 90)) << frame;
        }
    }
}

TEST(MotionPath, StaysWithinItsBounds) {
    // 2000 frames are 22 periods of 90 and 20 more, so the limits are also tried on a phase that
    // has gathered rounding error.
    for (const MotionParams& m : run_path(2000)) {
        EXPECT_GE(m.x1, 140); EXPECT_LE(m.x1, 180);
        EXPECT_GE(m.y1, 80);  EXPECT_LE(m.y1, 120);
        EXPECT_LE(std::abs(m.x2 - m.x1), 60);
        EXPECT_LE(std::abs(m.y2 - m.y1), 45);
        // The limit is rounded to float like the angle: about 6.2831855, slightly above the
        // double.
        EXPECT_GE(m.angle, 0.0f); EXPECT_LE(m.angle, static_cast<float>(2 * PI));
        EXPECT_GE(m.scale, 0.5f); EXPECT_LE(m.scale, 3.5f);
    }
}

}  // namespace
}  // namespace ringzoom
