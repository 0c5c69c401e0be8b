/*
 * Draws frames into an X window through one shared-memory image that holds just the differing rows
 * of the scaled picture. open() checks window and server and returns an object that owns its GC
 * and image but borrows the display, which must outlive it. draw() rebuilds scaler and image
 * together when the picture's size changes, fills the image, by way of scaled_ and pack() when
 * pixel layouts differ, then has the server copy runs of rows. XSync() marks the points where
 * either side may reuse or release the shared memory.
 */
#include "shells/x11/x11_rows.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace ringzoom {

namespace {

// X reports a refused request later, through a handler for the whole
// process; while an image is being attached, a refusal is only counted.
int refusals = 0;
int count_refusal(Display*, XErrorEvent*) {
    ++refusals;
    return 0;
}

// A channel's place from its mask: contiguous bits, 1 to 16 of them.
bool channel_of(unsigned long mask, int& shift, int& bits) {
    // With no bit set the loop below would never end. A mask of 0x07E0 gives shift 5 and bits 6.
    if (mask == 0) return false;
    shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    bits = 0;
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
    // Bits left over mean a gap in the mask; more than 16 would make the shift by 16 - bits in
    // place() negative.
    return mask == 0 && bits <= 16;
}

}  // namespace

std::unique_ptr<X11Rows> X11Rows::open(Display* display, Window window, std::string* why) {
    const auto refuse = [why](const char* reason) -> std::unique_ptr<X11Rows> {
        if (why) *why = reason;
        return nullptr;
    };
    XWindowAttributes attributes{};
    // A bad window also raises an X error, and Xlib's default handler exits the process, so the
    // caller needs its own handler installed to get null back.
    if (!XGetWindowAttributes(display, window, &attributes)) return refuse("it is gone");
    if (attributes.c_class == InputOnly) return refuse("it is an InputOnly window, which shows nothing");
    const Visual* v = attributes.visual;
    // TrueColor, or DirectColor (the visual of a window SDL made for OpenGL
    // on some servers), whose pixels SDL's own surface sends the same way.
    if (!v || (v->c_class != TrueColor && v->c_class != DirectColor))
        return refuse("its visual is not TrueColor (a display of 256 colours or fewer)");
    Channel red, green, blue;
    if (!channel_of(v->red_mask, red.shift, red.bits) || !channel_of(v->green_mask, green.shift, green.bits) ||
        !channel_of(v->blue_mask, blue.shift, blue.bits))
        return refuse("its pixels are of a layout this program does not know");
    if (!XShmQueryExtension(display)) return refuse("the display has no MIT-SHM (is it a remote one?)");
    GC gc = XCreateGC(display, window, 0, nullptr);
    if (!gc) return refuse("the X server made no graphics context for it");
    XSetGraphicsExposures(display, gc, False);
    // From here the object owns the GC, so a refusal below frees it through the destructor.
    auto rows = std::unique_ptr<X11Rows>(new X11Rows(display, window, attributes.visual, attributes.depth, gc));
    rows->red_ = red;
    rows->green_ = green;
    rows->blue_ = blue;
    // A first small image finds out whether the server can read our memory,
    // and how wide its pixels are.
    if (!rows->make_image(64, 8))
        return refuse("the X server cannot read this program's shared memory (MIT-SHM needs a local display) "
                      "or takes no image of its pixels");
    return rows;
}

X11Rows::X11Rows(Display* display, Window window, Visual* visual, int depth, GC gc)
    : display_(display), window_(window), visual_(visual), depth_(depth), gc_(gc) {}

X11Rows::~X11Rows() {
    free_image();
    XFreeGC(display_, gc_);
}

bool X11Rows::make_image(int width, int rows) {
    free_image();
    // Describes the image without pixels yet; it keeps the address of segment_, which later puts
    // rely on.
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment_,
                             static_cast<unsigned>(width), static_cast<unsigned>(rows));
    if (!image_ || (image_->bits_per_pixel != 32 && image_->bits_per_pixel != 16)) {
        free_image();
        return false;
    }
    bits_per_pixel_ = image_->bits_per_pixel;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * rows, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        free_image();
        return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    // shmat() fails with -1, not null. The address is set to null so that free_image() does not
    // detach what was never attached.
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        segment_.shmaddr = image_->data = nullptr;
        free_image();
        return false;
    }
    segment_.readOnly = False;
    // Errors of earlier requests arrive now, at the previous handler, and are not counted as a
    // refusal of the attach.
    XSync(display_, False);
    refusals = 0;
    const auto previous = XSetErrorHandler(count_refusal);
    const bool attached = XShmAttach(display_, &segment_);
    // Waits for the server's answer: a refusal must be counted before the old handler returns, and
    // the server must have attached before the segment is marked for removal.
    XSync(display_, False);
    XSetErrorHandler(previous);
    // Attached or not, the segment goes away once both sides let go of it.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached || refusals) {
        // The server holds no attachment here, so only our own is undone, and the null address
        // keeps free_image() from sending a detach.
        shmdt(segment_.shmaddr);
        segment_.shmaddr = image_->data = nullptr;
        segment_.shmid = -1;
        free_image();
        return false;
    }
    return true;
}

