// The window on Windows: a Win32 monitor attached to the virtual VGA, and
// the keyboard the demo tests. This and main.cpp are the only files of the
// program that include windows.h.
//
// The picture is the Linux window's: the 320x200 frame at 4:3, letterboxed
// in black, by the one picture scaler (a whole-number nearest-neighbour
// prescale, then one smooth scale), drawn into a DIB section the size of
// the client area and copied to the window once a refresh. The process is
// per-monitor DPI aware, so the sizes are the monitor's own pixels.
//
// Keys: Alt+Enter toggles a borderless fullscreen on the window's monitor,
// the pointer hidden over it. Any other key a PC would put into its
// keyboard buffer counts as a key press (Alt+F4, closing the window, too);
// modifiers and lock keys alone do not.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "host/picture_scaler.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom {

class Win32Monitor final : public Monitor {
public:
    // Opens the window (shown when mode 13h is set); null with `error` set
    // when that fails. `scale` 0: the largest multiple of 320x240 that fits
    // 80 % of the work area; larger than the work area: the largest that fits.
    static std::unique_ptr<Win32Monitor> open(bool fullscreen, int scale, std::string& error);
    // As a screen saver (ringzoom.scr): over the whole primary monitor, on
    // top, the pointer hidden; any key, a click, or the mouse moved more
    // than a few pixels ends it (a key waiting).
    static std::unique_ptr<Win32Monitor> open_saver(std::string& error);
    // The screen-saver settings' preview: a child of `parent`, its client
    // area's size whatever it becomes; the parent going away ends it.
    static std::unique_ptr<Win32Monitor> open_preview(HWND parent, std::string& error);
    ~Win32Monitor() override;
    Win32Monitor(const Win32Monitor&) = delete;
    Win32Monitor& operator=(const Win32Monitor&) = delete;

    void mode_changed(const VirtualVga& vga) override;
    void scan_out(const VirtualVga& vga) override;

    // Handles the messages waiting; true once a key press is waiting.
    bool key_waiting();

private:
    enum class Role { window, saver, preview };
    Win32Monitor() = default;
    static bool register_class();
    void follow_parent();  // the preview: the parent's client size
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void toggle_fullscreen();
    void paint_client(HDC dc);  // the picture, or black before the first frame
    void draw();  // the picture of the frame held, into the DIB, then the window
    void copy_to_window(HDC dc);
    bool fit_surface(int width, int height);

    HWND window_ = nullptr;
    bool key_pressed_ = false;
    Role role_ = Role::window;
    HWND parent_ = nullptr;                // the preview's
    bool pointer_seen_ = false;            // the saver: where the pointer was first, on the screen
    POINT first_pointer_{};
    bool fullscreen_ = false, start_fullscreen_ = false;
    WINDOWPLACEMENT windowed_{};
    LONG_PTR windowed_style_ = 0;
    bool graphics_ = false, have_frame_ = false;
    Frame frame_{};
    std::array<std::uint32_t, PALETTE_ENTRIES> colours_{};
    // The DIB section the picture is drawn into: the client area's size.
    HDC surface_dc_ = nullptr;
    HBITMAP surface_ = nullptr;
    HGDIOBJ previous_bitmap_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    int surface_w_ = 0, surface_h_ = 0;
    std::unique_ptr<PictureScaler> scaler_;
    PictureRect rect_{};
};

}  // namespace ringzoom
