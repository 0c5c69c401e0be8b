// RZTICKS.EXE: prints the BIOS clock (ticks since midnight, 18.2 a second)
// as a decimal line, for the DOSBox test that checks the demo keeps DOS's
// time however long its frames take.
#include "shells/dos/msdos_services.hpp"
#include "shells/dos/dos_program.hpp"
#include "shells/dos/vga_card.hpp"

int dos_program() {
    ringzoom::dos::MsdosServices console;
    std::uint32_t ticks = ringzoom::dos::bios_ticks();
    char digits[16];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + ticks % 10);
        ticks /= 10;
    } while (ticks > 0);
    char line[20];
    int at = 0;
    while (n > 0) line[at++] = digits[--n];
    line[at++] = '\n';
    console.print(std::string_view(line, static_cast<std::size_t>(at)));
    return 0;
}