void X11Rows::free_image() {
    if (!image_) return;
    if (segment_.shmaddr) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
    }
    // The pixels belonged to the segment, already unmapped, so the image must not keep the
    // pointer.
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    segment_ = {};
}

void X11Rows::clear(int width, int height) {
    XSetForeground(display_, gc_, 0);
    XFillRectangle(display_, window_, gc_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

bool X11Rows::draw(const Frame& frame, const std::uint32_t* colours, int width, int height, const PictureRect& r,
                   bool bars) {
    if (r.w <= 0 || r.h <= 0) return true;
    // Image and scaler must agree in size. A new size also forces the bars, since the old picture
    // may have covered them.
    if (!scaler_ || scaler_->width() != r.w || scaler_->height() != r.h) {
        scaler_ = std::make_unique<PictureScaler>(r.w, r.h);
        if (!make_image(r.w, scaler_->distinct_rows())) return false;
        bars = true;
    }
    if (bars) {
        XSetForeground(display_, gc_, 0);
        // Above, below, left, right. A 1440x1080 picture at x 240 in a 1920x1080 window gives two
        // empty strips, then 240 columns at 0 and at 1680. The box must lie inside the window, or
        // the unsigned widths wrap.
        const XRectangle around[4] = {
            {0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(r.y)},
            {0, static_cast<short>(r.y + r.h), static_cast<unsigned short>(width),
             static_cast<unsigned short>(height - r.y - r.h)},
            {0, static_cast<short>(r.y), static_cast<unsigned short>(r.x), static_cast<unsigned short>(r.h)},
            {static_cast<short>(r.x + r.w), static_cast<short>(r.y), static_cast<unsigned short>(width - r.x - r.w),
             static_cast<unsigned short>(r.h)},
        };
        XFillRectangles(display_, window_, gc_, const_cast<XRectangle*>(around), 4);
    }
    if (packed()) {
        scaled_.resize(static_cast<std::size_t>(r.w) * scaler_->distinct_rows());
        scaler_->scale_distinct(frame, colours, scaled_.data(), r.w * 4);
        pack(r.w, scaler_->distinct_rows());
    } else {
        scaler_->scale_distinct(frame, colours, reinterpret_cast<std::uint32_t*>(image_->data), image_->bytes_per_line);
    }
    // Window rows whose image rows follow one another go in one request.
    int y = 0;
    // If window rows 0 to 5 use image rows 0, 0, 0, 1, 2, 2, the puts cover 1, 1, 3 and 1 rows:
    // the third starts at window row 2 and takes image rows 0 to 2.
    while (y < r.h) {
        const int first = scaler_->distinct_row(y);
        int n = 1;
        while (y + n < r.h && scaler_->distinct_row(y + n) == first + n) ++n;
        XShmPutImage(display_, window_, gc_, image_, 0, first, r.x, r.y + y, static_cast<unsigned>(r.w),
                     static_cast<unsigned>(n), False);
        y += n;
    }
    // The server has read the image before the next frame writes it.
    XSync(display_, False);
    return true;
}

bool X11Rows::packed() const {
    const bool xrgb = red_.shift == 16 && red_.bits == 8 && green_.shift == 8 && green_.bits == 8 &&
                      blue_.shift == 0 && blue_.bits == 8;
    return !(xrgb && bits_per_pixel_ == 32);
}

// The scaler's 0x00RRGGBB rows into the window's pixels (16 or 32 bits).
void X11Rows::pack(int width, int rows) {
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t* from = scaled_.data() + static_cast<std::size_t>(y) * width;
        char* to = image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = from[x];
            // In a 565 window 0xFF8040 becomes 31 << 11 | 32 << 5 | 8, or 0xFC08. Channels wider
            // than 8 bits repeat their top bits below, so 0xFF fills 10 bits as 0x3FF.
            const std::uint32_t pixel = red_.place(c >> 16 & 0xFF) | green_.place(c >> 8 & 0xFF) | blue_.place(c & 0xFF);
            if (bits_per_pixel_ == 16) {
                reinterpret_cast<std::uint16_t*>(to)[x] = static_cast<std::uint16_t>(pixel);
            } else {
                reinterpret_cast<std::uint32_t*>(to)[x] = pixel;
            }
        }
    }
}

}  // namespace ringzoom
