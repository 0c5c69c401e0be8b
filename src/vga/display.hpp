// The display operations of the demo, written once against the adapter
// interface, which is the virtual VGA in the modern shells and the real card
// in the DOS program: a BIOS call, DAC port writes, two busy-wait loops on
// Input Status 1, and one bulk copy.
#pragma once

#include <cstdint>

#include "ringzoom/types.hpp"
#include "vga/vga_adapter.hpp"

namespace ringzoom {

// INT 10h AH=00h: 0x13 for 320x200x256, 0x03 for 80x25 colour text.
void set_video_mode(VgaAdapter& vga, std::uint8_t mode);

// DAC entries 0..255 take the table's colours (index 0 once, then 768 bytes).
void load_palette(VgaAdapter& vga, const Palette& palette);

// Returns as a vertical retrace begins; one already under way is let finish
// first, so the following copy always starts at the beginning of a retrace.
// Each of the two loops also ends when the adapter says it has waited too
// long (a card whose status never changes), so the demo never hangs.
void wait_retrace(VgaAdapter& vga);

// The visible frame: mode 13h display memory at linear address A0000h.
inline Frame& screen(VgaAdapter& vga) { return vga.window(); }

// Copies the whole frame to `screen` in one bulk move.
void present_frame(VgaAdapter& vga, const Frame& frame);

}  // namespace ringzoom
