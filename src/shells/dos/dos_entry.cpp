// The 32-bit program's entry, called by the start-up stub in protected mode
// with the FPU already at 027Fh: it takes the stub's hand-over, sets up the
// heap and the static constructors, then runs the program (dos_program,
// one per executable: the demo, or a test program).
#include "shells/dos/dos_program.hpp"
#include "shells/dos/real_mode.hpp"
#include "shells/dos/runtime.hpp"

extern "C" {
using Constructor = void (*)();
extern Constructor __init_array_start[], __init_array_end[];
}

// A test build may cap the heap, to see the demo without memory for its blocks.
#ifndef RINGZOOM_DOS_HEAP_CAP
#define RINGZOOM_DOS_HEAP_CAP 0
#endif

extern "C" __attribute__((section(".text.entry"), used)) int ringzoom_dos_entry(const ringzoom::dos::StartInfo* info) {
    using namespace ringzoom::dos;
    if (info->magic != START_MAGIC) return 255;
    set_start_info(info);
    std::uint32_t heap_end = info->heap_end;
    if (RINGZOOM_DOS_HEAP_CAP > 0 && heap_end - info->heap_begin > RINGZOOM_DOS_HEAP_CAP)
        heap_end = info->heap_begin + RINGZOOM_DOS_HEAP_CAP;
    heap_init(info->heap_begin, heap_end);
    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
    return dos_program() & 0xFF;
}
