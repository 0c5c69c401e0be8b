#include "host/picture_box.hpp"

#include <algorithm>

namespace ringzoom {

PictureRect aspect_box(int room_w, int room_h, int aspect_w, int aspect_h, Rounding rounding) {
    long long w = room_w, h = static_cast<long long>(room_w) * aspect_h / aspect_w;
    if (rounding == Rounding::down) {
        // Across the whole width, unless that is too tall: then the whole
        // height, the width from it rounded down.
        if (h > room_h) {
            h = room_h;
            w = h * aspect_w / aspect_h;
        }
    } else {
        // The height as it fits, the width always from it, to the nearest.
        h = std::min<long long>(h, room_h);
        w = std::min<long long>(room_w, (2 * h * aspect_w + aspect_h) / (2 * aspect_h));
    }
    if (w < 1 || h < 1) return PictureRect{0, 0, 0, 0};
    return PictureRect{static_cast<int>((room_w - w) / 2), static_cast<int>((room_h - h) / 2), static_cast<int>(w),
                       static_cast<int>(h)};
}

PictureRect picture_rect_at_most(int w, int h, int scale) {
    if (scale <= 0) return picture_rect(w, h);
    const int bw = std::min(w, PICTURE_UNIT_W * scale), bh = std::min(h, PICTURE_UNIT_H * scale);
    PictureRect r = picture_rect(bw, bh);
    r.x += (w - bw) / 2;
    r.y += (h - bh) / 2;
    return r;
}

int prescale_factor(int source, int output) { return std::max(1, (output + source - 1) / source); }

}  // namespace ringzoom
