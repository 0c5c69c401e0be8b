// The window: an SDL2 monitor attached to the virtual VGA, and the keyboard
// the demo tests. This and main.cpp are the only files that include SDL.
//
// The 320x200 picture is shown at 4:3 (pixels 1.2 times taller than wide),
// letterboxed in black, crisp: a nearest-neighbour integer prescale to at
// least the output size, then one smooth downscale to the output, so all
// rows come out the same height. Sizes come from the renderer's output size,
// so HiDPI screens get their real pixels. Presenting never waits for the
// display's vsync: the demo's own 70.086 Hz clock sets the pace.
//
// Where the renderer is a software one (SDL's own, or OpenGL on Mesa's
// llvmpipe, as in most virtual machines and remote desktops), a GPU path
// would cost a core or more; then the picture is drawn by PictureScaler,
// the same picture at a few percent of a core: under X11 with MIT-SHM each
// distinct row is sent once and repeated by the server (x11_rows.hpp);
// elsewhere straight into the window's surface, only the picture's
// rectangle sent. RINGZOOM_PRESENT=gpu, x11 or surface forces one path (for
// measuring them).
//
// The drawable's size is read at every frame, so a change is always
// followed, with or without a window manager's notice. In fullscreen the
// mouse pointer is hidden.
//
// Keys: Alt+Enter toggles desktop fullscreen. Any other key that a PC would
// put into its keyboard buffer counts as a key press; modifiers and lock keys
// alone do not. Closing the window (or SIGINT/SIGTERM, which SDL turns into
// a quit request) counts as a key press too.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>

#include "cli/command_line.hpp"
#include "host/picture_scaler.hpp"
#include "shells/sdl/sdl_presenter.hpp"
#include "shells/sdl/sdl_video.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom {

class X11Rows;


class SdlMonitor final : public Monitor {
public:
    // Opens a hidden window for the command line's --fullscreen and
    // --scale, presenting as `present` says; null with `error` set when that
    // fails, and `refused` when the display is there but of a kind it
    // cannot draw on.
    static std::unique_ptr<SdlMonitor> open(const CommandLine& line, Present present, std::string& error,
                                            bool& refused);
    ~SdlMonitor() override;

    void mode_changed(const VirtualVga& vga) override;
    void scan_out(const VirtualVga& vga) override;

    // Handles pending window events; true once a key press is waiting.
    bool key_waiting();

    // "gpu", "x11" or "surface": how frames reach the screen.
    const char* present_path() const;

private:
    SdlMonitor(SdlWindow window, SdlRenderer renderer, SdlTexture picture, std::unique_ptr<X11Rows> rows,
               bool fullscreen);
    void handle(const SDL_Event& event);
    void redraw();
    void redraw_gpu();
    void redraw_surface();
    bool redraw_x11();  // false: not this way (any more)
    void follow_fullscreen();
    void make_fullscreen_real();
    void leave_forced_fullscreen();

    // Let go of in the reverse order: the rows before the window they draw
    // in, the textures before their renderer.
    SdlWindow window_;
    SdlRenderer renderer_;  // null: the surface path
    SdlTexture picture_;    // 320x200, nearest
    SdlTexture prescaled_;  // integer multiple, smooth on the way out
    int prescaled_w_ = 0, prescaled_h_ = 0;
    bool showing_picture_ = false;
    bool key_pressed_ = false;
    bool start_fullscreen_ = false;
    int fullscreen_checks_ = 0;
    bool forced_fullscreen_ = false;  // the window was put over the display by us
    SDL_Rect windowed_{};             // where it was before
    // The surface path: the latest frame and its colours, and the scaler for
    // the size last drawn.
    Frame frame_{};
    std::array<std::uint32_t, PALETTE_ENTRIES> colours_{};
    std::unique_ptr<PictureScaler> scaler_;
    int surface_w_ = 0, surface_h_ = 0;
    bool surface_fresh_ = false;  // letterbox painted for this size
    int gpu_output_w_ = 0, gpu_output_h_ = 0;
    std::unique_ptr<X11Rows> x11_rows_;  // the software path's X11 way, when the display has it
};

}  // namespace ringzoom
