#include "shells/sdl/sdl_monitor.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/window_size.hpp"
#include "host/dac_colours.hpp"

#ifdef RINGZOOM_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "shells/x11/x11_display.hpp"
#include "shells/x11/x11_rows.hpp"
#else
namespace ringzoom {
class X11Rows {};  // no X11: never made
}  // namespace ringzoom
#endif

namespace ringzoom {

namespace {

// Keys that never reach a PC's keyboard buffer on their own.
bool is_modifier_or_lock(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:  case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:   case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:   case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:   case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::unique_ptr<SdlMonitor> SdlMonitor::open(const CommandLine& line, Present present, std::string& error,
                                             bool& refused) {
    refused = false;
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
    const WindowSize size = first_window_size(bounds.w, bounds.h, line.scale);
    if (!size.note.empty()) std::fprintf(stderr, "ringzoom: %s\n", size.note.c_str());
    SdlWindow window = create_window(size.width, size.height, error);
    if (!window) return nullptr;
    Presenter p = choose_presenter(std::move(window), size.width, size.height, present, error, refused);
    if (!p.ok) return nullptr;
    return std::unique_ptr<SdlMonitor>(new SdlMonitor(std::move(p.window), std::move(p.renderer),
                                                      std::move(p.picture), std::move(p.rows), line.fullscreen));
}

SdlMonitor::SdlMonitor(SdlWindow window, SdlRenderer renderer, SdlTexture picture, std::unique_ptr<X11Rows> rows,
                       bool fullscreen)
    : window_(std::move(window)), renderer_(std::move(renderer)), picture_(std::move(picture)),
      start_fullscreen_(fullscreen), x11_rows_(std::move(rows)) {
#ifdef RINGZOOM_WITH_X11
    Display* display = nullptr;
    Window x11_window = 0;
    if (x11_window_of(window_.get(), display, x11_window)) watch_own_window(display, x11_window);
#endif
}

SdlMonitor::~SdlMonitor() {
#ifdef RINGZOOM_WITH_X11
    // A window another client destroyed: the refusals of the requests that
    // let go of it come now, to the handler that expects them, not after
    // SDL has put Xlib's own back (which would end the process on them).
    Display* display = nullptr;
    Window x11_window = 0;
    const bool x11 = own_window_gone() && x11_window_of(window_.get(), display, x11_window);
    x11_rows_.reset();
    prescaled_.reset();
    picture_.reset();
    renderer_.reset();
    window_.reset();
    if (x11) XSync(display, False);
#endif
}

void SdlMonitor::mode_changed(const VirtualVga& vga) {
    showing_picture_ = false;  // a mode set blanks the screen
    if (vga.mode() == VirtualVga::MODE_13H) {
        SDL_ShowWindow(window_.get());
        SDL_RaiseWindow(window_.get());
        // Fullscreen once shown: a hidden window's fullscreen is not
        // carried over by every window system (X11 without a manager).
        if (start_fullscreen_) SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
        start_fullscreen_ = false;
        follow_fullscreen();
        surface_fresh_ = false;
        redraw();
    } else {
        SDL_HideWindow(window_.get());  // back to the text screen
    }
}

void SdlMonitor::scan_out(const VirtualVga& vga) {
    const auto colours = dac_rgb888(vga.dac());
    if (!renderer_) {
        frame_ = vga.window();
        colours_ = colours;
        showing_picture_ = true;
        redraw();
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_.get(), nullptr, &pixels, &pitch) != 0) return;
    const Frame& memory = vga.window();
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        const std::uint8_t* indices = &memory[y * SCREEN_WIDTH];
        for (int x = 0; x < SCREEN_WIDTH; ++x) row[x] = colours[indices[x]];
    }
    SDL_UnlockTexture(picture_.get());
    showing_picture_ = true;
    redraw();
}

void SdlMonitor::redraw() {
    if (fullscreen_checks_ > 0) {
        --fullscreen_checks_;
        make_fullscreen_real();
    }
    if (renderer_.get()) {
        redraw_gpu();
    } else if (!redraw_x11()) {
        redraw_surface();
    }
}

const char* SdlMonitor::present_path() const {
    if (renderer_.get()) return "gpu";
    return x11_rows_ ? "x11" : "surface";
}

bool SdlMonitor::redraw_x11() {
#ifdef RINGZOOM_WITH_X11
    if (!x11_rows_) return false;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_.get(), &w, &h);
    if (w <= 0 || h <= 0) return true;
    if (w != surface_w_ || h != surface_h_) {
        surface_w_ = w;
        surface_h_ = h;
        surface_fresh_ = false;
    }
    if (!showing_picture_) {
        x11_rows_->clear(w, h);
        surface_fresh_ = false;
        return true;
    }
    if (x11_rows_->draw(frame_, colours_.data(), w, h, !surface_fresh_)) {
        surface_fresh_ = true;
        return true;
    }
    // The server took no image of this size: the window's surface from now on.
    x11_rows_.reset();
    surface_w_ = surface_h_ = 0;
    surface_fresh_ = false;
#endif
    return false;
}

void SdlMonitor::follow_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    fullscreen_checks_ = full ? 30 : 0;  // frames in which to see that it took
}

void SdlMonitor::make_fullscreen_real() {
    // SDL asks the window manager for fullscreen; with none (a bare X
    // server, a kiosk) nobody answers, and the window keeps its size while
    // SDL draws for the whole display. Then the window is put there itself.
#ifdef RINGZOOM_WITH_X11
    Display* display = nullptr;
    Window window = 0;
    if (!x11_window_of(window_.get(), display, window)) return;
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &bounds) != 0) return;
    XWindowAttributes now{};
    if (!XGetWindowAttributes(display, window, &now)) return;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, now.root, 0, 0, &x, &y, &child);
    if (x == bounds.x && y == bounds.y && now.width == bounds.w && now.height == bounds.h) {
        fullscreen_checks_ = 0;  // it is
        return;
    }
    if (!forced_fullscreen_) windowed_ = SDL_Rect{x, y, now.width, now.height};  // to go back to
    forced_fullscreen_ = true;
    XMoveResizeWindow(display, window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, window);
    XFlush(display);
