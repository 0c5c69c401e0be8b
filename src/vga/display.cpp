#include "vga/display.hpp"

namespace ringzoom {

void set_video_mode(VirtualVga& vga, std::uint8_t mode) { vga.int10h(mode); }  // AH = 00h

void load_palette(VirtualVga& vga, const Palette& palette) {
    vga.out(VirtualVga::DAC_WRITE_INDEX_PORT, 0);
    for (const std::uint8_t component : palette) vga.out(VirtualVga::DAC_DATA_PORT, component);
}

void wait_retrace(VirtualVga& vga) {
    while (vga.in(VirtualVga::INPUT_STATUS_1_PORT) & VirtualVga::VRETRACE_BIT) vga.idle();
    while (!(vga.in(VirtualVga::INPUT_STATUS_1_PORT) & VirtualVga::VRETRACE_BIT)) vga.idle();
}

void present_frame(VirtualVga& vga, const Frame& frame) { screen(vga) = frame; }

}  // namespace ringzoom
