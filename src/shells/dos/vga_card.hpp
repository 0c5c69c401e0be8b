// The real VGA card behind the display operations: the BIOS video service
// through a real-mode trip, the DAC and Input Status 1 through the CPU's
// own IN and OUT, and the mode 13h window at linear address A0000h. The
// stub takes the timer's interrupts in protected mode too (it reflects
// them to the BIOS), so the BIOS clock keeps time while the demo spins.
#pragma once

#include "vga/vga_adapter.hpp"

namespace ringzoom::dos {

class VgaCard final : public VgaAdapter {
public:
    void int10h(std::uint16_t ax) override;
    void out(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t in(std::uint16_t port) override;
    // A real CPU just reads the port again, for as long as the status bit
    // keeps changing within a few BIOS clock ticks: a loop that sees no
    // change for longer (a card whose port 3DAh is stuck) gives up.
    bool idle() override;
    Frame& window() override;

private:
    std::uint8_t last_status_ = 0xFF;
    std::uint32_t changed_at_tick_ = 0;  // when the status bit last changed
    std::uint32_t last_read_tick_ = 0;
    bool seen_ = false;
};

// The BIOS clock: ticks since midnight (18.2 a second), at 0040:006Ch.
std::uint32_t bios_ticks();

}  // namespace ringzoom::dos
