// RZDIV0.EXE: enters mode 13h, then divides by zero. The stub must end it
// with one line naming the exception and its address, in text mode, status
// 255 (and free what it took).
#include "shells/dos/dos_program.hpp"
#include "shells/dos/vga_card.hpp"
#include "vga/display.hpp"

int dos_program() {
    ringzoom::dos::VgaCard vga;
    ringzoom::set_video_mode(vga, ringzoom::VgaAdapter::MODE_13H);
    // A real DIV, which a C++ division by zero (undefined) need not become.
    volatile unsigned zero = 0;
    unsigned quotient;
    asm volatile("xorl %%edx, %%edx\n\tdivl %1" : "=a"(quotient) : "r"(zero), "0"(1u) : "edx");
    return static_cast<int>(quotient);
}
