// The software path under X11, sending less: of the 1080 rows of a
// fullscreen picture only 360 differ (each source row is repeated five
// or six times, a blended seam between), so only those are written, once,
// into a MIT-SHM image, and each window row is put from the image row it
// repeats. The picture is PictureScaler's, pixel for pixel, as the
// window-surface path draws it; this writes a third of the bytes.
//
// Needs the X server's MIT-SHM (a local display) and a TrueColor window
// of 32 or 16 bits a pixel: 24-bit xRGB takes the scaler's pixels as they
// are; other channel layouts (30-bit, 16-bit 565, 15-bit 555) get them
// packed, row by row. open() says null otherwise, and the window surface
// is used instead.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ringzoom/types.hpp"
#include "host/picture_scaler.hpp"

namespace ringzoom {

class X11Rows {
public:
    // Null where the window cannot be drawn this way, with `why` said (when
    // given) in words that end "cannot draw into window W: ...".
    static std::unique_ptr<X11Rows> open(Display* display, Window window, std::string* why = nullptr);
    ~X11Rows();
    X11Rows(const X11Rows&) = delete;
    X11Rows& operator=(const X11Rows&) = delete;

    // The picture of `frame` in a window of `width` x `height`, letterboxed;
    // `bars` paints the letterbox too (after a resize or an expose). False
    // when the server refused an image: the caller draws another way.
    bool draw(const Frame& frame, const std::uint32_t* colours, int width, int height, bool bars) {
        return draw(frame, colours, width, height, picture_rect(width, height), bars);
    }
    // The same with the picture in the box `r` (inside the window).
    bool draw(const Frame& frame, const std::uint32_t* colours, int width, int height, const PictureRect& r,
              bool bars);
    // All black: no picture yet.
    void clear(int width, int height);

private:
    // Where an 8-bit channel of 0x00RRGGBB goes in a pixel of the window.
    struct Channel {
        int shift = 0, bits = 0;
        std::uint32_t place(std::uint32_t v8) const {
            const std::uint32_t v = bits >= 8 ? (v8 << (bits - 8)) | (v8 >> (16 - bits)) : v8 >> (8 - bits);
            return v << shift;
        }
    };
    X11Rows(Display* display, Window window, Visual* visual, int depth, GC gc);
    bool make_image(int width, int rows);
    void free_image();
    bool packed() const;  // the window's pixels are not the scaler's
    void pack(int width, int rows);

    Display* display_;
    Window window_;
    Visual* visual_;
    int depth_;
    GC gc_;
    Channel red_, green_, blue_;
    int bits_per_pixel_ = 32;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    std::unique_ptr<PictureScaler> scaler_;
    std::vector<std::uint32_t> scaled_;  // the distinct rows, before packing
};

}  // namespace ringzoom
