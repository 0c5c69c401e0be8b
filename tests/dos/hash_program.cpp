// RZHASH.EXE: the frame-hash plan of frame_hash_run.hpp in DOS, printed on
// standard output; the DOSBox test compares it with the native build's.
#include "frame_hash_run.hpp"
#include "shells/dos/msdos_services.hpp"
#include "shells/dos/dos_program.hpp"

namespace {

void print_line(std::string_view line, void* console) { static_cast<ringzoom::dos::MsdosServices*>(console)->print(line); }

}  // namespace

int dos_program() {
    ringzoom::dos::MsdosServices console;
    ringzoom::MallocHeap heap;
    return ringzoom::testing::run_plan(heap, print_line, &console);
}
