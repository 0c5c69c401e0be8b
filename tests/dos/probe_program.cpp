// RZPROBE.EXE [EXIT | A20 | BASE]: what a real PC can do to the program and DOSBox
// cannot, done by hand, for the DOSBox test to read (one line each):
// - INT 0Fh and INT 77h with IRQ 7 and IRQ 15 not in service: a spurious
//   IRQ of the master and of the slave PIC, to be ignored;
// - INT 2 in protected mode: an NMI, to be reflected to the real-mode INT 2
//   handler (one of its own here, in the transfer buffer);
// - that handler, reflected and called, records ESP: its upper half must be
//   clear in real mode;
// - EXIT: then INT 21h AH=4Ch inside a trip to real mode: DOS ends the
//   program there, and the start-up must still give back what it took;
// - A20: then A20 switched off through the XMS driver (a TSR's way), after
//   which the program must ask the driver to switch it on, not the hardware;
// - BASE: the address the program was put at.
// The handler's INT 2 vector is put back before the end.
#include "shells/dos/dos_program.hpp"
#include "shells/dos/msdos_services.hpp"
#include "shells/dos/real_mode.hpp"

namespace {

using namespace ringzoom::dos;

// The real-mode code, at a paragraph of the transfer buffer (offset 0):
//   00: mov [cs:0x10], esp ; mov byte [cs:0x14], 1 ; iret      (INT 2, INT 60h)
//   18: mov ah, 6 ; call far [cs:0x20] ; iret                  (INT 61h: XMS local disable)
// 10: the ESP it saw, 14: the flag, 20: the XMS entry.
const std::uint8_t HANDLER[] = {0x66, 0x2E, 0x89, 0x26, 0x10, 0x00, 0x2E, 0xC6, 0x06, 0x14, 0x00, 0x01, 0xCF};
const std::uint8_t XMS_OFF[] = {0xB4, 0x06, 0x2E, 0xFF, 0x1E, 0x20, 0x00, 0xCF};

std::uint32_t vector(std::uint8_t number) {
    RealModeRegs regs;
    regs.eax = 0x3500u | number;
    regs = real_mode_interrupt(0x21, regs);
    return (std::uint32_t{regs.es} << 16) | (regs.ebx & 0xFFFF);
}
void set_vector(std::uint8_t number, std::uint32_t far_address) {
    RealModeRegs regs;
    regs.eax = 0x2500u | number;
    regs.ds = static_cast<std::uint16_t>(far_address >> 16);
    regs.edx = far_address & 0xFFFF;
    real_mode_interrupt(0x21, regs);
}

void hex4(char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = "0123456789ABCDEF"[(value >> (12 - 4 * i)) & 15];
}

}  // namespace

int dos_program() {
    MsdosServices console;
    const StartInfo& info = start_info();
    // At the transfer buffer's end: what is printed goes through its start.
    const std::uint32_t code_linear = info.transfer_linear + info.transfer_bytes - 256;
    volatile std::uint8_t* buffer = linear<volatile std::uint8_t>(code_linear);
    for (unsigned i = 0; i < sizeof HANDLER; ++i) buffer[i] = HANDLER[i];
    for (unsigned i = 0; i < sizeof XMS_OFF; ++i) buffer[0x18 + i] = XMS_OFF[i];
    const std::uint32_t ours = (code_linear >> 4) << 16;

    asm volatile("int $0x0F");
    console.print("int 0Fh with IRQ 7 not in service: ignored\n");
    asm volatile("int $0x77");
    console.print("int 77h with IRQ 15 not in service: ignored\n");

    const std::uint32_t old_nmi = vector(2), old_60 = vector(0x60), old_61 = vector(0x61);
    set_vector(2, ours);
    set_vector(0x60, ours);
    volatile std::uint32_t& esp_seen = *linear<volatile std::uint32_t>(code_linear + 0x10);
    volatile std::uint8_t& flag = buffer[0x14];
    flag = 0;
    esp_seen = 0xFFFFFFFF;
    asm volatile("int $2");
    console.print(flag ? "NMI reflected to the real-mode INT 2 handler\n" : "NMI not reflected\n");
    const std::uint32_t reflected = esp_seen;
    esp_seen = 0xFFFFFFFF;
    real_mode_interrupt(0x60, RealModeRegs{});
    const std::uint32_t called = esp_seen;
    char line[] = "upper half of ESP in real mode: 0000 reflected, 0000 called\n";
    hex4(line + 32, reflected >> 16);
    hex4(line + 48, called >> 16);
    console.print(line);
    set_vector(2, old_nmi);
    set_vector(0x60, old_60);

    const char* tail = linear<const char>(linear_of(info.psp_segment, 0x81));
    const unsigned length = *linear<const std::uint8_t>(linear_of(info.psp_segment, 0x80));
    auto asked = [&](const char* word) {
        for (unsigned i = 0; i + 1 < length; ++i) {
            unsigned k = 0;
            while (word[k] && i + k < length && tail[i + k] == word[k]) ++k;
            if (!word[k]) return true;
        }
        return false;
    };
    if (asked("BASE")) {
        char at[] = "program at 00000000h\n";
        hex4(at + 11, info.image_base >> 16);
        hex4(at + 15, info.image_base & 0xFFFF);
        console.print(at);
    }
    if (asked("A20")) {
        RealModeRegs regs;
        regs.eax = 0x4310;  // the XMS entry, for the handler
        regs = real_mode_interrupt(0x2F, regs);
        *linear<volatile std::uint32_t>(code_linear + 0x20) = (std::uint32_t{regs.es} << 16) | (regs.ebx & 0xFFFF);
        set_vector(0x61, ours | 0x18);
        real_mode_interrupt(0x61, RealModeRegs{});  // A20 off: the trip back must ask XMS for it
        set_vector(0x61, old_61);
        console.print("A20 switched off through XMS and on again\n");
    }
    if (asked("EXIT")) {
        console.print("ending through DOS inside a trip to real mode\n");
        RealModeRegs regs;
        regs.eax = 0x4C07;
        real_mode_interrupt(0x21, regs);
        console.print("still running after INT 21h AH=4Ch\n");
    }
    return 0;
}
