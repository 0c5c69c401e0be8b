// The demo driver: start-up, the frame loop and shutdown, exactly in the
// original order. Every shell (window, capture, web, terminal) runs this.
//
// Start-up: clear the text screen; allocate buffer, blur, sprite, palette
// (in that order; on failure: text mode, that block's message, status -1);
// build the palette; mode 13h; load the palette.
// Each frame: motion step; ring field into buffer; copy to sprite;
// rotozoom sprite into buffer; trail blend into blur; wait for the retrace;
// present blur; clear buffer; stop if a key is waiting.
// Shutdown: release the blocks (same order), text mode, print the credits.
#pragma once

#include <string_view>

#include "driver/dos_services.hpp"
#include "ringzoom/types.hpp"
#include "vga/vga_adapter.hpp"

namespace ringzoom {

inline constexpr std::string_view MSG_NO_BUFFER = "\nError al asignar mem, buffer";
inline constexpr std::string_view MSG_NO_BLUR = "\nError al asignar mem, blur";
inline constexpr std::string_view MSG_NO_SPRITE = "\nError al asignar mem, sprite";
inline constexpr std::string_view MSG_NO_PALETTE = "\nError al asignar mem, pallette";
inline constexpr std::string_view CREDITS =
    "\nanother pieze of lame code...\nby:...\nkestrune / drovk\n\nvossany party 2\n\n\n";

inline constexpr int EXIT_NORMAL = 0;
inline constexpr int EXIT_NO_MEMORY = -1;  // 255 as the shell sees it

// Where a frame can be looked at on its way through the loop.
enum class Stage {
    rings,     // buffer after the ring field
    rotozoom,  // buffer after the rotozoomer
    shown,     // display memory after the presentation (blur)
};

class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void observe(Stage stage, const Frame& frame) = 0;
};

// The driver's three frames, as one pass of the loop uses them.
struct FrameBlocks {
    Frame& buffer;
    Frame& blur;
    Frame& sprite;
};

// Steps 2 to 4 of a pass: the ring field of `m` into `rings` (the sprite),
// then the rotozoomer's sampling of it into `rotozoomed` (the buffer).
void compute_stages(const MotionParams& m, Frame& rings, Frame& rotozoomed);

// Where a pass gets steps 2 to 4. Without one they are computed in place,
// as the demo always has; a tool may have them computed ahead, on other
// threads, since they depend on the frame's MotionParams alone. Only the
// trail blend must follow the frames' order.
class StageSource {
public:
    struct Stages {
        const Frame& rings;       // what the sprite would hold
        const Frame& rotozoomed;  // what the buffer would hold
    };
    virtual ~StageSource() = default;
    // The two images of the frame with these params, valid until the next
    // call (they are not copied into the driver's blocks).
    virtual Stages stages(const MotionParams& m) = 0;
};

// One pass of the frame loop up to the trail blend: motion step, ring field
// into buffer, copy to sprite, rotozoom into buffer, blend into blur. The
// display steps follow in run_demo; tools that need frames without a
// display run this alone.
void compose_frame(const FrameBlocks& blocks, float& phase, FrameObserver* observer = nullptr,
                   StageSource* source = nullptr);

// The frame loop's state between two frames: the motion path's phase and
// the trail blend's accumulated frame. Everything else is made afresh.
struct LoopState {
    float phase = 0.0f;
    Frame blur{};
};

// Runs the whole demo; returns the exit status. With `resume` (tools that
// start late), the loop starts from that state instead of phase 0 and a
// blur of index 0; start-up and shutdown are as always.
int run_demo(VgaAdapter& vga, DosServices& dos, Heap& heap, FrameObserver* observer = nullptr,
             const LoopState* resume = nullptr, StageSource* source = nullptr);

}  // namespace ringzoom
