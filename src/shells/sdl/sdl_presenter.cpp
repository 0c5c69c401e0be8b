#include "shells/sdl/sdl_presenter.hpp"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "host/picture_box.hpp"

#ifdef RINGZOOM_WITH_X11
#include "shells/x11/x11_rows.hpp"
#endif

namespace ringzoom {

#ifdef RINGZOOM_WITH_X11
// The X11 display and window behind an SDL window; false under another
// window system.
bool x11_window_of(SDL_Window* window, Display*& display, Window& x11_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    x11_window = info.info.x11.window;
    return true;
}
#endif

namespace {

// Why the window's display cannot show the picture at all, where that is
// its kind of pixels (an 8-bit PseudoColor display, whose windows SDL may
// give an 8-bit DirectColor visual): "" otherwise.
std::string unsupported_display(SDL_Window* window) {
#ifdef RINGZOOM_WITH_X11
    Display* display = nullptr;
    Window x11_window = 0;
    XWindowAttributes attributes{};
    if (!x11_window_of(window, display, x11_window) || !XGetWindowAttributes(display, x11_window, &attributes) ||
        !attributes.visual)
        return "";
    const bool colour = attributes.visual->c_class == TrueColor || attributes.visual->c_class == DirectColor;
    if (colour && attributes.depth >= 15) return "";
    const Visual* screen = DefaultVisualOfScreen(attributes.screen);
    const int depth = DefaultDepthOfScreen(attributes.screen);
    static const char* const KINDS[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor", "DirectColor"};
    const int kind = screen ? screen->c_class : attributes.visual->c_class;
    return std::to_string(depth) + "-bit " + (kind >= 0 && kind <= 5 ? KINDS[kind] : "X11") + " display not supported";
#else
    (void)window;
    return "";
#endif
}

// A renderer that draws with the CPU: SDL's own, or OpenGL whose driver is
// one of Mesa's software rasterisers.
bool draws_in_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(0x1F01) : nullptr;  // GL_RENDERER
    const std::string gl = name ? reinterpret_cast<const char*>(name) : "";
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}

#if defined(__SANITIZE_ADDRESS__)
// For the leak checker only: Mesa's driver (and its EGL, under Wayland) keeps
// a few bytes for the life of the process, which the checker reports as a
// leak, and once the library is unloaded (as the renderer that was tried
// goes) it cannot name it to match the suppression by. So they stay loaded.
void keep_gl_drivers_loaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name &&
                (std::strstr(info->dlpi_name, "_dri.so") || std::strstr(info->dlpi_name, "libEGL_mesa.so")))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void keep_gl_drivers_loaded() {}
#endif

}  // namespace

SdlWindow create_window(int w, int h, std::string& error) {
    SdlWindow window(SDL_CreateWindow("ringzoom", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) error = std::string("cannot open a window: ") + SDL_GetError();
    else SDL_SetWindowMinimumSize(window.get(), std::min(PICTURE_UNIT_W / 2, w), std::min(PICTURE_UNIT_H / 2, h));
    return window;
}

// The renderer where it is a GPU's; where it draws with the CPU, or where
// RINGZOOM_PRESENT says so, the demo's own drawing (far cheaper), as X11
// rows where the display has MIT-SHM, else the window's surface; where
// neither can draw, the renderer after all.
Presenter choose_presenter(SdlWindow window, int w, int h, Present present, std::string& error, bool& refused) {
    Presenter p;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Forced to a way of its own, the demo draws the picture itself: no
    // renderer is tried.
    const bool own_drawing = present == Present::surface || present == Present::x11;
    if (!own_drawing) p.renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
    if (p.renderer) keep_gl_drivers_loaded();
    if (p.renderer && present != Present::gpu && draws_in_software(p.renderer.get())) {
        // A software rasteriser keeps its worker threads (one a core) for as
        // long as the display connection lasts: the connection the renderer
        // was tried on goes, and the window is made again on a new one, of
        // the same driver.
        const std::string driver = SDL_GetCurrentVideoDriver();
        p.renderer.reset();
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const VideoStart again = start_video(driver);
        if (!again.started) {
            // The display was there a moment ago: no other place to show it.
            error = "cannot open a window again: " + again.why;
            refused = true;
            return p;
        }
        window = create_window(w, h, error);
        if (!window) return p;
    }
    if (!p.renderer) {
        // SDL would back the window's surface with a GL texture of its own;
        // the point is to send pixels with XShm, nothing else. But SDL's
        // Wayland driver has no window surface of its own: there its surface
        // is a texture, drawn 1:1, the picture still the demo's own drawing
        // (far cheaper than the renderer's two scaling passes on a software
        // rasteriser, and the same pixels as everywhere else). SDL settles
        // this once, at the first surface asked for.
        const bool wayland = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, wayland ? "1" : "0");
#ifdef RINGZOOM_WITH_X11
        Display* display = nullptr;
        Window x11_window = 0;
        if (present != Present::surface && x11_window_of(window.get(), display, x11_window))
            p.rows = X11Rows::open(display, x11_window);
#endif
        if (p.rows || SDL_GetWindowSurface(window.get())) {
            p.window = std::move(window);
            p.ok = true;
            return p;
        }
        // Neither way of its own can draw here (no MIT-SHM, and pixels SDL's
        // surface does not know, such as 30 bits): the renderer, software or
        // not, if one works.
        const std::string surface_error = SDL_GetError();
        p.renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
        if (!p.renderer) {
            error = unsupported_display(window.get());
            refused = !error.empty();
            if (!refused) error = "cannot draw in the window: " + surface_error;
            return p;
        }
        keep_gl_drivers_loaded();
    }
    p.picture.reset(SDL_CreateTexture(p.renderer.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      SCREEN_WIDTH, SCREEN_HEIGHT));
    if (!p.picture) {
        error = std::string("cannot create a texture: ") + SDL_GetError();
        return p;
    }
    SDL_SetTextureScaleMode(p.picture.get(), SDL_ScaleModeNearest);
    p.window = std::move(window);
    p.ok = true;
    return p;
}

}  // namespace ringzoom
