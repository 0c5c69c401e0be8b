// Reaching an X display, and what to say when it cannot be reached; and
// what a program with a window of its own does when another client destroys
// that window, or the connection breaks.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace ringzoom {

// What to say (after "cannot open the X display NAME: ") for a display that
// could not be opened, from what the libraries printed meanwhile (the
// server's reason, where it refused).
std::string x_refusal(const std::string& printed);

// XOpenDisplay(name), quietly: null, with `why` the line to say, where it fails.
Display* open_x_display(const std::string& name, std::string& why);

// A local display (":N" or ":N.S") whose server socket is not there: nobody
// will answer, however long it is asked.
bool no_local_x_server(const std::string& display);

// For a program with a window of its own on `display`: X errors about that
// window (another client destroyed it) no longer end the process, they
// mark it gone; others go to the handler before. The connection breaking
// (the server killed) is one line of ours on standard error and status 1.
void watch_own_window(Display* display, Window window);
bool own_window_gone();

}  // namespace ringzoom
