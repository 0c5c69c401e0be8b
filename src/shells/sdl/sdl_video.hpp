// SDL's video for the window: started on a window system that shows
// pictures, with what to say when there is none, or when the display is
// there but refuses (an X server that wants an authorisation the demo does
// not have, or has no room for another client): the server's own reason in
// one line, not asked again.
#pragma once

#include <string>

namespace ringzoom {

// How frames reach the screen: chosen (the renderer where it is a GPU's),
// or forced by RINGZOOM_PRESENT=gpu, x11 or surface.
enum class Present { chosen, gpu, x11, surface };

// RINGZOOM_PRESENT read, once: false, with one line said, for a value it
// does not know (not taken for the default).
bool read_present_setting(Present& present);

struct VideoStart {
    bool started = false;
    bool refused = false;  // a display is there, and said no: no other place to look
    std::string why;       // the line to say when not started
};

// Starts SDL's video. Under load an X server can refuse a new client for a
// moment (its queue of connections full), and SDL then quietly takes a
// driver that shows nothing: a display that is there is asked again for a
// few seconds before it counts as gone; one that answered with a refusal,
// or that has no socket, is not. `only` keeps SDL to one driver (a
// restart, to the one it had).
VideoStart start_video(const std::string& only = "");

}  // namespace ringzoom
