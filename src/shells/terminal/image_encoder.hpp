// The picture as a real image, for terminals that show images: the exact
// 320x200 frame, at 4:3 and as large as the terminal allows.
//
// - Sixel (DEC's protocol: xterm -ti vt340, mlterm, foot, WezTerm, ...):
//   the frame scaled by nearest neighbour to whole pixels of the box, each
//   colour register defined in every image (xterm gives each image registers
//   of its own), as percentages, the protocol's only unit. The frame already
//   holds palette indices, so no colour is quantised: each band of six rows
//   is read a source column at a time, and each register present sends its
//   runs of equal sixels, the gaps between them as runs of empty ones. With
//   256 registers each colour of the palette is one (entries of one colour
//   share it: fewer runs, the same picture); with fewer, registers hold
//   evenly spaced entries of the palette and every entry takes the nearest
//   of those.
// - Kitty's graphics protocol (kitty, WezTerm, Ghostty, Konsole): a
//   paletted PNG (its deflate blocks stored) base64 in chunks, placed over
//   the box's cells, which the terminal fills with it by nearest neighbour;
//   each frame replaces the last (one image ID, one placement ID), the
//   terminal told not to answer. The cells are rarely 4:3 to the pixel, so
//   the image is the cells' size divided by whole factors, as small as holds
//   every source pixel, with the picture inside it at exactly 4:3 once
//   scaled, in black margins (kitty_layout); where no such factors are, the
//   frame itself, 320x200, over the cells.
//
// Both start at the box's top-left cell and leave the cursor there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ringzoom/types.hpp"

namespace ringzoom {

// The terminal's size in cells and, where it says, in pixels (0: unknown).
struct TerminalGeometry {
    int columns = 80, rows = 24;
    int width_px = 0, height_px = 0;
    // A cell's size: from the pixel size where known, else a usual 8x16.
    int cell_w() const { return width_px > 0 && columns > 0 ? std::max(1, width_px / columns) : 8; }
    int cell_h() const { return height_px > 0 && rows > 0 ? std::max(1, height_px / rows) : 16; }
};

// Where the 4:3 image goes: its first cell, and its size in pixels (sixel)
// and in cells (kitty). The last row is left free, so that an image never
// reaches the bottom and scrolls the screen. No larger than `max_w_px` x
// `max_h_px` (0: no limit), the largest image the terminal takes: then
// smaller than the room, and centred in it.
// How a kitty image holds the picture: its size, and the picture's place and
// size in it, in image pixels.
struct KittyLayout {
    int image_w = SCREEN_WIDTH, image_h = SCREEN_HEIGHT;
    int x = 0, y = 0, w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
};

// For cells of `cells_w` x `cells_h` pixels: the frame itself where they are
// 4:3 to the pixel; else the image that is their size divided by whole
// factors, with a picture at exactly 4:3 (once scaled) whose every source
// pixel has an image pixel of its own: of those within 1 % of the largest,
// the one of fewest pixels; the frame itself where there is none.
KittyLayout kitty_layout(int cells_w, int cells_h);

// The most pixels a kitty image has (a cells' size with no whole factors on
// a large screen would take the screen's own): 1024 x 1024.
constexpr long long KITTY_MOST_PIXELS = 1 << 20;

struct ImageBox {
    int column = 0, row = 0;   // top-left cell, from 0
    int width_px = 0, height_px = 0;
    int columns = 0, rows = 0;
    KittyLayout kitty;  // the kitty image over those cells
};
ImageBox image_box(const TerminalGeometry& terminal, int max_w_px = 0, int max_h_px = 0);

// The largest Sixel image sent whatever the terminal says it takes: a
// terminal that reports 65535x65535 pixels gets no 3-gigapixel image.
constexpr int MAX_SIXEL_SIDE = 4096;

// The source pixel that output pixel `out` of `out_size` shows (nearest).
inline int nearest_source(int out, int out_size, int source_size) {
    return static_cast<int>(static_cast<std::int64_t>(out) * source_size / out_size);
}

class SixelEncoder {
public:
    // `registers`: how many colour registers the terminal has (2 or more).
    explicit SixelEncoder(int registers);
    // One image: the frame in `box`, coloured by `rgb` (256 x 0xRRGGBB).
    // The text is the encoder's own, good until its next image.
    std::string_view encode(const Frame& frame, const std::uint32_t* rgb, const ImageBox& box);
    int registers() const { return registers_; }

private:
    void map_colours(const std::uint32_t* rgb);
    template <int SOURCES>
    void sort_band(const std::uint8_t* const* row, const int* row_bits);
    char* write_band(char* p);

    // A register's place in a band: a column run (an output column's
    // source column) and the sixel bits it paints there, (run << 6) | bits;
    // a register paints each column run at most once.
    static constexpr int MOST_COLUMN_RUNS = SCREEN_WIDTH;
    static constexpr int LIST_ROOM = MOST_COLUMN_RUNS + 1;  // one spare: written, never counted

    int registers_;
    std::vector<int> column_x_;        // each column run's first output column; the last: the width
    std::vector<int> source_column_;   // each column run's source column
    std::vector<std::uint16_t> lists_;  // a band's places, LIST_ROOM a register
    int count_[PALETTE_ENTRIES] = {};   // a band's places a register
    int used_[PALETTE_ENTRIES + 1] = {};  // the band's registers, in the order they first show
    int used_count_ = 0;
    std::vector<char> buffer_;  // the image as it is written
    std::uint32_t mapped_rgb_[PALETTE_ENTRIES] = {};
    bool mapped_ = false;
    std::uint8_t register_of_[PALETTE_ENTRIES] = {};
    std::string definitions_;  // "#r;2;R;G;B" for every register in use
};

// The frame as a paletted PNG (8 bits, the 256 entries, no filter), its
// deflate at zlib `level` (0: stored), laid out as `layout` says: the
// picture scaled by nearest neighbour, the margins black (an entry that is,
// or one whose colour an earlier entry has, made black and its pixels drawn
// with that one). Empty if zlib fails, or where margins are asked for and
// no entry can be black.
std::vector<std::uint8_t> paletted_png(const Frame& frame, const std::uint32_t* rgb, int level,
                                       const KittyLayout& layout = {});
// One kitty image of the frame over the box's cells.
std::string kitty_image(const Frame& frame, const std::uint32_t* rgb, const ImageBox& box);
// Deletes every image (on leaving).
inline const char* kitty_delete_all() { return "\033_Ga=d,d=A,q=2\033\\"; }

}  // namespace ringzoom
