#include "host/window_size.hpp"

#include <algorithm>

namespace ringzoom {

namespace {

constexpr int UNKNOWN_DESKTOP_W = 1280, UNKNOWN_DESKTOP_H = 960;

// The largest exact 4:3 box in w x h, at least 4x3: k units of 4x3, k the
// side of the square box in (w / 4) x (h / 3) such units.
WindowSize four_by_three_in(int w, int h) {
    const int k = std::max(1, aspect_box(w / 4, h / 3, 1, 1).w);
    return WindowSize{4 * k, 3 * k, ""};
}

WindowSize units(int n) { return WindowSize{PICTURE_UNIT_W * n, PICTURE_UNIT_H * n, ""}; }

}  // namespace

WindowSize first_window_size(int desktop_w, int desktop_h, int scale) {
    const bool known = desktop_w > 0 && desktop_h > 0;
    if (scale <= 0) {
        const int w = known ? desktop_w * 4 / 5 : UNKNOWN_DESKTOP_W * 4 / 5;
        const int h = known ? desktop_h * 4 / 5 : UNKNOWN_DESKTOP_H * 4 / 5;
        // The tighter side decides: 1920x1080 leaves 1536x864, so min(4, 3) gives 960x720.
        const int n = std::min(w / PICTURE_UNIT_W, h / PICTURE_UNIT_H);
        return n >= 1 ? units(n) : four_by_three_in(w, h);
    }
    if (!known) return units(scale);
    const int fits = std::min(desktop_w / PICTURE_UNIT_W, desktop_h / PICTURE_UNIT_H);
    if (scale <= fits) return units(scale);
    const std::string asked = "--scale " + std::to_string(scale) + " is larger than the " +
                              std::to_string(desktop_w) + "x" + std::to_string(desktop_h) + " desktop: ";
    if (fits >= 1) {
        WindowSize size = units(fits);
        size.note = asked + "--scale " + std::to_string(fits) + " instead";
        return size;
    }
    WindowSize size = four_by_three_in(desktop_w, desktop_h);
    size.note = asked + "a " + std::to_string(size.width) + "x" + std::to_string(size.height) + " window instead";
    return size;
}

}  // namespace ringzoom
