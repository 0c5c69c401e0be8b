// The 32-bit program's way to the real-mode BIOS and DOS, and to the first
// megabyte, through what the start-up stub handed over.
#pragma once

#include <cstdint>

#include "shells/dos/start_info.hpp"

namespace ringzoom::dos {

// Set once by the entry, before anything else runs.
void set_start_info(const StartInfo* info);
const StartInfo& start_info();

// INT `vector` in real mode with `regs`; returns the registers after it.
RealModeRegs real_mode_interrupt(std::uint8_t vector, RealModeRegs regs);

// Memory of the first megabyte, which is mapped one to one.
template <typename T>
inline T* linear(std::uint32_t address) {
    return reinterpret_cast<T*>(address);
}
inline std::uint32_t linear_of(std::uint16_t segment, std::uint16_t offset) {
    return std::uint32_t{segment} * 16 + offset;
}

}  // namespace ringzoom::dos
