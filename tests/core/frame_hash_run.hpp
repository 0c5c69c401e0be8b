// The frame-hash run shared by the native tool (frame_hashes.cpp), its
// WebAssembly twin and the DOS test program: the demo's pipeline on a
// virtual clock, one text line per frame with the FNV-1a hashes of its three
// stages (ring field, rotozoomer, shown). No C library formatting, so that
// the freestanding DOS build prints the very same bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/demo.hpp"
#include "driver/motion.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom::testing {

using LineSink = void (*)(std::string_view line, void* context);

inline std::uint64_t fnv1a(const Frame& frame) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : frame) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// "frame rings rotozoom shown\n", the hashes as 16 lower-case hex digits.
class HashLines final : public FrameObserver {
public:
    HashLines(long first_frame, LineSink sink, void* context)
        : frame_(first_frame - 1), sink_(sink), context_(context) {}
    void observe(Stage stage, const Frame& frame) override {
        hashes_[static_cast<int>(stage)] = fnv1a(frame);
        if (stage == Stage::rings) ++frame_;
        if (stage == Stage::shown) emit();
    }
    long frame() const { return frame_; }

private:
    void emit() {
        char line[80];
        char* p = line;
        char digits[24];
        int n = 0;
        for (long f = frame_; n == 0 || f > 0; f /= 10) digits[n++] = static_cast<char>('0' + f % 10);
        while (n > 0) *p++ = digits[--n];
        for (const std::uint64_t h : hashes_) {
            *p++ = ' ';
            for (int shift = 60; shift >= 0; shift -= 4) *p++ = "0123456789abcdef"[(h >> shift) & 15];
        }
        *p++ = '\n';
        sink_(std::string_view(line, static_cast<std::size_t>(p - line)), context_);
    }

    long frame_;
    LineSink sink_;
    void* context_;
    std::uint64_t hashes_[3] = {};
};

// Frames 1..frames of the demo itself: run_demo with a key after the last.
class HashRun final : public DosServices {
public:
    explicit HashRun(long frames, LineSink sink, void* context) : frames_(frames), lines_(1, sink, context) {}
    void clear_text_screen() override {}
    void print(std::string_view) override {}
    bool key_waiting() override { return lines_.frame() >= frames_; }
    int run(Heap& heap) {
        VirtualClock clock;
        VirtualVga vga(clock);
        return run_demo(vga, *this, heap, &lines_);
    }

private:
    long frames_;
    HashLines lines_;
};

// Frames start+1..start+count: the phase after `start` steps, `blur` from 0,
// the shown stage being blur after the blend (no display involved).
inline bool late_frame_hashes(long start, int count, Heap& heap, LineSink sink, void* context) {
    void* memory[3] = {heap.allocate(FRAME_BYTES), heap.allocate(FRAME_BYTES), heap.allocate(FRAME_BYTES)};
    bool ok = memory[0] && memory[1] && memory[2];
    if (ok) {
        Frame& buffer = *new (memory[0]) Frame;
        Frame& blur = *new (memory[1]) Frame{};
        Frame& sprite = *new (memory[2]) Frame;
        float phase = 0.0f;
        for (long i = 0; i < start; ++i) advance_phase(phase);
        HashLines lines(start + 1, sink, context);
        for (int i = 0; i < count; ++i) {
            compose_frame(FrameBlocks{buffer, blur, sprite}, phase, &lines);
            lines.observe(Stage::shown, blur);
        }
    }
    for (void* block : memory)
        if (block) heap.release(block);
    return ok;
}

// What the DOS test program prints, and the native tool with --dos-plan:
// frames 1..300 of the demo, then windows of late frames, one where the
// phase is large and one where it no longer grows.
inline constexpr long PLAN_FRAMES = 300;
struct LateWindow {
    long start;
    int count;
};
inline constexpr LateWindow PLAN_LATE[] = {{20000, 3}, {24935270, 3}};

inline int run_plan(Heap& heap, LineSink sink, void* context) {
    HashRun run(PLAN_FRAMES, sink, context);
    if (run.run(heap) != EXIT_NORMAL) return 1;
    for (const LateWindow& w : PLAN_LATE)
        if (!late_frame_hashes(w.start, w.count, heap, sink, context)) return 1;
    return 0;
}

}  // namespace ringzoom::testing
