/*
 * Runs the demo from the first clearing of the text screen to the closing credits, composing each
 * frame in memory and showing it until a key is waiting. run_demo obtains the blocks and hands
 * three of them to compose_frame, which advances the phase, makes the images and blends them; only
 * the blur frame is presented. Phase and blur carry over from one frame to the next, so frames
 * have to be composed in order.
 */
#include "driver/demo.hpp"

#include <cstdlib>
#include <new>

#include "driver/blend.hpp"
#include "driver/motion.hpp"
#include "effects/palette.hpp"
#include "effects/rings.hpp"
#include "effects/rotozoom.hpp"
#include "vga/display.hpp"

namespace ringzoom {

void* MallocHeap::allocate(std::size_t bytes) { return std::malloc(bytes); }
void MallocHeap::release(void* block) { std::free(block); }

namespace {

void* try_allocate(Heap& heap, std::size_t bytes) {
#if __cpp_exceptions
    try {
        return heap.allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
#else
    return heap.allocate(bytes);  // a build without exceptions reports by null alone
#endif
}

// Takes one block, or reports the failure the way the demo always has.
// Blocks already obtained are deliberately not released.
template <typename Block>
Block* allocate_block(Heap& heap, VgaAdapter& vga, DosServices& dos, std::string_view message) {
    void* memory = try_allocate(heap, sizeof(Block));
    if (!memory) {
        set_video_mode(vga, VgaAdapter::MODE_TEXT_80X25);
        dos.print(message);
        return nullptr;
    }
    return new (memory) Block;  // left unfilled, like the heap gave it
}

void observe(FrameObserver* observer, Stage stage, const Frame& frame) {
    if (observer) observer->observe(stage, frame);
}

}  // namespace

// `rotozoomed` serves first as drawing space for the rings, and the last call reads one frame
// while writing the other, so the two arguments must be different frames.
void compute_stages(const MotionParams& m, Frame& rings, Frame& rotozoomed) {
    render_rings(rotozoomed, m.x1, m.y1, m.x2, m.y2);  // drawn in the buffer...
    rings = rotozoomed;                                // ...copied to the sprite
    rotozoom(rings, rotozoomed, m.angle, m.scale);
}

void compose_frame(const FrameBlocks& blocks, float& phase, FrameObserver* observer, StageSource* source) {
    // Stepped before the source is consulted, so the phase advances alike on both paths.
    const MotionParams m = next_motion(phase);
    if (source) {
        const StageSource::Stages images = source->stages(m);
        observe(observer, Stage::rings, images.rings);
        observe(observer, Stage::rotozoom, images.rotozoomed);
        // Blends straight from the source's image; the sprite and buffer blocks keep what they
        // held.
        trail_blend(blocks.blur, images.rotozoomed);
        return;
    }
    compute_stages(m, blocks.sprite, blocks.buffer);
    observe(observer, Stage::rings, blocks.sprite);  // the sprite is the ring field's copy
    observe(observer, Stage::rotozoom, blocks.buffer);
    trail_blend(blocks.blur, blocks.buffer);
}

int run_demo(VgaAdapter& vga, DosServices& dos, Heap& heap, FrameObserver* observer, const LoopState* resume,
             StageSource* source) {
    dos.clear_text_screen();

    Frame* buffer = allocate_block<Frame>(heap, vga, dos, MSG_NO_BUFFER);
    if (!buffer) return EXIT_NO_MEMORY;
    Frame* blur = allocate_block<Frame>(heap, vga, dos, MSG_NO_BLUR);
    if (!blur) return EXIT_NO_MEMORY;
    Frame* sprite = allocate_block<Frame>(heap, vga, dos, MSG_NO_SPRITE);
    if (!sprite) return EXIT_NO_MEMORY;
    Palette* palette = allocate_block<Palette>(heap, vga, dos, MSG_NO_PALETTE);
    if (!palette) return EXIT_NO_MEMORY;
    // The first blend already reads blur, so it needs defined content before the loop starts.
    if (resume) {
        *blur = resume->blur;
    } else {
        blur->fill(0);  // so the output is the same from frame 1 on
    }

    build_palette(*palette);
    set_video_mode(vga, VgaAdapter::MODE_13H);
    load_palette(vga, *palette);
    float phase = resume ? resume->phase : 0.0f;

    const FrameBlocks blocks{*buffer, *blur, *sprite};
    for (;;) {
        compose_frame(blocks, phase, observer, source);
        wait_retrace(vga);
        present_frame(vga, *blur);
        observe(observer, Stage::shown, vga.window());
        buffer->fill(0);
        // Tested after the frame is presented, so one frame is shown even when a key was waiting
        // from the start.
        if (dos.key_waiting()) break;
    }

    // The blocks go back as raw memory with no destructor call, so Frame and Palette must not come
    // to need one.
    heap.release(buffer);
    heap.release(blur);
    heap.release(sprite);
    heap.release(palette);
    set_video_mode(vga, VgaAdapter::MODE_TEXT_80X25);
    dos.print(CREDITS);
    return EXIT_NORMAL;
}

}  // namespace ringzoom
