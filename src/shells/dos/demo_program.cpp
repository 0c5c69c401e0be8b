// RINGZOOM.EXE: the demo on the real card, the real DOS and the heap in
// extended memory.
#include "driver/demo.hpp"
#include "shells/dos/msdos_services.hpp"
#include "shells/dos/dos_program.hpp"
#include "shells/dos/vga_card.hpp"

int dos_program() {
    ringzoom::dos::VgaCard vga;
    ringzoom::dos::MsdosServices dos;
    ringzoom::MallocHeap heap;
    return dos.final_status(ringzoom::run_demo(vga, dos, heap));
}