#endif
}

void SdlMonitor::leave_forced_fullscreen() {
#ifdef RINGZOOM_WITH_X11
    if (!forced_fullscreen_) return;
    forced_fullscreen_ = false;
    Display* display = nullptr;
    Window window = 0;
    if (!x11_window_of(window_.get(), display, window)) return;
    XMoveResizeWindow(display, window, windowed_.x, windowed_.y, static_cast<unsigned>(windowed_.w),
                      static_cast<unsigned>(windowed_.h));
    XFlush(display);
#endif
}

void SdlMonitor::redraw_surface() {
    // The drawable's size now, whether or not an event has told of it.
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_.get(), &w, &h);
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface || w <= 0 || h <= 0) return;
    if (surface->w != w || surface->h != h) {
        // An old surface: a size change that SDL has not taken in yet. Its
        // events make it drop the surface; then a new one is had.
        SDL_PumpEvents();
        surface = SDL_GetWindowSurface(window_.get());
        if (!surface) return;
    }
    if (surface->w != surface_w_ || surface->h != surface_h_) {
        surface_w_ = surface->w;
        surface_h_ = surface->h;
        surface_fresh_ = false;
    }
    const PictureRect r = picture_rect(surface->w, surface->h);
    const bool xrgb = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                      surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (!surface_fresh_ || !showing_picture_) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    if (showing_picture_ && r.w > 0 && r.h > 0) {
        if (!scaler_ || scaler_->width() != r.w || scaler_->height() != r.h)
            scaler_ = std::make_unique<PictureScaler>(r.w, r.h);
        if (xrgb) {
            auto* origin = static_cast<std::uint8_t*>(surface->pixels) + r.y * surface->pitch + r.x * 4;
            scaler_->scale(frame_, colours_.data(), reinterpret_cast<std::uint32_t*>(origin), surface->pitch);
        } else {
            // Another pixel format: scaled in XRGB, converted by SDL.
            SDL_Surface* tmp = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_RGB888);
            if (tmp) {
                scaler_->scale(frame_, colours_.data(), static_cast<std::uint32_t*>(tmp->pixels), tmp->pitch);
                SDL_Rect dst{r.x, r.y, r.w, r.h};
                if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
                SDL_BlitSurface(tmp, nullptr, surface, &dst);
                if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
                SDL_FreeSurface(tmp);
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (surface_fresh_ && showing_picture_) {
        const SDL_Rect rect{r.x, r.y, r.w, r.h};
        SDL_UpdateWindowSurfaceRects(window_.get(), &rect, 1);  // only the picture changes
    } else {
        SDL_UpdateWindowSurface(window_.get());
        surface_fresh_ = showing_picture_;
    }
}

void SdlMonitor::redraw_gpu() {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &out_w, &out_h);
    if (out_w != gpu_output_w_ || out_h != gpu_output_h_) {
        // A new drawable size, reported or not: draw over all of it.
        gpu_output_w_ = out_w;
        gpu_output_h_ = out_h;
        SDL_RenderSetViewport(renderer_.get(), nullptr);
    }
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    if (showing_picture_ && out_w > 0 && out_h > 0) {
        const PictureRect box = picture_rect(out_w, out_h);  // the same box as the surface path's
        const SDL_Rect dst{box.x, box.y, box.w, box.h};
        // Whole-number prescale to at least the shown size, nearest-neighbour.
        const int want_w = SCREEN_WIDTH * prescale_factor(SCREEN_WIDTH, dst.w);
        const int want_h = SCREEN_HEIGHT * prescale_factor(SCREEN_HEIGHT, dst.h);
        if (SDL_RenderTargetSupported(renderer_.get()) && (want_w != prescaled_w_ || want_h != prescaled_h_ || !prescaled_)) {
            prescaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                               want_w, want_h));
            if (prescaled_.get()) SDL_SetTextureScaleMode(prescaled_.get(), SDL_ScaleModeLinear);
            prescaled_w_ = want_w;
            prescaled_h_ = want_h;
        }
        if (prescaled_ && SDL_SetRenderTarget(renderer_.get(), prescaled_.get()) == 0) {
            SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, nullptr);
            SDL_SetRenderTarget(renderer_.get(), nullptr);
            SDL_RenderCopy(renderer_.get(), prescaled_.get(), nullptr, &dst);
        } else {
            SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, &dst);  // nearest only
        }
    }
    SDL_RenderPresent(renderer_.get());
}

void SdlMonitor::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        key_pressed_ = true;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
        if (enter && (key.mod & KMOD_ALT)) {
            if (!event.key.repeat) {
                const bool full = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                if (full) leave_forced_fullscreen();
                follow_fullscreen();
                surface_fresh_ = false;
            }
        } else if (!is_modifier_or_lock(key.scancode)) {
            key_pressed_ = true;
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            surface_fresh_ = false;
            redraw();
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        prescaled_w_ = prescaled_h_ = 0;  // rebuilt at the next redraw
        break;
    default:
        break;
    }
}

bool SdlMonitor::key_waiting() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
#ifdef RINGZOOM_WITH_X11
    // Another client destroyed the window: the end, as when it is closed.
    if (own_window_gone()) key_pressed_ = true;
#endif
    return key_pressed_;
}

}  // namespace ringzoom
