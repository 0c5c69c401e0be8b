// What the start-up stub (stub.asm) hands the 32-bit program, and the one
// service it offers: an interrupt in real mode. The layouts here and the
// `struc`s in stub.asm are one and the same; change both together.
//
// Memory, all flat linear addresses (code and data descriptors of base 0
// and limit 4 GB): the first megabyte one to one (VGA memory at A0000h,
// the PSP, the environment, the transfer buffer), the program in extended
// memory from `image_base`, the heap after its stack up to `heap_end`.
#pragma once

#include <cstdint>

namespace ringzoom::dos {

// The registers of a real-mode interrupt, in and out (like DPMI's 0300h).
struct RealModeRegs {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
    std::uint16_t ds = 0, es = 0;
    std::uint16_t flags = 0;  // out: the flags after the call (bit 0 carry)
    std::uint16_t reserved = 0;
};
static_assert(sizeof(RealModeRegs) == 36);

inline constexpr std::uint16_t CARRY_FLAG = 0x0001;

// Switches to real mode, enables interrupts (pending ones are serviced, so
// the BIOS clock keeps time), runs INT `vector` with `regs`, and comes back.
using RealModeInterrupt = void (*)(std::uint32_t vector, RealModeRegs* regs);

struct StartInfo {
    std::uint32_t magic;                   // START_MAGIC
    RealModeInterrupt real_mode_interrupt;
    std::uint32_t transfer_linear;         // a conventional-memory buffer...
    std::uint16_t transfer_segment;        // ...at transfer_segment:0000
    std::uint16_t psp_segment;
    std::uint32_t transfer_bytes;
    std::uint32_t image_base;
    std::uint32_t heap_begin, heap_end;    // [begin, end): the program's heap
    std::uint32_t break_flag_linear;       // a byte set by Ctrl-C or Ctrl-Break
};
static_assert(sizeof(StartInfo) == 36);

inline constexpr std::uint32_t START_MAGIC = 0x315A5252;  // "RRZ1"

}  // namespace ringzoom::dos
