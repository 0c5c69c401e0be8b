"""Xlib through ctypes, for what the tests do to an X server as another
client would: hold its connections, destroy a window that is not theirs."""
import ctypes
import ctypes.util

_xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


def open_display(name):
    """A connection to `name`, or None where the server refuses it."""
    return _xlib.XOpenDisplay(name.encode()) or None


def close_display(display):
    _xlib.XCloseDisplay(display)


def destroy_window(name, window):
    """Destroys `window` (an id) from a connection of its own."""
    display = open_display(name)
    _xlib.XDestroyWindow(display, int(window, 0) if isinstance(window, str) else window)
    _xlib.XSync(display, 0)
    close_display(display)
