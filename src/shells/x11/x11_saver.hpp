// ringzoom as an X11 screen saver: --root draws into the window that the
// saver names in XSCREENSAVER_WINDOW (xscreensaver, and the xfce and mate
// savers that run its programs), else into the root window; --window-id
// into any window given. The saver owns the keyboard and the mouse, so
// this reads no keys and prints no credits: SIGTERM (how a saver stops its
// program), SIGINT or SIGHUP end the demo quietly with status 0, and so
// does the window going away or the display closing.
//
// The picture follows the window's size at every frame: 4:3, letterboxed
// in black, drawn by the window's scaler through MIT-SHM, each distinct
// row sent once (X11Rows). With `scale` it is at most scale x 320x240,
// centred.
#pragma once

namespace ringzoom {

struct SaverTarget {
    bool root = false;         // the saver's window, else the root window
    unsigned long window = 0;  // --window-id, when not root
    int scale = 0;             // 0: as large as the window allows
};

// Runs the whole demo in the target window; returns the exit status.
int run_demo_as_saver(const SaverTarget& target);

}  // namespace ringzoom
