// Turns an indexed picture into terminal output: two pixels per character
// cell with the upper half block (U+2580), the upper pixel as the foreground
// colour and the lower as the background. The picture is scaled (nearest
// neighbour) to fit the terminal at 4:3 and centred, the rest black. Only
// the cells that differ from what the terminal already shows are sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ringzoom {

enum class TerminalColours { truecolor, cube256 };

// What is on the terminal's screen, cell by cell: the colour of each half
// (0xRRGGBB in truecolor, the cube index otherwise).
class CellScreen {
public:
    // Forgets everything: the next encode repaints the whole screen.
    void reset(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }

private:
    friend class CellEncoder;
    int columns_ = 0, rows_ = 0;
    bool painted_ = false;
    std::vector<std::uint32_t> top_, bottom_;  // colour keys of each cell's halves
};

class CellEncoder {
public:
    explicit CellEncoder(TerminalColours colours) : colours_(colours) {}

    // Escape sequences that bring `screen` to the picture of `width` x `height`
    // indices coloured by `rgb` (256 entries of 0xRRGGBB); updates `screen`.
    std::string encode(const std::uint8_t* pixels, int width, int height, const std::uint32_t* rgb,
                       CellScreen& screen) const;

    // The cube index (16..231) nearest to a colour.
    static int cube_index(std::uint32_t rgb);

private:
    std::uint32_t key(std::uint32_t rgb) const;
    void colour(std::string& out, bool foreground, std::uint32_t key) const;
    TerminalColours colours_;
};

// Where the 4:3 picture goes in a terminal of the given size (in cells;
// each cell shows two pixel rows).
struct PictureBox {
    int left, top, columns, rows;
};
PictureBox picture_box(int columns, int rows);

}  // namespace ringzoom
