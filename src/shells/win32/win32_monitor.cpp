/*
 * Shows the demo in a Win32 window, in one of three roles: ordinary window, fullscreen saver, or
 * child window in a preview. Each opener creates the window hidden and ties it to its object,
 * whose handler then gets the messages. A mode change shows or hides the window, a scan-out scales
 * the latest frame into an off-screen bitmap and copies that to the window, and the key test
 * empties the message queue. Keys, closing and a lost preview parent all set one flag, which the
 * key test returns.
 */
#include "shells/win32/win32_monitor.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "host/window_size.hpp"
#include "host/dac_colours.hpp"

namespace ringzoom {

namespace {

constexpr wchar_t CLASS_NAME[] = L"ringzoom";
constexpr int SAVER_MOUSE_SLACK = 4;  // pixels the mouse may move before a saver ends

// Keys that never reach a PC's keyboard buffer on their own.
bool is_modifier_or_lock(WPARAM key) {
    // Shift alone must not end the demo; with Shift+A it is the A that does.
    switch (key) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
    case VK_MENU: case VK_LMENU: case VK_RMENU:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

// Per-monitor DPI awareness (Windows 10 1703 on), asked for by name so the
// program still starts where the call is missing.
void become_dpi_aware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    // The handle is only looked up, not counted as a new reference, so there is nothing to free.
    if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
        auto set = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        if (set && set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
    }
    // Reached when the newer call is missing or refuses. It makes the process aware of the
    // system's DPI only, not of each monitor's.
    SetProcessDPIAware();
}

// The primary monitor without its taskbar. The primary monitor always contains the point (0, 0),
// and the 1280 x 960 set first stands if Windows gives no answer.
RECT work_area() {
    RECT area{0, 0, 1280, 960};
    const POINT origin{0, 0};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info)) area = info.rcWork;
    return area;
}

}  // namespace

