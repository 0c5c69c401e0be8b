/*
 * Shows the virtual VGA's 320x200 frame in an SDL window and tells the demo when a key was
 * pressed. A mode change shows or hides the window; each scan-out turns palette indices into
 * colours in a streaming texture and redraws. The redraw enlarges that texture by whole numbers
 * into a second one, then scales it smoothly into a centred 4:3 rectangle. Window events are
 * handled only while the caller polls for a key, so resizing and fullscreen depend on that
 * polling. SDL's video must be running before the window is opened and until the monitor is
 * destroyed.
 */
#include "shells/window/sdl_monitor.hpp"

#include <algorithm>
#include <cstring>

#include "vga/dac_colours.hpp"

namespace ringzoom {

namespace {

constexpr int ASPECT_W = 4, ASPECT_H = 3;  // 320x200 shown at 4:3
constexpr int BASE_W = 320, BASE_H = 240;  // one unit of the 4:3 picture

// Keys that never reach a PC's keyboard buffer on their own.
bool is_modifier_or_lock(SDL_Scancode key) {
    // Scancodes name the physical key, so the keyboard layout makes no difference.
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

// The largest whole multiple of 320x240 that fits in 80 % of the desktop.
void default_window_size(int& w, int& h) {
    // The result of the call is not checked; these starting values serve if it leaves them alone,
    // giving 3 units, or 960x720.
    SDL_Rect bounds{0, 0, 1280, 960};
    SDL_GetDisplayUsableBounds(0, &bounds);
    // The tighter direction decides: 1920x1040 allows 4 units across but 3 down, so the window is
    // 960x720. A tiny desktop still gets one unit.
    const int n = std::max(1, std::min(bounds.w * 4 / 5 / BASE_W, bounds.h * 4 / 5 / BASE_H));
    w = BASE_W * n;
    h = BASE_H * n;
}

}  // namespace

// On each failure the SDL error text is copied before the cleanup calls, which could replace it,
// and what was already made is destroyed in reverse order. The window stays hidden until mode 13h
// is set.
std::unique_ptr<SdlMonitor> SdlMonitor::open(std::string& error) {
    int w = 0, h = 0;
    default_window_size(w, h);
    SDL_Window* window = SDL_CreateWindow(
        "ringzoom", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, BASE_W / 2, BASE_H / 2);
    // The hint is read when the renderer is created, so it has to come first. With "0" presenting
    // does not wait for the display's refresh.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Streaming, because the processor rewrites it at every scan-out. This format takes 32 bits a
    // pixel, matching the uint32 writes there.
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!picture) {
        error = std::string("cannot create a texture: ") + SDL_GetError();
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        return nullptr;
    }
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    return std::unique_ptr<SdlMonitor>(new SdlMonitor(window, renderer, picture));
}

// Takes over all three handles; the destructor releases them.
SdlMonitor::SdlMonitor(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* picture)
    : window_(window), renderer_(renderer), picture_(picture) {}

// Textures go before the renderer that made them, and the renderer before its window.
SdlMonitor::~SdlMonitor() {
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    SDL_DestroyTexture(picture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

void SdlMonitor::mode_changed(const VirtualVga& vga) {
    showing_picture_ = false;  // a mode set blanks the screen
    if (vga.mode() == VirtualVga::MODE_13H) {
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        // With no picture to show yet, this paints black, so an old frame does not appear before
        // the first scan-out.
        redraw();
    } else {
        SDL_HideWindow(window_);  // back to the text screen
    }
}

void SdlMonitor::scan_out(const VirtualVga& vga) {
    // The palette is converted once per scan-out, so a palette change shows even when the frame's
    // bytes stay the same.
    const auto colours = dac_rgb888(vga.dac());
    void* pixels = nullptr;
    int pitch = 0;
    // If the lock fails the frame is dropped and the previous one stays on screen.
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return;
    const Frame& memory = vga.window();
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        // The pitch is in bytes and may be larger than the row's pixels need, so the row address
        // is worked out in bytes before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        const std::uint8_t* indices = &memory[y * SCREEN_WIDTH];
        for (int x = 0; x < SCREEN_WIDTH; ++x) row[x] = colours[indices[x]];
    }
    SDL_UnlockTexture(picture_);
    showing_picture_ = true;
    redraw();
}

// Tries the full width first, then falls back to the full height. For 1920x1080 the width would
// need 1440 lines, so the result is 1440x1080 at x = 240.
SDL_Rect SdlMonitor::letterbox(int output_w, int output_h) const {
    SDL_Rect r{0, 0, output_w, output_w * ASPECT_H / ASPECT_W};
    if (r.h > output_h) {
        r.h = output_h;
        r.w = output_h * ASPECT_W / ASPECT_H;
    }
    r.x = (output_w - r.w) / 2;
    r.y = (output_h - r.h) / 2;
    return r;
}

// Needs no new frame: the streaming texture keeps the last one, so resize and expose events can
// call this too.
void SdlMonitor::redraw() {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (showing_picture_ && out_w > 0 && out_h > 0) {
        const SDL_Rect dst = letterbox(out_w, out_h);
        // Whole-number prescale to at least the shown size, nearest-neighbour.
        const int want_w = SCREEN_WIDTH * ((dst.w + SCREEN_WIDTH - 1) / SCREEN_WIDTH);
        // Rounded up, so the smooth step only ever shrinks. A 1440x1080 picture is prescaled to
        // 1600x1200, 5 times across and 6 times down.
        const int want_h = SCREEN_HEIGHT * ((dst.h + SCREEN_HEIGHT - 1) / SCREEN_HEIGHT);
        // The target is remade only when the wanted size changes; after a failed creation the null
        // pointer makes the next redraw try again.
        if (SDL_RenderTargetSupported(renderer_) && (want_w != prescaled_w_ || want_h != prescaled_h_ || !prescaled_)) {
            if (prescaled_) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                           want_w, want_h);
            if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
            prescaled_w_ = want_w;
            prescaled_h_ = want_h;
        }
        if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
            SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
            // The target must be the window again before the second copy, or the picture would not
            // reach the screen.
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &dst);
        } else {
            SDL_RenderCopy(renderer_, picture_, nullptr, &dst);  // nearest only
        }
    }
    SDL_RenderPresent(renderer_);
}

void SdlMonitor::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Closing the window counts as a key press, so the demo ends the same way.
        key_pressed_ = true;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
        if (enter && (key.mod & KMOD_ALT)) {
            // Auto-repeat is ignored so that holding Alt+Enter does not flip back and forth; it
            // still does not count as a key press.
            if (!event.key.repeat) {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
        } else if (!is_modifier_or_lock(key.scancode)) {
            key_pressed_ = true;
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            redraw();
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // Zeroed sizes no longer match the wanted ones, which makes redraw replace the texture.
        prescaled_w_ = prescaled_h_ = 0;  // rebuilt at the next redraw
        break;
    default:
        break;
    }
}

bool SdlMonitor::key_waiting() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    // Once set, the flag is not cleared here, so later calls keep returning true.
    return key_pressed_;
}

}  // namespace ringzoom
