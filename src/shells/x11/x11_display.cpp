/*
 * Opens an X display while capturing what the libraries print, so a failure becomes one line of
 * explanation. For a program's own window it installs Xlib's process-wide error handlers, which
 * share the globals below because Xlib passes them no user data. watch_own_window fills these
 * globals, and own_window_gone reads the flag that the error handler sets.
 */
#include "shells/x11/x11_display.hpp"

#include <unistd.h>

#include <atomic>
#include <string>

#include "shells/posix/said_while.hpp"

namespace ringzoom {

namespace {

std::atomic<bool> g_window_gone{false};
Window g_watched = 0;
XErrorHandler g_errors_before = nullptr;
std::string g_display_name;

int on_x_error(Display* display, XErrorEvent* event) {
    // Window requests report a lost window as BadWindow, drawing requests as BadDrawable.
    const bool about_it = event->resourceid == g_watched &&
                          (event->error_code == BadWindow || event->error_code == BadDrawable);
    if (about_it) {
        g_window_gone = true;
        return 0;
    }
    return g_errors_before ? g_errors_before(display, event) : 0;
}

int on_x_io_error(Display*) {
    const std::string line = "ringzoom: the connection to the X display " + g_display_name +
                             " broke (its server ended, or the connection was closed)\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    // Xlib would exit anyway if this returned; _exit also skips atexit handlers and static
    // destructors.
    _exit(1);
}

}  // namespace

std::string x_refusal(const std::string& printed) {
    const std::string reason = one_line(printed);
    if (!reason.empty()) return "the server refused the connection (" + reason + ")";
    return "nothing answers there (start it, or set DISPLAY to one that runs)";
}

Display* open_x_display(const std::string& name, std::string& why) {
    Display* display = nullptr;
    const std::string printed = said_while([&] { display = XOpenDisplay(name.c_str()); });
    if (!display) why = x_refusal(printed);
    return display;
}

bool no_local_x_server(const std::string& display) {
    if (display.size() < 2 || display[0] != ':') return false;
    // ":12.0" gives "12"; without a dot, npos - 1 as the count takes the rest.
    const std::string number = display.substr(1, display.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    return access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0;
}

void watch_own_window(Display* display, Window window) {
    const char* name = DisplayString(display);
    g_display_name = name ? name : "";
    g_watched = window;
    g_window_gone = false;
    const XErrorHandler before = XSetErrorHandler(on_x_error);
    // On a second call the previous handler is on_x_error itself; saving it would make it call
    // itself endlessly.
    if (before != on_x_error) g_errors_before = before;
    XSetIOErrorHandler(on_x_io_error);
}

bool own_window_gone() { return g_window_gone; }

}  // namespace ringzoom
