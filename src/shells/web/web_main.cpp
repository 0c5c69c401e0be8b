// ringzoom in a web page: the demo's own driver, compiled to WebAssembly,
// with the page (page.js) as monitor, keyboard and text screen. The frame
// loop sleeps between retraces with emscripten_sleep (Asyncify), on absolute
// deadlines from performance.now().
#include <emscripten.h>

#include <string_view>

#include "driver/demo.hpp"
#include "vga/virtual_vga.hpp"
#include "vga/dac_colours.hpp"

// The page's side (page.js provides window.ringzoomPage).
EM_JS(void, page_mode_changed, (int mode), { ringzoomPage.modeChanged(mode); });
EM_JS(void, page_show_frame, (int frame_number, const std::uint32_t* rgba, int pixels),
      { ringzoomPage.showFrame(frame_number, HEAPU8.subarray(rgba, rgba + pixels * 4)); });
EM_JS(void, page_record_indices, (const std::uint8_t* indices, int count, const std::uint32_t* rgb),
      { ringzoomPage.recordIndices(HEAPU8.subarray(indices, indices + count), HEAPU32.subarray(rgb >> 2, (rgb >> 2) + 256)); });
EM_JS(int, page_key_waiting, (), { return ringzoomPage.keyWaiting() ? 1 : 0; });
EM_JS(void, page_frame_work, (double milliseconds), { ringzoomPage.frameWork(milliseconds); });
EM_JS(void, page_clear_text, (), { ringzoomPage.clearText(); });
EM_JS(void, page_print, (const char* text, int length),
      { ringzoomPage.print(UTF8ToString(text, length)); });

namespace {

using namespace ringzoom;

class PageShell final : public Monitor, public DosServices, public FrameObserver {
public:
    void mode_changed(const VirtualVga& vga) override { page_mode_changed(vga.mode()); }

    void scan_out(const VirtualVga& vga) override {
        const auto rgb = dac_rgb888(vga.dac());
        for (std::size_t i = 0; i < FRAME_BYTES; ++i) {
            const std::uint32_t c = rgb[vga.window()[i]];
            // Canvas pixels are RGBA bytes: 0xAABBGGRR as a little-endian word.
            rgba_[i] = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        }
        page_record_indices(vga.window().data(), FRAME_BYTES, rgb.data());
        page_show_frame(static_cast<int>(presented_), rgba_, FRAME_BYTES);
    }

    void clear_text_screen() override { page_clear_text(); }
    void print(std::string_view text) override { page_print(text.data(), static_cast<int>(text.size())); }
    bool key_waiting() override {
        const bool waiting = page_key_waiting() != 0;
        frame_start_ms_ = emscripten_get_now();  // the next frame starts now
        return waiting;
    }

    // Counts the frames presented, so the page knows which one it shows, and
    // times each frame's computation (motion, rings, copy, rotozoom).
    void observe(Stage stage, const Frame&) override {
        if (stage == Stage::rotozoom && frame_start_ms_ > 0) page_frame_work(emscripten_get_now() - frame_start_ms_);
        if (stage == Stage::shown) ++presented_;
    }

private:
    std::uint32_t rgba_[FRAME_BYTES];
    long long presented_ = 0;
    double frame_start_ms_ = 0;
};

}  // namespace

int main() {
    static MonotonicClock clock;
    static VirtualVga vga(clock);
    static PageShell shell;
    vga.attach(&shell);
    MallocHeap heap;
    return run_demo(vga, shell, heap, &shell);
}
