#include "shells/dos/vga_card.hpp"

#include "shells/dos/real_mode.hpp"

namespace ringzoom::dos {

void VgaCard::int10h(std::uint16_t ax) {
    RealModeRegs regs;
    regs.eax = ax;
    real_mode_interrupt(0x10, regs);
}

void VgaCard::out(std::uint16_t port, std::uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

std::uint8_t VgaCard::in(std::uint16_t port) {
    std::uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

Frame& VgaCard::window() { return *linear<Frame>(0xA0000); }

}  // namespace ringzoom::dos
