// What the display operations need of a VGA adapter, and nothing more:
//
//   INT 10h, AH=00h   set video mode AL (03h 80x25 text, 13h 320x200x256)
//   port 3C8h (write) DAC write index: the entry the next data writes fill
//   port 3C9h (write) DAC data: red, green, blue in turn, 6 bits each; the
//                     index moves on by itself after every third write
//   port 3DAh (read)  Input Status 1: bit 3 (08h) set during vertical retrace
//   A0000h            the 64000-byte display memory window of mode 13h
//
// Two adapters implement it: VirtualVga (a modelled card on a clock, for
// every modern shell) and, in the DOS program, the real card's ports, BIOS
// and memory. The display operations in display.hpp are written once,
// against this interface, and never learn which one they drive.
#pragma once

#include <cstdint>

#include "ringzoom/types.hpp"

namespace ringzoom {

class VgaAdapter {
public:
    static constexpr std::uint16_t DAC_WRITE_INDEX_PORT = 0x3C8;
    static constexpr std::uint16_t DAC_DATA_PORT = 0x3C9;
    static constexpr std::uint16_t INPUT_STATUS_1_PORT = 0x3DA;
    static constexpr std::uint8_t VRETRACE_BIT = 0x08;
    static constexpr std::uint8_t MODE_TEXT_80X25 = 0x03;
    static constexpr std::uint8_t MODE_13H = 0x13;

    // BIOS video service, interrupt 10h, with the caller's AX.
    virtual void int10h(std::uint16_t ax) = 0;
    virtual void out(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint8_t in(std::uint16_t port) = 0;
    // One more turn of a busy-wait on port 3DAh. A real CPU just spins; a
    // modelled card may sleep until the status is due to change. False
    // when the wait has gone on too long to be a retrace's (a card whose
    // status never changes): then the wait gives up and the frame goes on.
    virtual bool idle() = 0;
    // The display memory window at linear address A0000h.
    virtual Frame& window() = 0;

protected:
    ~VgaAdapter() = default;  // adapters are owned by their shell, never through this
};

}  // namespace ringzoom
