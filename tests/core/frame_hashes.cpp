// frame-hashes N: runs the demo's pipeline on a virtual clock for N frames
// and prints, a line per frame, the FNV-1a hashes of its three stages (ring
// field, rotozoomer, shown). Built natively and as WebAssembly for Node, so
// the two builds' frames can be compared without moving gigabytes.
// frame-hashes --dos-plan: what the DOS test program prints (frames 1-300,
// then late windows), for the DOSBox test to compare with. Also built from
// the DOS program's own objects for Linux/i386, where the x87 does the maths.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame_hash_run.hpp"

namespace {

void print_line(std::string_view line, void*) { std::fwrite(line.data(), 1, line.size(), stdout); }

}  // namespace

int main(int argc, char** argv) {
#ifdef RINGZOOM_X87_CONTROL_WORD
    // The x87 build: 53-bit precision, as the DOS program sets it.
    const unsigned short control = RINGZOOM_X87_CONTROL_WORD;
    asm volatile("fldcw %0" : : "m"(control));
#endif
    ringzoom::MallocHeap heap;
    if (argc > 1 && std::strcmp(argv[1], "--dos-plan") == 0)
        return ringzoom::testing::run_plan(heap, print_line, nullptr);
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    if (frames < 1) return 2;
    ringzoom::testing::HashRun run(frames, print_line, nullptr);
    return run.run(heap) == 0 ? 0 : 1;
}
