// frame-hashes N: runs the demo's pipeline on a virtual clock for N frames
// and prints, a line per frame, the FNV-1a hashes of its three stages (ring
// field, rotozoomer, shown). Built natively and as WebAssembly for Node, so
// the two builds' frames can be compared without moving gigabytes.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "driver/demo.hpp"
#include "vga/virtual_vga.hpp"

namespace {

using namespace ringzoom;

std::uint64_t fnv1a(const Frame& frame) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : frame) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

class HashRun final : public DosServices, public FrameObserver {
public:
    explicit HashRun(long frames) : frames_(frames) {}
    void clear_text_screen() override {}
    void print(std::string_view) override {}
    bool key_waiting() override { return frame_ >= frames_; }
    void observe(Stage stage, const Frame& frame) override {
        hashes_[static_cast<int>(stage)] = fnv1a(frame);
        if (stage == Stage::rings) ++frame_;
        if (stage == Stage::shown)
            std::printf("%ld %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", frame_, hashes_[0], hashes_[1], hashes_[2]);
    }

private:
    long frames_, frame_ = 0;
    std::uint64_t hashes_[3] = {};
};

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    if (frames < 1) return 2;
    VirtualClock clock;
    VirtualVga vga(clock);
    HashRun run(frames);
    MallocHeap heap;
    return run_demo(vga, run, heap, &run) == 0 ? 0 : 1;
}
