#include "shells/terminal/cell_encoder.hpp"

#include <algorithm>
#include <cstdlib>

namespace ringzoom {

namespace {

constexpr std::uint32_t BLACK = 0x000000;
constexpr const char* UPPER_HALF_BLOCK = "\xE2\x96\x80";  // U+2580
constexpr int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

int nearest_cube_level(int c) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(CUBE_LEVELS[i] - c) < std::abs(CUBE_LEVELS[best] - c)) best = i;
    return best;
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

void CellScreen::reset(int columns, int rows) {
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    painted_ = false;
    top_.assign(static_cast<std::size_t>(columns_) * rows_, BLACK);
    bottom_.assign(static_cast<std::size_t>(columns_) * rows_, BLACK);
}

PictureBox picture_box(int columns, int rows) {
    // Half-block pixels are about square, so 4:3 is 8 columns to 3 rows.
    int h = std::min(rows, columns * 3 / 8);
    int w = std::min(columns, (h * 8 + 1) / 3);
    if (h < 1 || w < 1) return {0, 0, 0, 0};
    return {(columns - w) / 2, (rows - h) / 2, w, h};
}

int CellEncoder::cube_index(std::uint32_t rgb) {
    return 16 + 36 * nearest_cube_level(rgb >> 16 & 0xFF) + 6 * nearest_cube_level(rgb >> 8 & 0xFF) +
           nearest_cube_level(rgb & 0xFF);
}

std::uint32_t CellEncoder::key(std::uint32_t rgb) const {
    return colours_ == TerminalColours::truecolor ? rgb : static_cast<std::uint32_t>(cube_index(rgb));
}

void CellEncoder::colour(std::string& out, bool foreground, std::uint32_t key) const {
    out += foreground ? "\033[38;" : "\033[48;";
    if (colours_ == TerminalColours::truecolor) {
        out += "2;";
        append_number(out, key >> 16 & 0xFF);
        out += ';';
        append_number(out, key >> 8 & 0xFF);
        out += ';';
        append_number(out, key & 0xFF);
    } else {
        out += "5;";
        append_number(out, static_cast<int>(key));
    }
    out += 'm';
}

std::string CellEncoder::encode(const std::uint8_t* pixels, int width, int height, const std::uint32_t* rgb,
                                CellScreen& screen) const {
    std::string out;
    const PictureBox box = picture_box(screen.columns_, screen.rows_);
    const std::uint32_t black = key(BLACK);
    if (!screen.painted_) {
        // Black everywhere first; the letterbox stays that way.
        out += "\033[0m";
        colour(out, false, black);
        out += "\033[2J";
        std::fill(screen.top_.begin(), screen.top_.end(), black);
        std::fill(screen.bottom_.begin(), screen.bottom_.end(), black);
    }
    constexpr std::uint32_t UNKNOWN = 0xFFFFFFFF;
    std::uint32_t fg = UNKNOWN, bg = screen.painted_ ? UNKNOWN : black;  // the terminal's current colours
    int cursor_row = -1, cursor_column = -1;
    for (int j = 0; j < box.rows; ++j) {
        // Pixel rows of the upper and lower halves, nearest to their centres.
        const int y_top = (2 * j * height + height / 2) / (2 * box.rows);
        const int y_bottom = ((2 * j + 1) * height + height / 2) / (2 * box.rows);
        for (int i = 0; i < box.columns; ++i) {
            const int x = (2 * i + 1) * width / (2 * box.columns);
            const std::uint32_t top = key(rgb[pixels[y_top * width + x]]);
            const std::uint32_t bottom = key(rgb[pixels[y_bottom * width + x]]);
            const int row = box.top + j, column = box.left + i;
            const std::size_t cell = static_cast<std::size_t>(row) * screen.columns_ + column;
            if (screen.painted_ && screen.top_[cell] == top && screen.bottom_[cell] == bottom) continue;
            screen.top_[cell] = top;
            screen.bottom_[cell] = bottom;
            if (row != cursor_row || column != cursor_column) {
                out += "\033[";
                append_number(out, row + 1);
                out += ';';
                append_number(out, column + 1);
                out += 'H';
            }
            if (top != fg) colour(out, true, fg = top);
            if (bottom != bg) colour(out, false, bg = bottom);
            out += UPPER_HALF_BLOCK;
            cursor_row = row;
            cursor_column = column + 1;
        }
    }
    screen.painted_ = true;
    return out;
}

}  // namespace ringzoom
