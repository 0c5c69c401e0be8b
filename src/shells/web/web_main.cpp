// ringzoom in a web page: the demo's own driver, compiled to WebAssembly,
// with the page (page.js) as monitor, keyboard and text screen.
//
// The page calls the tune: it says when a run starts and at which frame
// (the player's #frame=K, Play again), and when the frame loop is held (the
// player paused, the tab hidden). Each run is the whole demo, start-up to
// credits, by run_demo; a late start picks the loop up where frame K-1 left
// it (driver/seek.hpp), so frame K is what every run through all the frames
// before it shows. The frame loop sleeps between retraces with
// emscripten_sleep (Asyncify), on absolute deadlines from performance.now().
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "driver/seek.hpp"
#include "host/dac_colours.hpp"
#include "host/demo_host.hpp"
#include "host/picture_scaler.hpp"

// The page's side: the object page.js hands to the module as `page`.
EM_JS(void, page_mode_changed, (int mode), { Module.page.modeChanged(mode); });
EM_JS(void, page_show_frame, (double frame_number, const std::uint8_t* indices, const std::uint32_t* rgb), {
    Module.page.showFrame(frame_number, HEAPU8.subarray(indices, indices + 64000),
                          HEAPU32.subarray(rgb >> 2, (rgb >> 2) + 256));
});
EM_JS(int, page_key_waiting, (), { return Module.page.keyWaiting() ? 1 : 0; });
EM_JS(int, page_held, (), { return Module.page.held() ? 1 : 0; });
EM_ASYNC_JS(void, page_while_held, (), { await Module.page.whileHeld(); });
EM_ASYNC_JS(double, page_next_run, (), { return await Module.page.nextRun(); });
EM_JS(void, page_run_ended, (int status), { Module.page.runEnded(status); });
EM_JS(void, page_frame_work, (double milliseconds), { Module.page.frameWork(milliseconds); });
EM_JS(void, page_clear_text, (), { Module.page.clearText(); });
EM_JS(void, page_print, (const char* text, int length), { Module.page.print(UTF8ToString(text, length)); });

namespace {

using namespace ringzoom;

// performance.now(), less the time the page held the loop: a paused or
// hidden page picks the timeline up where it left it, with no rush of
// frames to catch up.
class PageClock final : public Clock {
public:
    std::int64_t now_ns() override { return static_cast<std::int64_t>((emscripten_get_now() - held_ms_) * 1e6); }
    void sleep_until_ns(std::int64_t deadline_ns) override {
        const std::int64_t delay_ns = deadline_ns - now_ns();
        // Always yield, so the page stays responsive even when running late.
        emscripten_sleep(delay_ns > 0 ? static_cast<unsigned>((delay_ns + 999'999) / 1'000'000) : 0);
    }
    void hold() {
        const double from = emscripten_get_now();
        page_while_held();
        held_ms_ += emscripten_get_now() - from;
    }

private:
    double held_ms_ = 0;
};

// The page as the demo's monitor; the page's keyboard and text screen
// (WebServices) are asked through it, as a held loop shows the last frame.
class WebMonitor final : public Monitor, public FrameObserver {
public:
    explicit WebMonitor(PageClock& clock) : clock_(clock) {}

    // The next run's first frame is `first` (1: from the start).
    void start_at(long long first) {
        vga_ = nullptr;
        shown_ = first - 1;
        presented_ = false;
        sent_ = -1;
        frame_start_ms_ = 0;
    }

    void mode_changed(const VirtualVga& vga) override {
        vga_ = &vga;
        sent_ = -1;
        page_mode_changed(vga.mode());
    }

    // A frame goes to the page once, when it is new (or the DAC changed);
    // the page keeps showing it through the refreshes that follow.
    void scan_out(const VirtualVga& vga) override {
        if (!presented_) return;  // nothing of this run yet: the page shows black
        if (sent_ == shown_ && vga.dac() == sent_dac_) return;
        sent_ = shown_;
        sent_dac_ = vga.dac();
        rgb_ = dac_rgb888(vga.dac());
        page_show_frame(static_cast<double>(shown_), vga.window().data(), rgb_.data());
    }

    bool key_waiting() {
        if (page_held() && page_key_waiting() == 0) {
            // The monitor keeps showing what the loop presented last.
            if (vga_) scan_out(*vga_);
            clock_.hold();
        }
        const bool waiting = page_key_waiting() != 0;
        frame_start_ms_ = emscripten_get_now();  // the next frame starts now
        return waiting;
    }

    // Counts the frames presented, so the page knows which one it shows, and
    // times each frame's computation (motion, rings, copy, rotozoom).
    void observe(Stage stage, const Frame&) override {
        if (stage == Stage::rotozoom && frame_start_ms_ > 0) page_frame_work(emscripten_get_now() - frame_start_ms_);
        if (stage == Stage::shown) {
            ++shown_;
            presented_ = true;
        }
    }

private:

    const VirtualVga* vga_ = nullptr;  // the run's, once it has set a mode
    PageClock& clock_;
    long long shown_ = 0;  // the frame in display memory (its number from 1)
    bool presented_ = false;  // by this run
    long long sent_ = -1;
    Palette sent_dac_{};
    std::array<std::uint32_t, PALETTE_ENTRIES> rgb_{};
    double frame_start_ms_ = 0;
};

// The page's keyboard and text screen.
class WebServices final : public DosServices {
public:
    explicit WebServices(WebMonitor& monitor) : monitor_(monitor) {}
    void clear_text_screen() override { page_clear_text(); }
    void print(std::string_view text) override { page_print(text.data(), static_cast<int>(text.size())); }
    bool key_waiting() override { return monitor_.key_waiting(); }

private:
    WebMonitor& monitor_;
};

}  // namespace

// The window's scaler, one axis: for each of `output` pixels the two source
// pixels it blends and the weight (of 256) of the second, three numbers a
// pixel. The page's GPU monitor draws the window's picture from these.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint16_t* ringzoom_picture_taps(int source, int output) {
    static std::vector<std::uint16_t> numbers;
    numbers.clear();
    if (source < 1 || source > 4096 || output < 1 || output > 32768) return nullptr;
    for (const PictureScaler::Tap& t : PictureScaler::taps(source, output)) {
        numbers.push_back(t.first);
        numbers.push_back(t.second);
        numbers.push_back(t.weight);
    }
    return numbers.data();
}

int main() {
    static PageClock clock;
    static WebMonitor monitor(clock);
    static WebServices page(monitor);
    for (;;) {
        const long long first = std::max(1LL, static_cast<long long>(page_next_run()));
        std::unique_ptr<LoopState> state;
        if (first > 1) {
            state = std::make_unique<LoopState>();
            loop_state_after(first - 1, *state);
        }
        monitor.start_at(first);
        const int status = run_demo_on(clock, monitor, page, &monitor, state.get());
        page_run_ended(status);
    }
}
