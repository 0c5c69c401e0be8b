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

namespace {
// A refresh takes at most 20 ms (50 Hz), a tick 55 ms: three ticks are
// well past any retrace, and short enough not to be noticed.
constexpr std::uint32_t PATIENCE_TICKS = 3;
}  // namespace

std::uint32_t bios_ticks() {
    std::uint32_t ticks;  // 0040:006Ch, linear 46Ch (read directly: no object lives there)
    asm volatile("movl 0x46c, %0" : "=r"(ticks));
    return ticks;
}

std::uint8_t VgaCard::in(std::uint16_t port) {
    std::uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    if (port == INPUT_STATUS_1_PORT) {
        // A change of the bit, or the first read of a new wait (a frame's
        // work of more than a tick since the last read), starts the clock.
        const std::uint8_t status = value & VRETRACE_BIT;
        const std::uint32_t now = bios_ticks();
        if (!seen_ || status != last_status_ || now - last_read_tick_ > 1) changed_at_tick_ = now;
        last_status_ = status;
        last_read_tick_ = now;
        seen_ = true;
    }
    return value;
}

bool VgaCard::idle() {
    // Unsigned: a clock that went round at midnight counts as long enough.
    return bios_ticks() - changed_at_tick_ < PATIENCE_TICKS;
}

Frame& VgaCard::window() { return *linear<Frame>(0xA0000); }

}  // namespace ringzoom::dos
