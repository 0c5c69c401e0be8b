/*
 * Keeps the stub's hand-over and sends interrupts through it; set_start_info must come first, as
 * the others dereference its pointer.
 */
#include "shells/dos/real_mode.hpp"

namespace ringzoom::dos {

namespace {
const StartInfo* info_ = nullptr;
}

void set_start_info(const StartInfo* info) { info_ = info; }
const StartInfo& start_info() { return *info_; }

RealModeRegs real_mode_interrupt(std::uint8_t vector, RealModeRegs regs) {
    info_->real_mode_interrupt(vector, &regs);
    return regs;
}

}  // namespace ringzoom::dos
