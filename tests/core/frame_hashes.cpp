// frame-hashes N: runs the demo's pipeline on a virtual clock for N frames
// and prints, a line per frame, the FNV-1a hashes of its three stages (ring
// field, rotozoomer, shown). Built natively and as WebAssembly for Node, so
// the two builds' frames can be compared without moving gigabytes.
// frame-hashes --dos-plan: what the DOS test program prints (frames 1-300,
// then late windows), for the DOSBox test to compare with. frame-hashes
// --odd-inputs: the two effects over inputs off the motion path. Also built from
// the DOS program's own objects for Linux/i386, where the x87 does the maths.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effects/rings.hpp"
#include "effects/rotozoom.hpp"
#include "frame_hash_run.hpp"

namespace {

void print_line(std::string_view line, void*) { std::fwrite(line.data(), 1, line.size(), stdout); }

// A small generator of its own, the same on every build.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
};

std::uint32_t bits_of(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The ring field and the rotozoomer over inputs off the motion path, a line
// each: centres near the screen (inside the tables) and anywhere in 16 bits,
// angles and zooms of every size, non-finite ones among them. The x87 build
// (the scalar kernels, as the DOS program runs them) must print what the
// native one (its fastest kernels) prints: both are the direct formulas'.
int odd_inputs() {
    using namespace ringzoom;
    Lcg random{19961225};
    static Frame out, source;
    for (auto& p : source) p = static_cast<std::uint8_t>(random.next() >> 24);
    for (int i = 0; i < 400; ++i) {
        const int span = i % 4 == 3 ? 65536 : 961;  // mostly within 480 of the screen
        std::int16_t in[4];
        for (auto& v : in) v = static_cast<std::int16_t>(static_cast<int>(random.next() >> 8) % span - span / 2);
        render_rings(out, in[0], in[1], in[2], in[3]);
        std::printf("rings %d %d %d %d %016llx\n", in[0], in[1], in[2], in[3],
                    static_cast<unsigned long long>(testing::fnv1a(out)));
    }
    const float odd[] = {0.0f, -0.0f, 1.0f, 0.5f, 2.0f, 6.25f, 1.0f / 3, 1e-30f, 1e30f, 320.0f, 1.5707964f,
                         3.1415927f, 1.0f / 65536, __builtin_inff(), -__builtin_inff(), __builtin_nanf("")};
    for (int i = 0; i < 400; ++i) {
        float angle, zoom;
        if (i < 256) {
            angle = odd[i % 16];
            zoom = odd[i / 16];
        } else {
            angle = static_cast<float>(static_cast<int>(random.next() >> 8) % 40000) / 1000.0f - 20.0f;
            zoom = static_cast<float>(static_cast<int>(random.next() >> 8) % 12000) / 1000.0f - 6.0f;
        }
        rotozoom(source, out, angle, zoom);
        std::printf("rotozoom %08x %08x %016llx\n", bits_of(angle), bits_of(zoom),
                    static_cast<unsigned long long>(testing::fnv1a(out)));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef RINGZOOM_X87_CONTROL_WORD
    // The x87 build: 53-bit precision, as the DOS program sets it.
    const unsigned short control = RINGZOOM_X87_CONTROL_WORD;
    asm volatile("fldcw %0" : : "m"(control));
#endif
    if (argc > 1 && std::strcmp(argv[1], "--odd-inputs") == 0) return odd_inputs();
    ringzoom::MallocHeap heap;
    if (argc > 1 && std::strcmp(argv[1], "--dos-plan") == 0)
        return ringzoom::testing::run_plan(heap, print_line, nullptr);
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    if (frames < 1) return 2;
    ringzoom::testing::HashRun run(frames, print_line, nullptr);
    return run.run(heap) == 0 ? 0 : 1;
}
