// RZBREAK.EXE: the Ctrl-Break path. The BIOS raises INT 1Bh on Ctrl-Break;
// DOSBox's keyboard cannot send one, so this raises it itself: the key test
// must then report a key, as it does for Ctrl-C.
#include "shells/dos/dos_console.hpp"
#include "shells/dos/dos_program.hpp"
#include "shells/dos/real_mode.hpp"

int dos_program() {
    ringzoom::dos::DosConsole console;
    console.print(console.key_waiting() ? "key before\n" : "no key before\n");
    ringzoom::dos::real_mode_interrupt(0x1B, ringzoom::dos::RealModeRegs{});
    console.print(console.key_waiting() ? "key after INT 1Bh\n" : "no key after INT 1Bh\n");
    return 0;
}
