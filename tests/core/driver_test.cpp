// The driver's start-up, loop and shutdown against a scripted machine.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/demo.hpp"
#include "driver/motion.hpp"
#include "driver/seek.hpp"
#include "vga/virtual_vga.hpp"
#include "reference_frames.hpp"
#include "vga/retrace_timing.hpp"

namespace ringzoom {
namespace {

// A machine that records what the driver did, with a key press scripted to
// arrive after a number of key tests.
class ScriptedDos final : public DosServices {
public:
    explicit ScriptedDos(int key_after_tests) : key_after_tests_(key_after_tests) {}
    void clear_text_screen() override { events.push_back("cls"); }
    void print(std::string_view text) override { output += text; events.push_back("print"); }
    bool key_waiting() override { ++key_tests; return key_tests > key_after_tests_; }

    std::vector<std::string> events;
    std::string output;
    int key_tests = 0;

private:
    int key_after_tests_;
};

// A heap that fails at one chosen allocation, by null or by exception, and
// records what was taken and released.
class ScriptedHeap final : public Heap {
public:
    enum class Failure { none, null, exception };
    ScriptedHeap(int fail_at = -1, Failure how = Failure::none) : fail_at_(fail_at), how_(how) {}
    ~ScriptedHeap() override {
        for (void* block : live_) ::operator delete(block);
    }
    void* allocate(std::size_t bytes) override {
        const int n = static_cast<int>(sizes.size());
        sizes.push_back(bytes);
        if (n == fail_at_) {
            if (how_ == Failure::exception) throw std::bad_alloc();
            return nullptr;
        }
        void* block = ::operator new(bytes);
        live_.push_back(block);
        taken.push_back(block);
        return block;
    }
    void release(void* block) override {
        released.push_back(block);
        std::erase(live_, block);
        ::operator delete(block);
    }
    std::vector<std::size_t> sizes;
    std::vector<void*> taken, released;

private:
    int fail_at_;
    Failure how_;
    std::vector<void*> live_;
};

class ModeLog final : public Monitor {
public:
    void mode_changed(const VirtualVga& vga) override { modes.push_back(vga.mode()); }
    void scan_out(const VirtualVga&) override {}
    std::vector<int> modes;
};

class FrameLog final : public FrameObserver {
public:
    void observe(Stage stage, const Frame& frame) override {
        stages.push_back(stage);
        if (stage == Stage::shown) shown.push_back(frame);
    }
    std::vector<Stage> stages;
    std::vector<Frame> shown;
};

TEST(Driver, AllocationFailureOfEachBlock) {
    // What the program prints, byte for byte (the original's spelling).
    struct Case { int block; std::string_view message; };
    const Case cases[] = {{0, "\nError al asignar mem, buffer"}, {1, "\nError al asignar mem, blur"},
                          {2, "\nError al asignar mem, sprite"}, {3, "\nError al asignar mem, pallette"}};
    for (const auto how : {ScriptedHeap::Failure::null, ScriptedHeap::Failure::exception}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.message);
            VirtualClock clock;
            VirtualVga vga(clock);
            ModeLog monitor;
            vga.attach(&monitor);
            ScriptedDos dos(0);
            ScriptedHeap heap(k.block, how);
            EXPECT_EQ(run_demo(vga, dos, heap), -1);
            EXPECT_EQ(dos.output, k.message);  // byte for byte, no final line break
            EXPECT_EQ(monitor.modes, std::vector<int>{0x03});  // text mode, never 13h
            EXPECT_EQ(heap.sizes.size(), static_cast<std::size_t>(k.block + 1));
            EXPECT_TRUE(heap.released.empty());  // blocks obtained are kept
            EXPECT_EQ(dos.key_tests, 0);
        }
    }
}

TEST(Driver, NormalRunOrderAndCredits) {
    VirtualClock clock;
    VirtualVga vga(clock);
    ModeLog monitor;
    vga.attach(&monitor);
    ScriptedDos dos(4);
    ScriptedHeap heap;
    FrameLog log;
    EXPECT_EQ(run_demo(vga, dos, heap, &log), 0);

    EXPECT_EQ(dos.events.front(), "cls");
    EXPECT_EQ(dos.output,
              "\nanother pieze of lame code...\nby:...\nkestrune / drovk\n\nvossany party 2\n\n\n");
    EXPECT_EQ(heap.sizes, (std::vector<std::size_t>{64000, 64000, 64000, 768}));
    EXPECT_EQ(heap.released, heap.taken);  // same order as allocated
    EXPECT_EQ(monitor.modes, (std::vector<int>{0x13, 0x03}));
    EXPECT_EQ(dos.key_tests, 5);
    ASSERT_EQ(log.shown.size(), 5u);
    const std::vector<Stage> one_frame = {Stage::rings, Stage::rotozoom, Stage::shown};
    for (std::size_t i = 0; i < log.stages.size(); ++i) EXPECT_EQ(log.stages[i], one_frame[i % 3]);
    // One frame per refresh, each presented at the start of a retrace.
    EXPECT_EQ(clock.now_ns(), retrace_timing::retrace_start_ns(5));
}

