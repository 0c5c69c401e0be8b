// The window's size when it opens, the same rule on every desktop: a whole
// multiple of 320x240 (the 4:3 picture), the largest that fits in 80 % of
// the desktop; --scale N asks for N x 320x240, lowered to the largest that
// fits the desktop, and said. A desktop smaller than 320x240 gets the 4:3
// box that fits it (in 80 % of it when no scale was asked for).
#pragma once

#include <string>

#include "host/picture_box.hpp"

namespace ringzoom {

struct WindowSize {
    int width = 0, height = 0;
    std::string note;  // "" or a line to say: the scale asked for did not fit
};

// `desktop_w` x `desktop_h`: the desktop's usable area (0 x 0: not known);
// `scale`: --scale N, or 0 for the default.
WindowSize first_window_size(int desktop_w, int desktop_h, int scale);

}  // namespace ringzoom
