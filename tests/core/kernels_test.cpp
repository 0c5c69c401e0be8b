// The production kernels against the direct formulas, byte for byte: along
// the motion path, after a long run, and over seeded random inputs across the
// whole parameter space (odd, huge and non-finite ones included). Each case
// runs with each set of hand-written vector kernels this processor has, with
// the portable loops that other machines use and with the scalar ones of
// machines with no vector unit (the DOS program's). Built as WebAssembly
// and run under Node, "fastest" is the WebAssembly SIMD kernels.
#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "effects/kernel_choice.hpp"
#include "effects/rotozoom/fixed_point.hpp"
#include "effects/rotozoom/floored_wrap.hpp"
#include "reference_frames.hpp"

namespace ringzoom {
namespace {

// Every set of kernels, each at most what it names: the ones this machine
// has are run, the others skipped (and said so).
class Kernels : public ::testing::TestWithParam<KernelChoice> {
protected:
    void SetUp() override {
        if (!kernels_available(GetParam())) GTEST_SKIP() << "this processor has no " << kernel_choice_name(GetParam());
        choose_kernels(GetParam());
    }
    void TearDown() override { choose_kernels(KernelChoice::fastest); }
};

INSTANTIATE_TEST_SUITE_P(Choice, Kernels,
                         ::testing::Values(KernelChoice::fastest, KernelChoice::avx512, KernelChoice::avx2,
                                           KernelChoice::sse41, KernelChoice::portable, KernelChoice::scalar),
                         [](const auto& info) { return std::string(kernel_choice_name(info.param)); });

void expect_rotozoom_exact(const Frame& src, const std::vector<std::pair<float, float>>& inputs) {
    Frame fast, slow;
    for (const auto& [a, z] : inputs) {
        rotozoom(src, fast, a, z);
        rotozoom_reference(src, slow, a, z);
        ASSERT_EQ(fast, slow) << "angle " << a << " zoom " << z;
    }
}

TEST_P(Kernels, TwoMotionPeriodsAllStages) {
    const auto fast = testing::reference_frames(200, testing::PRODUCTION_KERNELS);
    const auto slow = testing::reference_frames(200, testing::REFERENCE_KERNELS);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(fast[i].rings, slow[i].rings) << "frame " << i + 1;
        ASSERT_EQ(fast[i].rotozoom, slow[i].rotozoom) << "frame " << i + 1;
        ASSERT_EQ(fast[i].shown, slow[i].shown) << "frame " << i + 1;
    }
}

TEST_P(Kernels, AfterALongRun) {
    // Past 10^5 frames the float phase has drifted: other angles and zooms.
    float phase = 0.0f;
    for (int i = 0; i < 150'000; ++i) next_motion(phase);
    Frame rings_fast, rings_slow, out_fast, out_slow;
    for (int i = 0; i < 60; ++i) {
        const MotionParams m = next_motion(phase);
        render_rings(rings_fast, m.x1, m.y1, m.x2, m.y2);
        render_rings_reference(rings_slow, m.x1, m.y1, m.x2, m.y2);
        ASSERT_EQ(rings_fast, rings_slow) << i;
        rotozoom(rings_slow, out_fast, m.angle, m.scale);
        rotozoom_reference(rings_slow, out_slow, m.angle, m.scale);
        ASSERT_EQ(out_fast, out_slow) << i;
    }
}

TEST_P(Kernels, RingFieldOverTheWhole16BitRange) {
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> any(INT16_MIN, INT16_MAX);
    std::uniform_int_distribution<int> near(-400, 400);
    Frame fast, slow;
    const std::int16_t lo = INT16_MIN, hi = INT16_MAX;
    std::vector<std::array<std::int16_t, 4>> inputs = {
        {lo, lo, lo, lo}, {hi, hi, hi, hi}, {lo, hi, hi, lo}, {0, 0, 0, 0}, {0, 0, -90, 0},
        {200, 140, 140, 100}, {-200, -140, -440, -240}, {199, 139, 139, 99}, {201, 141, -60, 0},
    };
    for (int i = 0; i < 150; ++i) {
        const bool wide = i % 2 == 0;
        auto pick = [&] { return static_cast<std::int16_t>(wide ? any(random) : near(random)); };
        inputs.push_back({pick(), pick(), pick(), pick()});
    }
    for (const auto& in : inputs) {
        render_rings(fast, in[0], in[1], in[2], in[3]);
        render_rings_reference(slow, in[0], in[1], in[2], in[3]);
        ASSERT_EQ(fast, slow) << in[0] << " " << in[1] << " " << in[2] << " " << in[3];
    }
}

TEST_P(Kernels, RotozoomOverOddAnglesAndZooms) {
    std::mt19937 random(1996);
    Frame src;
    for (auto& p : src) p = static_cast<std::uint8_t>(random());
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<std::pair<float, float>> inputs = {
        {0, 1}, {0, 2}, {0, -1}, {0, 0}, {0, -0.0f}, {3.14159265f, 1}, {1.5707964f, 1},
        {0.5f, 1e-30f}, {0.5f, tiny}, {0.5f, 1e30f}, {0.5f, -1e30f}, {0.5f, inf}, {0.5f, -inf},
        {0.5f, nan}, {nan, 1}, {inf, 1}, {-inf, 2}, {1e30f, 1.5f}, {-1e30f, 1.5f}, {tiny, 3},
        {0.25f, 100}, {0.25f, 115}, {0.25f, 160}, {0.25f, 1000}, {-2.5f, -3.5f}, {7.0f, 0.5f},
        {0.7853982f, 1}, {0.7853982f, 0.5f}, {2.0f, 1.0f / 3}, {0, 1.0f / 320}, {0, 320}, {0, 200},
    };
    std::uniform_real_distribution<float> angle(-20, 20), zoom(-8, 8), log_zoom(-40, 40);
    for (int i = 0; i < 150; ++i)
        inputs.push_back({angle(random), i % 3 ? zoom(random) : std::exp(log_zoom(random))});
    expect_rotozoom_exact(src, inputs);
}

// Where the fixed-point rotozoomer is weakest: zooms at the edge of its range
// (|u| or |v| near 1000 take the float kernel instead), steps that vanish
// (angles at a quarter turn), and zooms that put u and v exactly on integers
// or on fractions of few bits, so that many pixels are redone.
TEST_P(Kernels, RotozoomWhereFixedPointIsTight) {
    std::mt19937 random(2612);
    Frame src;
    for (auto& p : src) p = static_cast<std::uint8_t>(random());
    std::vector<std::pair<float, float>> inputs = {
        {0, 6.2499f}, {0, 6.25f}, {0, -6.2499f}, {0, 6.2501f}, {0.5f, 5.39f}, {0.5f, 5.41f},
        {1.5707964f, 1}, {1.5707964f, 6.2499f}, {-1.5707964f, 3.5f}, {4.712389f, 2},
        {0, 1.0f / 65536}, {0, 3.0f / 65536}, {0, 0.5f}, {0, 0.25f}, {0, 1.5f}, {0, 1.75f}, {0, 3.5f},
        {3.1415927f, 1}, {-0.0f, 1}, {0.001f, 1}, {0.7853982f, 3.5f}, {2.3561945f, 2.5f},
        {0.1f, 1.0f / 3}, {6.2831855f, 1}, {1e-30f, 1}, {0.25f, 1e-30f},
    };
    for (int k = 1; k <= 16; ++k) inputs.push_back({0, k / 8.0f});  // on eighths: many near pixels
    expect_rotozoom_exact(src, inputs);
}

// The margins the fast kernels rest on, swept where the motion path's
// pictures are: a pixel within NEAR_UNITS of a source pixel's edge (the
// rotozoomer) or with a fraction field of at most NEAR_FRACTION (the ring
// field) is computed again by the direct formula. A smaller margin lets
// pixels through wrong, on every kernel set: NEAR_UNITS 1 fails about one
// input in fifty here, NEAR_FRACTION 1 most of them (2 does not build: the
// AVX-512 kernel masks it off). NEAR_UNITS 2 was never wrong over 230,000
// inputs of this sweep (RINGZOOM_MARGIN_SWEEP below; zooms of 4 to 6 among
// them, where a float's rounding is largest): 3 is what the bound of the
// kernel's comments needs. The scalar
// ring field redoes the two fractions of its high word next to an integer
// (2^21 - 1 and 0): leaving out either one fails these cases.
// RINGZOOM_MARGIN_SWEEP=N in the environment sweeps N inputs instead of
// 2000 (the longer sweeps behind the figures above).
TEST_P(Kernels, RotozoomMarginsSweptOverZoomsBelowSix) {
    std::mt19937 random(20261225);
    Frame src;
    for (auto& p : src) p = static_cast<std::uint8_t>(random());
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), zoom(-6.0f, 6.0f);
    const char* sweep = std::getenv("RINGZOOM_MARGIN_SWEEP");
    const int count = sweep ? std::atoi(sweep) : 2000;
    std::vector<std::pair<float, float>> inputs;
    for (int i = 0; i < count; ++i) inputs.push_back({angle(random), zoom(random)});
    expect_rotozoom_exact(src, inputs);
}

// The farthest u or v reaches over the box x, y in [-160, 160] x [-100, 100]
// (the screen's pixels, x from -160 to 159 and y from -100 to 99, and one
// more column and row): |u| and |v| are linear in x and y, so their
// largest size is at a corner.
double farthest_reach(float angle, float zoom) {
    const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
    double reach = 0;
    for (const double x : {-160.0, 160.0})
        for (const double y : {-100.0, 100.0}) {
            reach = std::max(reach, std::fabs(zoom * (x * c - y * s)));
            reach = std::max(reach, std::fabs(zoom * (x * s + y * c)));
        }
    return reach;
}

// The fixed-point kernel's range ends where |u| or |v| reaches 1000 source
// pixels over that box (beyond, a float's unit outgrows the margin of 3
// units of 2^-16): zooms from about 5 to 11 on both sides of it give the
// reference's pixels, and the kernel itself takes exactly those below it.
TEST_P(Kernels, RotozoomOnBothSidesOfTheFixedPointLimit) {
    std::mt19937 random(20270103);
    Frame src;
    for (auto& p : src) p = static_cast<std::uint8_t>(random());
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    // As many just below the limit as above it, up to twice it.
    std::uniform_real_distribution<double> below_limit(850.0, 1000.0), above_limit(1000.0, 2100.0);
    std::vector<std::pair<float, float>> inputs;
    for (int i = 0; i < 400; ++i) {
        const float a = angle(random);
        const double unit = farthest_reach(a, 1.0f);
        const double r = i % 4 < 2 ? below_limit(random) : above_limit(random);
        const float z = static_cast<float>(r / unit) * (i % 2 ? -1.0f : 1.0f);
        inputs.push_back({a, z});
    }
    expect_rotozoom_exact(src, inputs);
    int below = 0, above = 0;
    Frame out;
    for (const auto& [a, z] : inputs) {
        const double r = farthest_reach(a, z);
        if (std::fabs(r - 1000.0) < 1e-6) continue;  // on the line: either is right
        const bool takes = r < 1000.0;
        (takes ? below : above) += 1;
        ASSERT_EQ(rotozoom_fixed_point(src, out, a, z), takes) << "angle " << a << " zoom " << z << " reach " << r;
    }
    EXPECT_GT(below, 150);
    EXPECT_GT(above, 150);
}

TEST_P(Kernels, RingFieldMarginsSweptOverCentresNearTheScreen) {
    std::mt19937 random(19961225);
    std::uniform_int_distribution<int> centre(-480, 480);
    Frame fast, slow;
    for (int i = 0; i < 500; ++i) {
        const auto x1 = static_cast<std::int16_t>(centre(random)), y1 = static_cast<std::int16_t>(centre(random));
        const auto x2 = static_cast<std::int16_t>(centre(random)), y2 = static_cast<std::int16_t>(centre(random));
        render_rings(fast, x1, y1, x2, y2);
        render_rings_reference(slow, x1, y1, x2, y2);
        ASSERT_EQ(fast, slow) << x1 << " " << y1 << " " << x2 << " " << y2;
    }
}

TEST_P(Kernels, TrailBlendOfEveryPairOfBytes) {
    for (int first = 0; first < 65536; first += static_cast<int>(FRAME_BYTES)) {
        Frame blur{}, image{}, expected{};
        for (std::size_t i = 0; i < FRAME_BYTES && first + i < 65536; ++i) {
            const std::size_t pair = first + i;
            blur[i] = static_cast<std::uint8_t>(pair & 0xFF);
            image[i] = static_cast<std::uint8_t>(pair >> 8);
            expected[i] = static_cast<std::uint8_t>((blur[i] + image[i]) / 2);
        }
        trail_blend(blur, image);
        ASSERT_EQ(blur, expected) << "pairs from " << first;
    }
}

// The machine's own kernels are what the fastest choice runs, so the
// tests of that choice test them.
TEST(KernelChoiceNames, TheFastestIsTheMachinesBestAndTheOthersAsAskedFor) {
#if defined(RINGZOOM_NEON_KERNELS)
    const char* best = "neon";
#elif defined(__wasm_simd128__)
    const char* best = "simd128";
#elif defined(RINGZOOM_NO_VECTOR_UNIT)
    const char* best = "scalar";
#else
    const char* best = kernels_available(KernelChoice::avx512) ? "avx512"
                       : kernels_available(KernelChoice::avx2) ? "avx2"
                       : kernels_available(KernelChoice::sse41) ? "sse41"
                                                                : "portable";
#endif
    choose_kernels(KernelChoice::fastest);
    EXPECT_STREQ(kernels_in_use(), best);
#ifndef RINGZOOM_NO_VECTOR_UNIT
    choose_kernels(KernelChoice::portable);
    EXPECT_STREQ(kernels_in_use(), "portable");
#endif
    choose_kernels(KernelChoice::scalar);
    EXPECT_STREQ(kernels_in_use(), "scalar");
    choose_kernels(KernelChoice::fastest);
}

TEST_P(Kernels, TheGatherReadsEachOffsetsByte) {
    std::mt19937 random(4);
    Frame src;
    for (auto& p : src) p = static_cast<std::uint8_t>(random());
    std::uniform_int_distribution<int> any(0, FRAME_BYTES - 1);
    for (int round = 0; round < 50; ++round) {
        std::array<std::uint16_t, SCREEN_WIDTH> offset;
        for (auto& o : offset) o = static_cast<std::uint16_t>(any(random));
        offset[0] = 0;
        offset[SCREEN_WIDTH - 1] = FRAME_BYTES - 1;
        offset[5] = offset[6];  // the same byte twice
        std::array<std::uint8_t, SCREEN_WIDTH> out{};
        kernels().rotozoom->gather(src.data(), offset.data(), out.data());
        for (int c = 0; c < SCREEN_WIDTH; ++c) ASSERT_EQ(out[c], src[offset[c]]) << "round " << round << " column " << c;
    }
}

TEST(FlooredWrap, EqualsTheWrapForEvery16BitValue) {
    for (int v = INT16_MIN; v <= INT16_MAX; ++v) {
        ASSERT_EQ(floored_wrap_column(v), wrap_column(v)) << v;
        ASSERT_EQ(floored_wrap_row(v), wrap_row(v)) << v;
    }
}

}  // namespace
}  // namespace ringzoom
