// How the window's frames reach the screen, chosen once its window is
// open: SDL's renderer where it is a GPU's; where the renderer draws with
// the CPU (SDL's own, or OpenGL on one of Mesa's software rasterisers, as
// in most virtual machines and remote desktops), or where RINGZOOM_PRESENT
// says so, the demo's own drawing, far cheaper: X11 rows through MIT-SHM
// where the display has it (x11_rows.hpp), else the window's surface; and
// where neither can draw, the renderer after all.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "shells/sdl/sdl_video.hpp"

#ifdef RINGZOOM_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace ringzoom {

class X11Rows;

// SDL's objects, each let go of by its own call.
struct SdlRelease {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using SdlWindow = std::unique_ptr<SDL_Window, SdlRelease>;
using SdlRenderer = std::unique_ptr<SDL_Renderer, SdlRelease>;
using SdlTexture = std::unique_ptr<SDL_Texture, SdlRelease>;

// How a window's frames reach the screen: a renderer and its texture, or
// neither (the picture drawn by the demo itself: the X11 rows, else the
// window's surface).
struct Presenter {
    SdlWindow window;  // the one it presents in (made again where the renderer was let go of)
    SdlRenderer renderer;
    SdlTexture picture;
    std::unique_ptr<X11Rows> rows;
    bool ok = false;
};

// The way for `window` (w x h): made again on a new connection where the
// renderer tried draws in software (its threads go with the old one);
// `ok` false, with `error` (and `refused`, for a display of a kind it
// cannot draw on) where there is none.
Presenter choose_presenter(SdlWindow window, int w, int h, Present present, std::string& error, bool& refused);

// A hidden, resizable window of w x h; null, with `error`, where it cannot be had.
SdlWindow create_window(int w, int h, std::string& error);

#ifdef RINGZOOM_WITH_X11
// The X11 display and window behind an SDL window; false under another
// window system.
bool x11_window_of(SDL_Window* window, Display*& display, Window& x11_window);
#endif

}  // namespace ringzoom
