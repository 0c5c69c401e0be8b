// Turns an indexed picture into terminal output, scaled (nearest neighbour)
// to fit the terminal at 4:3 and centred, the rest black. Only the cells
// that differ from what the terminal already shows are sent.
//
// - With 24-bit or 256 colours: two pixels a cell (256: the nearest of the
//   6x6x6 cube and the grey ramp), drawn as the upper half block (U+2580,
//   the upper pixel the foreground colour, the lower the background), the
//   lower one (U+2584, the other way round) or, for two of one colour, a
//   space or the full block (U+2588): whichever the colours set already
//   draw in the fewest bytes. Two colours that change go in one sequence,
//   and a skip along a row is a cursor move forward.
// - With 16 or 8 colours (or none): one colour a cell, the nearest mix of a
//   foreground and a background through the shades ' ' ░ ▒ ▓ █ (0, 1/4,
//   1/2, 3/4 and all of the foreground), so gradients keep their steps.
// - Where the locale is not UTF-8, none of those characters: a cell is a
//   space on its colour (the pixel nearest its centre), mixed only through
//   the line-drawing checkerboard where the terminal has one; a terminal
//   without colours shows its light as '#'.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shells/terminal/terminal_caps.hpp"

namespace ringzoom {

// Where the 4:3 picture goes in a terminal of the given size (in cells;
// each cell shows two pixel rows): as large as fits, centred, and at most
// MAX_PICTURE_COLUMNS x MAX_PICTURE_ROWS, twice the demo's own pixels each
// way (a terminal of 20000x20000 cells needs no 150 million of them drawn
// at every frame: the picture stays that size in its black letterbox).
struct PictureBox {
    int left, top, columns, rows;
};
constexpr int MAX_PICTURE_COLUMNS = 640, MAX_PICTURE_ROWS = 240;
PictureBox picture_box(int columns, int rows);

// What is on the terminal's screen in the picture's box, cell by cell: a
// key for each half (the colour, or the shade mix in the top half). The
// letterbox around it is cleared once, not kept.
class CellScreen {
public:
    // Forgets everything: the next encode repaints the whole screen.
    void reset(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }

private:
    friend class CellEncoder;
    int columns_ = 0, rows_ = 0;
    PictureBox box_{0, 0, 0, 0};
    bool painted_ = false;
    std::vector<std::uint32_t> top_, bottom_;  // colour keys of each cell's halves, the box's only
};

class CellEncoder {
public:
    // The usual ANSI sequences for these colours.
    explicit CellEncoder(TerminalColours colours);
    explicit CellEncoder(TerminalCaps caps);

    // Escape sequences that bring `screen` to the picture of `width` x `height`
    // indices coloured by `rgb` (256 entries of 0xRRGGBB); updates `screen`.
    std::string encode(const std::uint8_t* pixels, int width, int height, const std::uint32_t* rgb,
                       CellScreen& screen);

    // The cube index (16..231) nearest to a colour.
    static int cube_index(std::uint32_t rgb);
    // The 256-colour index nearest to a colour: from the cube or the grey ramp.
    static int colour_256(std::uint32_t rgb);
    // The mix of the palette of `colours` colours (16, 8, or 2 for none: the
    // terminal's light on its dark) nearest to `rgb`, as fg << 8 | bg << 4 |
    // shade (0 to 4), of the shades in `shades` (bit n: shade n can be drawn).
    static constexpr unsigned ALL_SHADES = 0x1F;
    static std::uint32_t nearest_mix(std::uint32_t rgb, int colours, unsigned shades = ALL_SHADES);

private:
    bool shaded() const;
    unsigned shades() const;  // the shades this terminal and locale can draw
    const char* shade_text(int level) const;
    std::uint32_t key(std::uint32_t rgb) const;
    void colour(std::string& out, bool foreground, std::uint32_t key) const;
    // One colour sequence of 24 bits or 256 colours: the foreground's or the
    // background's, and, where `background_too`, the background after it.
    void colours(std::string& out, bool foreground, std::uint32_t key, bool background_too,
                 std::uint32_t background) const;
    char* colour_parameters(char* p, bool foreground, std::uint32_t key) const;
    int parameters_length(std::uint32_t key) const;  // of "38;2;R;G;B" or "38;5;N"
    // A cell of two colours, with the current ones `fg` and `bg` (updated).
    void draw_halves(std::string& out, std::uint32_t top, std::uint32_t bottom, std::uint32_t& fg,
                     std::uint32_t& bg) const;
    void move_to(std::string& out, int row, int column, int from_row, int from_column) const;

    TerminalCaps caps_;
    // Each palette entry's key (the shaded modes: its mix), for the table it was made from.
    std::array<std::uint32_t, 256> mix_of_{};
    std::array<std::uint32_t, 256> mix_table_{};
    bool mix_ready_ = false;
    std::size_t last_size_ = 0;  // what the last frame's output took, and a quarter more
};

}  // namespace ringzoom