TEST(Driver, KeyWaitingAtStartStillShowsOneWholeFrame) {
    class ScanLog final : public Monitor {
    public:
        void mode_changed(const VirtualVga&) override {}
        void scan_out(const VirtualVga& vga) override { scans.push_back(vga.window()); }
        std::vector<Frame> scans;
    } monitor;
    VirtualClock clock;
    VirtualVga vga(clock);
    vga.attach(&monitor);
    ScriptedDos dos(0);
    ScriptedHeap heap;
    FrameLog log;
    EXPECT_EQ(run_demo(vga, dos, heap, &log), 0);
    EXPECT_EQ(dos.key_tests, 1);
    ASSERT_EQ(log.shown.size(), 1u);

    // Frame 1 through the whole pipeline, from blur at index 0.
    const Frame blur = testing::reference_frames(1)[0].shown;
    EXPECT_EQ(log.shown[0], blur);
    // The monitor showed it before the switch back to text mode.
    ASSERT_FALSE(monitor.scans.empty());
    EXPECT_EQ(monitor.scans.back(), blur);
}

}  // namespace
}  // namespace ringzoom

namespace ringzoom {
namespace {

TEST(Seek, TheStateAfterAnyFrameIsTheFullRunsOne) {
    // Every start from 0 to 300, and a few on each side of the window's
    // later doublings: below the first window (32 frames) a run from frame
    // 1, past it the two bounds, which must agree only where every history
    // gives the same blur (a bound left out lets 74, 75, 164 and 165 through
    // wrong). Expected: every frame from the first, one by one.
    std::vector<long long> starts;
    for (long long m = 0; m <= 300; ++m) starts.push_back(m);
    for (const long long doubling : {512LL, 1024LL, 2048LL})
        for (long long m = doubling - 2; m <= doubling + 2; ++m) starts.push_back(m);
    const auto frames = testing::reference_frames(static_cast<int>(starts.back()));
    auto state = std::make_unique<LoopState>();
    for (const long long m : starts) {
        SCOPED_TRACE(m);
        loop_state_after(m, *state);
        float phase = 0.0f;
        for (long long i = 0; i < m; ++i) advance_phase(phase);
        ASSERT_EQ(state->phase, phase);
        ASSERT_TRUE(state->blur == (m == 0 ? Frame{} : frames[m - 1].shown));
    }
}

TEST(Seek, ThePhaseStopsGrowingWhereASumNoLongerChangesIt) {
    const long long stop = frame_where_phase_stops();
    EXPECT_EQ(stop, 24935264);
    float phase = 0.0f;
    for (long long i = 1; i < stop; ++i) advance_phase(phase);
    EXPECT_EQ(phase, 2097152.0f);
    const float before = phase;
    advance_phase(phase);
    EXPECT_EQ(phase, before);
}

TEST(Seek, EveryStepOfABinadeAddsTheSameAmountSoABinadeIsTakenAtOnce) {
    // Every step from 0 to where the phase stops, one by one: within each
    // binade of float, every step that stays inside it adds the same
    // amount (what lets a binade be jumped); and the jumping run gives the
    // loop's phase at each binade's edges and at every 997th step between.
    const long long stop = frame_where_phase_stops();
    float phase = 0.0f;
    int binade = INT_MIN;
    float increment = 0.0f;
    long long checked = 0;
    for (long long n = 1; n < stop + 5; ++n) {
        const float before = phase;
        advance_phase(phase);
        int e_before = 0, e_after = 0;
        std::frexp(before, &e_before);
        std::frexp(phase, &e_after);
        if (before > 0.0f && e_before == e_after) {
            if (e_before != binade) {
                binade = e_before;
                increment = phase - before;
            }
            ASSERT_EQ(phase - before, increment) << "step " << n << " in the binade of 2^" << binade - 1;
        }
        const bool edge = e_before != e_after || n % 997 == 0 || n + 3 >= stop;
        if (edge) {
            ASSERT_EQ(phase_after_frames(n), phase) << "after " << n << " steps";
            ++checked;
        }
    }
    EXPECT_GT(checked, 25000);
    EXPECT_EQ(phase_after_frames(1LL << 40), 2097152.0f);
}

TEST(Seek, ResumingTheDemoContinuesTheRun) {
    // run_demo from the state after 30 frames shows frames 31.. of a full run.
    const auto frames = testing::reference_frames(40);
    auto state = std::make_unique<LoopState>();
    loop_state_after(30, *state);
    ScriptedDos dos(5);
    ScriptedHeap heap;
    FrameLog log;
    VirtualClock clock;
    VirtualVga vga(clock);
    ASSERT_EQ(run_demo(vga, dos, heap, &log, state.get()), EXIT_NORMAL);
    ASSERT_EQ(log.shown.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(log.shown[i], frames[30 + i].shown) << "frame " << 31 + i;
}

}  // namespace
}  // namespace ringzoom
