/*
 * Drives a mode 13h screen through the adapter alone: mode and palette first, then for each frame
 * a retrace wait and a copy.
 */
#include "vga/display.hpp"

namespace ringzoom {

void set_video_mode(VgaAdapter& vga, std::uint8_t mode) { vga.int10h(mode); }  // AH = 00h

void load_palette(VgaAdapter& vga, const Palette& palette) {
    vga.out(VgaAdapter::DAC_WRITE_INDEX_PORT, 0);
    for (const std::uint8_t component : palette) vga.out(VgaAdapter::DAC_DATA_PORT, component);
}

void wait_retrace(VgaAdapter& vga) {
    // Status is read before idle(), so outside a retrace this loop ends without sleeping.
    while ((vga.in(VgaAdapter::INPUT_STATUS_1_PORT) & VgaAdapter::VRETRACE_BIT) && vga.idle()) {
    }
    while (!(vga.in(VgaAdapter::INPUT_STATUS_1_PORT) & VgaAdapter::VRETRACE_BIT) && vga.idle()) {
    }
}

void present_frame(VgaAdapter& vga, const Frame& frame) { screen(vga) = frame; }

}  // namespace ringzoom
