// The real VGA card behind the display operations: the BIOS video service
// through a real-mode trip, the DAC and Input Status 1 through the CPU's
// own IN and OUT, and the mode 13h window at linear address A0000h.
#pragma once

#include "vga/vga_adapter.hpp"

namespace ringzoom::dos {

class VgaCard final : public VgaAdapter {
public:
    void int10h(std::uint16_t ax) override;
    void out(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t in(std::uint16_t port) override;
    void idle() override {}  // a real CPU just reads the port again
    Frame& window() override;
};

}  // namespace ringzoom::dos
