/*
 * Gives each run a fresh VGA and heap of its own, both local, so nothing of them outlasts the
 * call.
 */
#include "host/demo_host.hpp"

namespace ringzoom {

int run_demo_on(Clock& clock, Monitor& monitor, DosServices& dos, FrameObserver* observer, const LoopState* resume,
                StageSource* source) {
    VirtualVga vga(clock);
    vga.attach(&monitor);
    MallocHeap heap;
    const int status = run_demo(vga, dos, heap, observer, resume, source);
    vga.attach(nullptr);
    return status;
}

}  // namespace ringzoom
