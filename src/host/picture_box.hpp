// Where the picture goes, for every shell: the box of the picture's shape,
// as large as fits in the room, centred, the rest a black letterbox.
//
// - picture_rect: the 4:3 picture in an output of pixels (the windows, the
//   screen saver, the capture tool's 4:3 stills and video, the page);
// - picture_rect_at_most: the same, no larger than N x 320x240 (the saver's
//   --scale);
// - aspect_box: any shape (the terminal's cells, 8 columns to 3 rows, and
//   its images, in pixels).
// Sides are whole pixels (or cells): the side that follows from the other
// is rounded down, or to the nearest where a caller's layout has always
// been so (the cells' width).
#pragma once

namespace ringzoom {

constexpr int PICTURE_UNIT_W = 320, PICTURE_UNIT_H = 240;  // one unit of the 4:3 picture
constexpr int MAX_PICTURE_SCALE = 16;  // --scale N takes N up to this many units

struct PictureRect {
    int x, y, w, h;
};

enum class Rounding { down, nearest };

// The largest box of `aspect_w`:`aspect_h` in `room_w` x `room_h`, centred
// in it; empty (0 x 0) where a side would be under one.
PictureRect aspect_box(int room_w, int room_h, int aspect_w, int aspect_h, Rounding rounding = Rounding::down);

// The 4:3 picture in an output of `w` x `h` pixels.
inline PictureRect picture_rect(int w, int h) { return aspect_box(w, h, 4, 3); }

// The same, no larger than `scale` x 320x240 (0: as large as fits), centred.
PictureRect picture_rect_at_most(int w, int h, int scale);

// The window's scale before its one smooth step: each of `source` pixels
// repeated k times, k the least whole number that reaches `output`.
int prescale_factor(int source, int output);

}  // namespace ringzoom
