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

#include "host/picture_scaler.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom {

class X11Rows;

// How frames reach the screen: chosen (the renderer where it is a GPU's),
// or forced by RINGZOOM_PRESENT=gpu, x11 or surface.
enum class Present { chosen, gpu, x11, surface };

// RINGZOOM_PRESENT read, once: false, with one line said, for a value it
// does not know (not taken for the default).
bool read_present_setting(Present& present);

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // a window of scale x 320x240; 0: the largest that fits 80 % of the desktop
    Present present = Present::chosen;
};

// Starts SDL's video on a window system that shows pictures; false, with
// `why` said in a line, when there is none. Under load an X server can
// refuse a new client for a moment (its queue of connections full), and SDL
// then quietly takes a driver that shows nothing: a display that is there
// is asked again for a few seconds before it counts as gone. `only` keeps
// SDL to one driver (a restart, to the one it had).
bool start_video(std::string& why, const std::string& only = "");

class SdlMonitor final : public Monitor {
public:
    // Opens a hidden window; null with `error` set when that fails, and
    // `refused` when the display is there but of a kind it cannot draw on.
    static std::unique_ptr<SdlMonitor> open(const WindowOptions& options, std::string& error, bool& refused);
    ~SdlMonitor() override;

    void mode_changed(const VirtualVga& vga) override;
    void scan_out(const VirtualVga& vga) override;

    // Handles pending window events; true once a key press is waiting.
    bool key_waiting();

    // "gpu", "x11" or "surface": how frames reach the screen.
    const char* present_path() const;

private:
    SdlMonitor(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* picture);
    void handle(const SDL_Event& event);
    void redraw();
    void redraw_gpu();
    void redraw_surface();
    bool redraw_x11();  // false: not this way (any more)
    void follow_fullscreen();
    void make_fullscreen_real();
    void leave_forced_fullscreen();

    SDL_Window* window_;
    SDL_Renderer* renderer_;         // null: the surface path
    SDL_Texture* picture_;           // 320x200, nearest
    SDL_Texture* prescaled_ = nullptr;  // integer multiple, smooth on the way out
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
