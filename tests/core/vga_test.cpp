// The virtual VGA: DAC ports, mode sets, retrace timing and the two-loop wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "effects/palette.hpp"
#include "vga/display.hpp"
#include "vga/virtual_vga.hpp"
#include "vga/retrace_timing.hpp"

namespace ringzoom {
namespace {

using namespace retrace_timing;

TEST(RetraceTiming, SeventyHertzFromTheDotClock) {
    EXPECT_NEAR(REFRESH_HZ, 70.086, 0.0005);
    EXPECT_EQ(retrace_start_ns(0), 0);
    EXPECT_EQ(retrace_start_ns(1), 14'268'124);  // 14268123.14 ns, rounded up
    // No drift: a million refreshes are 1e6 * 359200 dots exactly.
    EXPECT_EQ(retrace_start_ns(1'000'000), 14'268'123'138'034);
    EXPECT_TRUE(in_vertical_retrace(0));
    EXPECT_TRUE(in_vertical_retrace(63'555));   // 2 lines = 63555.1 ns
    EXPECT_FALSE(in_vertical_retrace(63'556));
    EXPECT_FALSE(in_vertical_retrace(retrace_start_ns(1) - 1));
    EXPECT_TRUE(in_vertical_retrace(retrace_start_ns(1)));
    EXPECT_EQ(next_status_change_ns(0), 63'556);
    EXPECT_EQ(next_status_change_ns(63'556), retrace_start_ns(1));
}

TEST(Dac, PortWritesAutoIncrementAndKeepSixBits) {
    VirtualClock clock;
    VirtualVga vga(clock);
    vga.out(VirtualVga::DAC_WRITE_INDEX_PORT, 254);
    const std::uint8_t data[] = {1, 2, 3, 4, 5, 6, 0xFF, 0x40, 0x3F};
    for (std::uint8_t d : data) vga.out(VirtualVga::DAC_DATA_PORT, d);
    EXPECT_EQ(vga.dac()[254 * 3 + 0], 1);
    EXPECT_EQ(vga.dac()[255 * 3 + 2], 6);
    // Past entry 255 the index wraps to 0; the top two bits are dropped.
    EXPECT_EQ(vga.dac()[0], 0x3F);
    EXPECT_EQ(vga.dac()[1], 0x00);
    EXPECT_EQ(vga.dac()[2], 0x3F);
    // A new write index restarts at red.
    vga.out(VirtualVga::DAC_WRITE_INDEX_PORT, 10);
    vga.out(VirtualVga::DAC_DATA_PORT, 9);
    EXPECT_EQ(vga.dac()[30], 9);
}

TEST(Dac, LoadPaletteFillsAllEntries) {
    VirtualClock clock;
    VirtualVga vga(clock);
    Palette palette{};
    build_palette(palette);
    set_video_mode(vga, VirtualVga::MODE_13H);
    load_palette(vga, palette);
    EXPECT_EQ(vga.dac(), palette);
    EXPECT_EQ(vga.dac()[0], 58); EXPECT_EQ(vga.dac()[1], 53); EXPECT_EQ(vga.dac()[2], 47);
    EXPECT_EQ(vga.dac()[765], 35); EXPECT_EQ(vga.dac()[766], 60); EXPECT_EQ(vga.dac()[767], 56);
}

TEST(VideoMode, SetModeClearsMemoryAndTellsTheMonitor) {
    struct Recorder : Monitor {
        std::vector<int> modes;
        void mode_changed(const VirtualVga& vga) override { modes.push_back(vga.mode()); }
        void scan_out(const VirtualVga&) override {}
    } monitor;
    VirtualClock clock;
    VirtualVga vga(clock);
    vga.attach(&monitor);
    EXPECT_EQ(vga.mode(), VirtualVga::MODE_TEXT_80X25);
    vga.window().fill(9);
    set_video_mode(vga, VirtualVga::MODE_13H);
    EXPECT_EQ(vga.mode(), VirtualVga::MODE_13H);
    EXPECT_EQ(vga.window()[123], 0);
    set_video_mode(vga, VirtualVga::MODE_TEXT_80X25);
    EXPECT_EQ(monitor.modes, (std::vector<int>{0x13, 0x03}));
}

TEST(WaitRetrace, ReturnsAtTheStartOfTheNextRetrace) {
    struct Case { std::int64_t called_at_ns; std::int64_t returns_at_ns; };
    const Case cases[] = {
        {0, retrace_start_ns(1)},                       // during retrace 0: not at once
        {30'000, retrace_start_ns(1)},                  // still during it
        {63'556, retrace_start_ns(1)},                  // just after it
        {retrace_start_ns(1) - 1, retrace_start_ns(1)},
        {retrace_start_ns(1), retrace_start_ns(2)},     // exactly at a start
        {retrace_start_ns(7) + 5'000'000, retrace_start_ns(8)},
    };
    for (const Case& k : cases) {
        VirtualClock clock;
        clock.advance_ns(k.called_at_ns);
        VirtualVga vga(clock);
        wait_retrace(vga);
        EXPECT_EQ(clock.now_ns(), k.returns_at_ns) << k.called_at_ns;
        EXPECT_TRUE(vga.in(VirtualVga::INPUT_STATUS_1_PORT) & VirtualVga::VRETRACE_BIT);
    }
}

// A clock whose sleeps always end late, like an operating system's.
class LateClock final : public Clock {
public:
    explicit LateClock(std::int64_t late_ns) : late_ns_(late_ns) {}
    std::int64_t now_ns() override { return now_; }
    void sleep_until_ns(std::int64_t deadline) override {
        if (++sleeps > 100'000) throw std::runtime_error("still waiting after 100000 sleeps");
        if (deadline > now_) now_ = deadline + late_ns_;
    }
    void work(std::int64_t ns) { now_ += ns; }
    void set_ns(std::int64_t t) { now_ = t; }
    int sleeps = 0;

private:
    std::int64_t late_ns_;
    std::int64_t now_ = 0;
};

TEST(WaitRetrace, LateWakeUpsDoNotMissTheShortSyncPulse) {
    // 200 us late is three times the pulse; still one frame per refresh.
    LateClock clock(200'000);
    VirtualVga vga(clock);
    for (int frame = 1; frame <= 700; ++frame) {
        clock.work(3'000'000);  // the frame's computation
        wait_retrace(vga);
        ASSERT_EQ(clock.now_ns(), retrace_start_ns(frame) + 200'000) << frame;
    }
    // It slept instead of spinning: a handful of sleeps per frame.
    EXPECT_LE(clock.sleeps, 700 * 2);
}

TEST(WaitRetrace, ASlowScanOutDoesNotHideTheEndOfThePulse) {
    // Entered during a sync pulse, with wake-ups 200 us late and a monitor
    // that takes a millisecond to show a frame (both longer than the pulse):
    // the wait sees the pulse end and returns at the next retrace, rather
    // than going from one retrace start to the next for ever.
    LateClock clock(200'000);
    struct SlowMonitor final : Monitor {
        explicit SlowMonitor(LateClock& c) : clock(c) {}
        void mode_changed(const VirtualVga&) override {}
        void scan_out(const VirtualVga&) override { clock.work(1'000'000); }
        LateClock& clock;
    } monitor(clock);
    VirtualVga vga(clock);
    vga.attach(&monitor);
    set_video_mode(vga, VirtualVga::MODE_13H);
    for (int frame = 2; frame <= 50; ++frame) {
        clock.set_ns(retrace_start_ns(frame) + 10'000);  // the frame's work ended in the pulse
        wait_retrace(vga);
        ASSERT_EQ(clock.now_ns(), retrace_start_ns(frame + 1) + 200'000) << frame;
    }
}

// The frame number (the first byte) of each picture scanned out; with
// `changes_only`, a picture shown for several refreshes is counted once.
struct ShownFrames : Monitor {
    explicit ShownFrames(bool changes_only = false) : changes_only(changes_only) {}
    void mode_changed(const VirtualVga&) override {}
    void scan_out(const VirtualVga& vga) override {
        const int frame = vga.window()[0];
        if (!changes_only || shown.empty() || shown.back() != frame) shown.push_back(frame);
    }
    bool changes_only;
    std::vector<int> shown;
};

TEST(Monitor, SeesEveryFrameWhenWakeUpsComeEarly) {
    // A browser's timers and its coarse clock can end a sleep a little
    // before the retrace the program then reads as begun: the frame it
    // presents is still the one the monitor shows at that refresh.
    class EarlyClock final : public Clock {
    public:
        std::int64_t now_ns() override { return now_; }
        void sleep_until_ns(std::int64_t deadline) override { now_ = std::max(now_, deadline - 300'000); }
        void work(std::int64_t ns) { now_ += ns; }

    private:
        std::int64_t now_ = 0;
    } clock;
    ShownFrames monitor;
    VirtualVga vga(clock);
    vga.attach(&monitor);
    set_video_mode(vga, VirtualVga::MODE_13H);
    Frame f{};
    for (int frame = 1; frame <= 200; ++frame) {
        clock.work(200'000);  // the frame's computation, shorter than the early wake
        wait_retrace(vga);
        f.fill(static_cast<std::uint8_t>(frame));
        present_frame(vga, f);
    }
    clock.work(200'000);
    wait_retrace(vga);
    ASSERT_EQ(monitor.shown.size(), 201u);
    for (int i = 0; i < 201; ++i) ASSERT_EQ(monitor.shown[static_cast<std::size_t>(i)], i) << i;
}

TEST(Monitor, SeesEveryFrameWhenTheWaitBeginsJustBeforeARetrace) {
    // A frame's work that ends a moment before the next retrace, on a clock
    // that moves 2 us each time it is read. 3 us before: the wait's first read
    // sees no pulse, its second sees the pulse begun, and the next frame is
    // presented without an idle at all. 5 us before: both reads see no pulse
    // and the idle between them starts after the retrace. Either way the
    // frame before was in display memory for the whole refresh that ended,
    // so the monitor shows it, and the next frame is the next refresh's.
    class TickingClock final : public Clock {
    public:
        std::int64_t now_ns() override { return now_ += 2'000; }
        void sleep_until_ns(std::int64_t deadline) override { now_ = std::max(now_, deadline); }
        void set_ns(std::int64_t t) { now_ = t; }

    private:
        std::int64_t now_ = 0;
    };
    for (const std::int64_t before_ns : {3'000, 5'000, 7'000, 1'000'000}) {
        TickingClock clock;
        ShownFrames monitor;
        VirtualVga vga(clock);
        vga.attach(&monitor);
        set_video_mode(vga, VirtualVga::MODE_13H);
        Frame f{};
        for (int frame = 1; frame <= 100; ++frame) {
            wait_retrace(vga);
            f.fill(static_cast<std::uint8_t>(frame));
            present_frame(vga, f);
            const std::int64_t now = clock.now_ns();
            clock.set_ns(retrace_start_ns(refresh_at_ns(now) + 1) - before_ns);
        }
        wait_retrace(vga);
        ASSERT_EQ(monitor.shown.size(), 101u) << before_ns;
        for (int i = 0; i < 101; ++i) ASSERT_EQ(monitor.shown[static_cast<std::size_t>(i)], i) << before_ns << " " << i;
    }
}

TEST(Monitor, SeesEveryFrameInOrderWhateverTheClock) {
    // Sleeps that end early, a little late or a few refreshes late, frames
    // whose work takes up to two refreshes (the first much longer), and a
    // clock that moves a little each time it is read: each frame presented
    // is shown, in order (a slow one may be shown for several refreshes).
    class RandomClock final : public Clock {
    public:
        explicit RandomClock(unsigned seed) : random(seed) {}
        std::int64_t now_ns() override { return now += std::uniform_int_distribution<int>(0, 3'000)(random); }
        void sleep_until_ns(std::int64_t deadline) override {
            const int kind = std::uniform_int_distribution<int>(0, 9)(random);
            const std::int64_t t = kind < 3   ? deadline - std::uniform_int_distribution<int>(0, 400'000)(random)
                                   : kind < 8 ? deadline + std::uniform_int_distribution<int>(0, 300'000)(random)
                                              : deadline + std::uniform_int_distribution<int>(0, 40'000'000)(random);
            now = std::max(now, t);
        }
        std::mt19937 random;
        std::int64_t now = 1'000'000;
    };
    for (unsigned seed = 1; seed <= 300; ++seed) {
        RandomClock clock(seed);
        ShownFrames monitor(true);
        VirtualVga vga(clock);
        vga.attach(&monitor);
        set_video_mode(vga, VirtualVga::MODE_13H);
        Frame f{};
        for (int frame = 1; frame <= 200; ++frame) {
            clock.now += std::uniform_int_distribution<int>(0, frame == 1 ? 50'000'000 : 2'000'000)(clock.random);
            wait_retrace(vga);
            f.fill(static_cast<std::uint8_t>(frame));
            present_frame(vga, f);
        }
        clock.now += 20'000'000;
        wait_retrace(vga);
        ASSERT_EQ(monitor.shown.size(), 201u) << "seed " << seed;
        for (int i = 0; i < 201; ++i) ASSERT_EQ(monitor.shown[static_cast<std::size_t>(i)], i) << "seed " << seed;
    }
}

TEST(WaitRetrace, AFrameThatOverrunsWaitsForTheFollowingRetrace) {
    VirtualClock clock;
    VirtualVga vga(clock);
    wait_retrace(vga);
    clock.advance_ns(20'000'000);  // longer than a refresh
    wait_retrace(vga);
    EXPECT_EQ(clock.now_ns(), retrace_start_ns(3));
}

TEST(Monitor, ScansOutOncePerRefreshWhileInModeThirteen) {
    struct Counter : Monitor {
        int scans = 0;
        std::uint8_t last = 0;
        void mode_changed(const VirtualVga&) override {}
        void scan_out(const VirtualVga& vga) override { ++scans; last = vga.window()[0]; }
    } monitor;
    VirtualClock clock;
    VirtualVga vga(clock);
    vga.attach(&monitor);
    wait_retrace(vga);
    EXPECT_EQ(monitor.scans, 0);  // text mode: nothing to scan out
    set_video_mode(vga, VirtualVga::MODE_13H);
    for (int frame = 1; frame <= 10; ++frame) {
        wait_retrace(vga);
        Frame f;
        f.fill(static_cast<std::uint8_t>(frame));
        present_frame(vga, f);
    }
    wait_retrace(vga);
    // One scan for each of the 11 waits: the first shows the blank screen
    // of the mode set, the last shows frame 10, the latest whole frame.
    EXPECT_EQ(monitor.scans, 11);
    EXPECT_EQ(monitor.last, 10);
}

}  // namespace
}  // namespace ringzoom