// Each opener calls this before it measures a screen or creates a window, because DPI awareness
// changes the sizes Windows reports and has to be settled by then. A class that is already
// registered counts as success.
bool Win32Monitor::register_class() {
    become_dpi_aware();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &Win32Monitor::procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = CLASS_NAME;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Covers the whole primary monitor, taskbar included, with a borderless topmost window. The window
// is created without WS_VISIBLE, so nothing shows until the first change to mode 13h.
std::unique_ptr<Win32Monitor> Win32Monitor::open_saver(std::string& error) {
    register_class();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const POINT origin{0, 0};
    if (!GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info))
        info.rcMonitor = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT& m = info.rcMonitor;
    auto self = std::unique_ptr<Win32Monitor>(new Win32Monitor());
    self->role_ = Role::saver;
    self->fullscreen_ = true;  // the pointer hidden over it
    self->window_ = CreateWindowExW(WS_EX_TOPMOST, CLASS_NAME, L"ringzoom", WS_POPUP, m.left, m.top, m.right - m.left,
                                    m.bottom - m.top, nullptr, nullptr, GetModuleHandleW(nullptr), self.get());
    if (!self->window_) {
        error = "cannot open a window (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // Where the pointer rests as it starts: moves are measured from there
    // (else from the first one the window is told of).
    self->pointer_seen_ = GetCursorPos(&self->first_pointer_) != 0;
    return self;
}

// The child window fills the parent's client area. A client rectangle starts at (0, 0), so its
// right and bottom are the width and height. The parent is checked first because its handle came
// from the command line and may name no window.
std::unique_ptr<Win32Monitor> Win32Monitor::open_preview(HWND parent, std::string& error) {
    register_class();
    RECT client{};
    if (!IsWindow(parent) || !GetClientRect(parent, &client)) {
        error = "no such window to draw the preview in";
        return nullptr;
    }
    auto self = std::unique_ptr<Win32Monitor>(new Win32Monitor());
    self->role_ = Role::preview;
    self->parent_ = parent;
    self->window_ = CreateWindowExW(0, CLASS_NAME, L"ringzoom", WS_CHILD, 0, 0, client.right, client.bottom, parent,
                                    nullptr, GetModuleHandleW(nullptr), self.get());
    if (!self->window_) {
        error = "cannot open a window in the preview (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return self;
}

// Runs at each key test of a preview. The window is moved only when the sizes differ, since a
// resize brings WM_SIZE and with it a new surface and another drawing.
void Win32Monitor::follow_parent() {
    RECT client{}, now{};
    if (!GetClientRect(parent_, &client) || !GetClientRect(window_, &now)) return;
    if (client.right != now.right || client.bottom != now.bottom)
        MoveWindow(window_, 0, 0, client.right, client.bottom, TRUE);
}

std::unique_ptr<Win32Monitor> Win32Monitor::open(bool fullscreen, int scale, std::string& error) {
    register_class();
    const HINSTANCE instance = GetModuleHandleW(nullptr);

    const RECT area = work_area();
    const int area_w = area.right - area.left, area_h = area.bottom - area.top;
    const WindowSize size = first_window_size(area_w, area_h, scale);
    if (!size.note.empty()) {
        std::fprintf(stderr, "ringzoom: %s\n", size.note.c_str());
        std::fflush(stderr);
    }
    const DWORD style = WS_OVERLAPPEDWINDOW;
    // The chosen size is the picture's, so the title bar and borders are added around it. If they
    // took 16 by 39 pixels, a 640 x 480 picture would need a window of 656 x 519, and in a work
    // area 1280 wide it would start (1280 - 656) / 2 = 312 pixels in.
    RECT frame{0, 0, size.width, size.height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    auto self = std::unique_ptr<Win32Monitor>(new Win32Monitor());
    // Only noted here: the switch to fullscreen waits until mode_changed has shown the window.
    self->start_fullscreen_ = fullscreen;
    self->window_ = CreateWindowExW(0, CLASS_NAME, L"ringzoom", style, area.left + (area_w - w) / 2,
                                    area.top + (area_h - h) / 2, w, h, nullptr, nullptr, instance, self.get());
    if (!self->window_) {
        error = "cannot open a window (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return self;
}

Win32Monitor::~Win32Monitor() {
    if (surface_dc_) {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back in first, then the context is deleted, then the surface.
        SelectObject(surface_dc_, previous_bitmap_);
        DeleteDC(surface_dc_);
    }
    if (surface_) DeleteObject(surface_);
    if (window_) {
        // Destroying the window sends it more messages. With the pointer cleared, procedure gives
        // them to Windows' default handling and not to an object that is half gone.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

LRESULT CALLBACK Win32Monitor::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE arrives while CreateWindowExW is still running, and carries the object given as
    // its last argument. window_ is set here too, because the handler uses it for messages that
    // come before that call returns.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Monitor*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<Win32Monitor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // There is no object yet for a message sent ahead of WM_NCCREATE, such as an overlapped
    // window's first WM_GETMINMAXINFO.
    return self ? self->handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

// Returning from a case means the message is dealt with; a break leads on to Windows' default
// handling at the end. The saver's cases come first and return for keys, so Alt+Enter ends a saver
// and does not toggle it.
LRESULT Win32Monitor::handle(UINT message, WPARAM w, LPARAM l) {
    if (role_ == Role::saver) {
        // Anything the person at the screen does ends a saver: a key (any),
        // a click, the mouse moved more than a few pixels from where it
        // was (a move Windows makes up as the window shows is none), or the
        // window losing the screen.
        switch (message) {
        case WM_KEYDOWN: case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_XBUTTONDOWN:
            key_pressed_ = true;
            return 0;
        case WM_MOUSEMOVE: {
            // The casts to short keep the sign: on a monitor to the left of the window, x is
            // negative. The point is then turned into screen coordinates, as GetCursorPos gave the
            // first one. From a start at x = 500, a move to 504 is ignored and one to 505 ends the
            // saver.
            POINT at{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
            ClientToScreen(window_, &at);
            if (!pointer_seen_) {
                pointer_seen_ = true;
                first_pointer_ = at;
            } else if (std::abs(at.x - first_pointer_.x) > SAVER_MOUSE_SLACK ||
                       std::abs(at.y - first_pointer_.y) > SAVER_MOUSE_SLACK) {
                key_pressed_ = true;
            }
            return 0;
        }
        case WM_ACTIVATEAPP:
            // w is zero when another program is being activated.
            if (!w) key_pressed_ = true;
            break;
        default:
            break;
        }
    }
    if (role_ == Role::preview && message == WM_DESTROY) key_pressed_ = true;  // its parent went away
    switch (message) {
    case WM_CLOSE:  // closing the window ends the demo like a key
        // Returning 0 keeps the default handling from destroying the window while the demo still
        // draws in it; the destructor does that later.
        key_pressed_ = true;
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // Bit 29 is set while Alt is down, and bit 30 if the key was down already. Holding
        // Alt+Enter therefore toggles once, not at every repeat.
        const bool alt = (l & (1 << 29)) != 0, repeat = (l & (1 << 30)) != 0;
        if (w == VK_RETURN && alt) {
            if (!repeat) toggle_fullscreen();
            return 0;
        }
        // The default handling turns this into a close command, which comes back as WM_CLOSE and
        // sets the flag there.
        if (message == WM_SYSKEYDOWN && w == VK_F4 && alt) break;  // Alt+F4: closes, as everywhere
        if (!is_modifier_or_lock(w)) key_pressed_ = true;
        return 0;
    }
    case WM_SYSCHAR:
        return 0;  // no beep for Alt and a key
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing.
        if ((w & 0xFFF0) == SC_KEYMENU) return 0;  // Alt alone opens no menu
        break;
    case WM_SETCURSOR:
        if (fullscreen_ && LOWORD(l) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_ERASEBKGND:
        return 1;  // the picture and its letterbox cover it all
    case WM_SIZE:
        if (graphics_) draw();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also marks the window as painted. Without it, WM_PAINT would keep coming and
        // the loop in key_waiting would not run dry.
        const HDC dc = BeginPaint(window_, &paint);
        paint_client(dc);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_DPICHANGED: {
        // Windows suggests a rectangle that suits the new monitor's DPI. If the size changes, the
        // WM_SIZE that follows redraws the picture.
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{PICTURE_UNIT_W / 2, PICTURE_UNIT_H / 2};
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, w, l);
}

void Win32Monitor::toggle_fullscreen() {
    if (!fullscreen_) {
        // Style and placement are saved before anything changes, as they are what the way back
        // restores; the placement also remembers whether the window was maximised.
        windowed_style_ = GetWindowLongPtrW(window_, GWL_STYLE);
        windowed_.length = sizeof windowed_;
        GetWindowPlacement(window_, &windowed_);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info);
        SetWindowLongPtrW(window_, GWL_STYLE, (windowed_style_ & ~WS_OVERLAPPEDWINDOW) | WS_POPUP | WS_VISIBLE);
        const RECT& m = info.rcMonitor;
        // A new style takes effect on the frame only with SWP_FRAMECHANGED, here and on the way
        // back.
        SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        fullscreen_ = true;
    } else {
        // The bordered style goes back before the placement, so the window takes its old rectangle
        // with its frame on. The last call moves and resizes nothing; it only has the frame worked
        // out again.
        SetWindowLongPtrW(window_, GWL_STYLE, windowed_style_);
        SetWindowPlacement(window_, &windowed_);
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        fullscreen_ = false;
    }
    // Now, not at the next WM_SETCURSOR: the pointer may not move again.
    SetCursor(fullscreen_ ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
    if (graphics_) draw();
}

void Win32Monitor::mode_changed(const VirtualVga& vga) {
    graphics_ = vga.mode() == VirtualVga::MODE_13H;
    // The last frame belongs to the mode before. Until the next scan-out a paint gives black, not
    // that old picture.
    have_frame_ = false;
    if (graphics_) {
        ShowWindow(window_, SW_SHOW);
        if (role_ != Role::preview) SetForegroundWindow(window_);  // a preview is the settings' own
        if (start_fullscreen_ && !fullscreen_) toggle_fullscreen();
        InvalidateRect(window_, nullptr, FALSE);
    } else {
        ShowWindow(window_, SW_HIDE);  // the text screen: the console's
    }
}

void Win32Monitor::scan_out(const VirtualVga& vga) {
    // Frame and colours are kept in the object, so a resize or a toggle can draw again between two
    // refreshes.
    frame_ = vga.window();
    colours_ = dac_rgb888(vga.dac());
    have_frame_ = true;
    draw();
}

// Makes the off-screen bitmap match the client area, and returns at once when it already does.
// Otherwise the old one is released and the fields are cleared before the new one is made, so
// after a failure no old size is left to match and the next call tries again.
bool Win32Monitor::fit_surface(int width, int height) {
    if (surface_ && width == surface_w_ && height == surface_h_) return true;
    if (surface_dc_) {
        SelectObject(surface_dc_, previous_bitmap_);
        DeleteDC(surface_dc_);
        surface_dc_ = nullptr;
    }
    if (surface_) DeleteObject(surface_);
    surface_ = nullptr;
    pixels_ = nullptr;
    surface_w_ = surface_h_ = 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top, as the scaler writes them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;     // 0x00RRGGBB: the scaler's own pixels
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    surface_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!surface_) return false;
    surface_dc_ = CreateCompatibleDC(nullptr);
    previous_bitmap_ = SelectObject(surface_dc_, surface_);
    pixels_ = static_cast<std::uint32_t*>(bits);
    // The scaler writes only inside the picture's rectangle, so the bars around it are blackened
    // once for each surface and stay black.
    std::memset(pixels_, 0, static_cast<std::size_t>(width) * height * 4);  // the letterbox
    surface_w_ = width;
    surface_h_ = height;
    rect_ = picture_rect(width, height);
    // A very small client area may leave no room for a picture. There is no scaler then, and draw
    // copies the black surface alone.
    scaler_ = rect_.w > 0 && rect_.h > 0 ? std::make_unique<PictureScaler>(rect_.w, rect_.h) : nullptr;
    return true;
}

void Win32Monitor::draw() {
    RECT client;
    GetClientRect(window_, &client);
    // A minimised window has an empty client area; leaving here keeps the old surface for when it
    // comes back.
    if (client.right <= 0 || client.bottom <= 0 || !fit_surface(client.right, client.bottom)) return;
    if (!have_frame_) return;
    if (scaler_) {
        GdiFlush();  // GDI is done with the surface before it is written
        // The start is counted in pixels but the row step in bytes. With the picture at x = 100, y
        // = 20 in a surface 1000 wide, the first pixel is number 20 * 1000 + 100 = 20100, and each
        // row begins 4000 bytes after the last.
        scaler_->scale(frame_, colours_.data(), pixels_ + static_cast<std::ptrdiff_t>(rect_.y) * surface_w_ + rect_.x,
                       surface_w_ * 4);
    }
    const HDC dc = GetDC(window_);
    copy_to_window(dc);
    ReleaseDC(window_, dc);
}

void Win32Monitor::paint_client(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    // The surface is copied only if it fits the client area exactly. In any other case the window
    // is filled with black, which matters because WM_ERASEBKGND paints nothing.
    if (graphics_ && have_frame_ && surface_w_ == client.right && surface_h_ == client.bottom) {
        copy_to_window(dc);
    } else {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

void Win32Monitor::copy_to_window(HDC dc) {
    BitBlt(dc, 0, 0, surface_w_, surface_h_, surface_dc_, 0, 0, SRCCOPY);
}

// This is where the window's queued messages are handled, so the frame loop has to call it
// regularly or the window stops responding. For a preview, the parent is checked before its size
// is asked for.
bool Win32Monitor::key_waiting() {
    if (role_ == Role::preview) {
        if (!IsWindow(parent_)) key_pressed_ = true;
        else follow_parent();
    }
    MSG message;
    // The whole queue is emptied at each call, so input does not pile up behind the frames.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Nothing here clears the flag: after one key, each later call returns true as well.
    return key_pressed_;
}

}  // namespace ringzoom
