// RZFPS.EXE KERNELS FRAMES: the frame loop in DOS, for the DOSBox benchmark
// (bench/dos_fps.py). KERNELS is P (production) or R (reference, the direct
// formulas), without the retrace wait, timed as whole runs from outside; or
// S, the production loop as the demo runs it, each frame shown at the next
// retrace, which prints the frames after the first and the BIOS clock ticks
// they took (emulated time, 18.2 a second): the frames shown a second. Each
// frame is the demo's: motion, ring field, copy, rotozoom, blend, the copy
// to display memory, the clear.
#include "driver/blend.hpp"
#include "driver/demo.hpp"
#include "driver/motion.hpp"
#include "effects/palette.hpp"
#include "effects/rings.hpp"
#include "effects/rotozoom.hpp"
#include "shells/dos/dos_program.hpp"
#include "shells/dos/msdos_services.hpp"
#include "shells/dos/real_mode.hpp"
#include "shells/dos/vga_card.hpp"
#include "vga/display.hpp"

namespace {

using namespace ringzoom;

// The command tail at PSP:80h: a count byte, then the text.
std::string_view command_tail() {
    const char* tail = dos::linear<const char>(dos::linear_of(dos::start_info().psp_segment, 0x80));
    return std::string_view(tail + 1, static_cast<unsigned char>(tail[0]));
}

// A number's digits (the program has no printf), in `out`.
std::string_view decimal(unsigned long n, char (&out)[12]) {
    std::size_t at = sizeof out;
    do {
        out[--at] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0 && at > 0);
    return std::string_view(out + at, sizeof out - at);
}

}  // namespace

int dos_program() {
    std::string_view tail = command_tail();
    while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
    if (tail.empty() || (tail.front() != 'P' && tail.front() != 'R' && tail.front() != 'S')) return 2;
    const bool reference = tail.front() == 'R', shown = tail.front() == 'S';
    long frames = 0;
    for (const char c : tail.substr(1))
        if (c >= '0' && c <= '9') frames = frames * 10 + (c - '0');

    static Frame buffer, blur{}, sprite;
    static Palette palette;
    dos::VgaCard vga;
    build_palette(palette);
    set_video_mode(vga, VgaAdapter::MODE_13H);
    load_palette(vga, palette);
    float phase = 0.0f;
    std::uint32_t first_shown = 0;
    for (long f = 0; f < frames; ++f) {
        if (reference) {
            const MotionParams m = next_motion(phase);
            render_rings_reference(buffer, m.x1, m.y1, m.x2, m.y2);
            sprite = buffer;
            rotozoom_reference(sprite, buffer, m.angle, m.scale);
            trail_blend(blur, buffer);
        } else {
            compose_frame(FrameBlocks{buffer, blur, sprite}, phase);
        }
        if (shown) wait_retrace(vga);
        present_frame(vga, blur);
        if (shown && f == 0) first_shown = dos::bios_ticks();  // the tables are built by now
        buffer.fill(0);
    }
    const std::uint32_t ticks = dos::bios_ticks() - first_shown;
    set_video_mode(vga, VgaAdapter::MODE_TEXT_80X25);
    if (shown) {
        dos::MsdosServices console;
        char digits[12];
        console.print(decimal(static_cast<unsigned long>(frames - 1), digits));
        console.print(" ");
        console.print(decimal(ticks, digits));
        console.print("\n");
    }
    return 0;
}
