// How a shell with a display runs the demo: on a virtual VGA paced by the
// shell's own clock and shown by its monitor, with its keyboard and text
// screen, the frames' memory from the C heap. The one place the pieces are
// put together.
#pragma once

#include "driver/demo.hpp"
#include "vga/clock.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom {

// Runs the whole demo (start-up to credits); returns its status. The
// monitor is attached for the run only. The observer, the resumed state and
// the stage source are the driver's (demo.hpp), for the tools.
int run_demo_on(Clock& clock, Monitor& monitor, DosServices& dos, FrameObserver* observer = nullptr,
                const LoopState* resume = nullptr, StageSource* source = nullptr);

}  // namespace ringzoom
