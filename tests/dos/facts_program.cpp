// RZFACTS.EXE: what the DOS platform promises the program, printed for the
// DOSBox test to read:
// - the FPU control word at entry: 027F (53-bit precision, round to nearest,
//   all exceptions masked), set before any of the program's logic;
// - where the program and its heap are: above 1 MB;
// - "cls" through the command interpreter: a mark put on the text screen
//   (B8000h) is gone after it (the EXEC needs the memory block shrunk);
// - the memory the interpreter gets: MEM's report, in C:\MEM.TXT;
// - Ctrl-Break: the BIOS raises INT 1Bh, which DOSBox's keyboard cannot
//   send; raised here by hand, the key test must then report a key, as it
//   does for Ctrl-C.
#include "shells/dos/msdos_services.hpp"
#include "shells/dos/dos_program.hpp"
#include "shells/dos/real_mode.hpp"

int dos_program() {
    using namespace ringzoom::dos;
    MsdosServices console;
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    char hex[] = "fpu control word 0000\n";
    for (int i = 0; i < 4; ++i) hex[17 + i] = "0123456789ABCDEF"[(control >> (12 - 4 * i)) & 15];
    console.print(hex);
    const StartInfo& info = start_info();
    const bool high = info.image_base >= 0x100000 && info.heap_begin > info.image_base && info.heap_end > info.heap_begin;
    console.print(high ? "program and heap above 1 MB\n" : "program or heap misplaced\n");
    volatile std::uint8_t* text = linear<volatile std::uint8_t>(0xB8000);
    text[0] = '#';
    console.clear_text_screen();
    console.print(text[0] == ' ' ? "cls cleared the screen\n" : "cls left the screen\n");
    // The memory left to the command interpreter and what it runs: MEM's
    // report, for the test to read.
    console.run_command("mem > C:\\MEM.TXT");
    console.print(console.key_waiting() ? "key before\n" : "no key before\n");
    real_mode_interrupt(0x1B, RealModeRegs{});
    console.print(console.key_waiting() ? "key after INT 1Bh\n" : "no key after INT 1Bh\n");
    return 0;
}
