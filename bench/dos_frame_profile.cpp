// ringzoom-dos-profile FRAMES: the DOS program's frame loop, from
// the very objects of RINGZOOM.EXE, hosted on Linux/i386 with the x87 at
// 53-bit precision, for an instruction counter (bench/dos_profile.py runs it
// under callgrind): motion, ring field, copy, rotozoom, blend, the copy to
// display memory (here a plain 64000 bytes) and the clear, as RZFPS runs
// them in DOS.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/blend.hpp"
#include "driver/demo.hpp"
#include "effects/rings.hpp"

using namespace ringzoom;

namespace {

// The video memory a present copies into, as the DOS card's window.
unsigned char display[SCREEN_WIDTH * SCREEN_HEIGHT];

__attribute__((noinline)) void present(const Frame& blur) { std::memcpy(display, blur.data(), sizeof display); }
__attribute__((noinline)) void clear(Frame& buffer) { buffer.fill(0); }

}  // namespace

int main(int argc, char** argv) {
    const unsigned short x87 = 0x027F;  // 53-bit precision, as the DOS program sets it
    asm volatile("fldcw %0" : : "m"(x87));
    const long frames = argc > 1 ? std::atol(argv[1]) : 10;
    static Frame buffer, blur{}, sprite;
    float phase = 0.0f;
    prepare_ring_tables();
    for (long f = 0; f < frames; ++f) {
        compose_frame(FrameBlocks{buffer, blur, sprite}, phase);
        present(blur);
        clear(buffer);
    }
    std::printf("%u\n", static_cast<unsigned>(display[32160]));
    return 0;
}
