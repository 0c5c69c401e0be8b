#include "shells/terminal/cell_encoder.hpp"

#include "host/picture_box.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace ringzoom {

namespace {

constexpr std::uint32_t BLACK = 0x000000;
constexpr const char* UPPER_HALF_BLOCK = "\xE2\x96\x80";  // U+2580
constexpr const char* LOWER_HALF_BLOCK = "\xE2\x96\x84";  // U+2584
constexpr const char* FULL_BLOCK = "\xE2\x96\x88";        // U+2588
// ' ', ░ U+2591, ▒ U+2592, ▓ U+2593, █ U+2588: none, 1/4 ... all foreground.
constexpr const char* SHADES[5] = {" ", "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x96\x88"};
constexpr int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};
// The 16 colours as the VGA shows them (and most terminals, near enough).
constexpr std::uint32_t ANSI_RGB[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                        0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                        0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

int nearest_cube_level(int c) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(CUBE_LEVELS[i] - c) < std::abs(CUBE_LEVELS[best] - c)) best = i;
    return best;
}

int red(std::uint32_t rgb) { return rgb >> 16 & 0xFF; }
int green(std::uint32_t rgb) { return rgb >> 8 & 0xFF; }
int blue(std::uint32_t rgb) { return rgb & 0xFF; }

// Squared distance, weighted as the eye weighs the three (about 3 : 6 : 1).
long distance(int r1, int g1, int b1, int r2, int g2, int b2) {
    const long dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    return 3 * dr * dr + 6 * dg * dg + db * db;
}

// A number without a string of its own for it (a frame has thousands).
void append_number(std::string& out, int n) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

TerminalCaps ansi_caps(TerminalColours colours) {
    TerminalCaps caps;
    caps.colours = colours;
    for (int i = 0; i < 8; ++i) {
        caps.setaf[i] = "\033[3" + std::to_string(i) + "m";
        caps.setab[i] = "\033[4" + std::to_string(i) + "m";
        caps.setaf[i + 8] = "\033[9" + std::to_string(i) + "m";
        caps.setab[i + 8] = "\033[10" + std::to_string(i) + "m";
    }
    return caps;
}

}  // namespace

void CellScreen::reset(int columns, int rows) {
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    box_ = picture_box(columns_, rows_);
    painted_ = false;
    top_.assign(static_cast<std::size_t>(box_.columns) * box_.rows, BLACK);
    bottom_.assign(static_cast<std::size_t>(box_.columns) * box_.rows, BLACK);
}

PictureBox picture_box(int columns, int rows) {
    // Half-block pixels are about square, so 4:3 is 8 columns to 3 rows.
    const PictureRect r = aspect_box(std::min(columns, MAX_PICTURE_COLUMNS), std::min(rows, MAX_PICTURE_ROWS), 8, 3,
                                     Rounding::nearest);
    if (r.w < 1) return {0, 0, 0, 0};
    return {(columns - r.w) / 2, (rows - r.h) / 2, r.w, r.h};
}

CellEncoder::CellEncoder(TerminalColours colours) : caps_(ansi_caps(colours)) {}
CellEncoder::CellEncoder(TerminalCaps caps) : caps_(std::move(caps)) {}

int CellEncoder::cube_index(std::uint32_t rgb) {
    return 16 + 36 * nearest_cube_level(red(rgb)) + 6 * nearest_cube_level(green(rgb)) +
           nearest_cube_level(blue(rgb));
}

int CellEncoder::colour_256(std::uint32_t rgb) {
    const int cube = cube_index(rgb) - 16;
    const int cr = CUBE_LEVELS[cube / 36], cg = CUBE_LEVELS[cube / 6 % 6], cb = CUBE_LEVELS[cube % 6];
    // The grey ramp: 232 + k is level 8 + 10k.
    const int mean = (red(rgb) + green(rgb) + blue(rgb)) / 3;
    const int k = std::clamp((mean - 8 + 5) / 10, 0, 23);
    const int grey = 8 + 10 * k;
    const long to_cube = distance(red(rgb), green(rgb), blue(rgb), cr, cg, cb);
    const long to_grey = distance(red(rgb), green(rgb), blue(rgb), grey, grey, grey);
    return to_grey < to_cube ? 232 + k : 16 + cube;
}

std::uint32_t CellEncoder::nearest_mix(std::uint32_t rgb, int colours, unsigned shades) {
    const std::uint32_t mono[2] = {0x000000, 0xFFFFFF};
    const std::uint32_t* table = colours == 2 ? mono : ANSI_RGB;
    long best = -1;
    std::uint32_t mix = 0;
    for (int fg = 0; fg < colours; ++fg) {
        for (int bg = 0; bg < colours; ++bg) {
            for (int shade = 0; shade <= 4; ++shade) {
                if (!(shades >> shade & 1)) continue;
                // Shade 0 is the background alone, 4 the foreground alone.
                if ((shade == 0 && fg != 0) || (shade == 4 && bg != 0)) continue;
                // Without colours there is only the terminal's own light on
                // its dark: the foreground 1 on the background 0.
                if (colours == 2 && bg != 0) continue;
                if (colours == 2 && fg != 1 && shade != 0) continue;
                const std::uint32_t f = table[fg], b = table[bg];
                const int r = (red(f) * shade + red(b) * (4 - shade)) / 4;
                const int g = (green(f) * shade + green(b) * (4 - shade)) / 4;
                const int bl = (blue(f) * shade + blue(b) * (4 - shade)) / 4;
                const long d = distance(red(rgb), green(rgb), blue(rgb), r, g, bl);
                if (best < 0 || d < best) {
                    best = d;
                    mix = static_cast<std::uint32_t>(fg << 8 | bg << 4 | shade);
                }
            }
        }
    }
    return mix;
}

unsigned CellEncoder::shades() const {
    if (caps_.utf8) return ALL_SHADES;
    // A space on its background; the checkerboard half and half; and, for
    // a terminal without colours, its light as a '#'.
    unsigned drawn = 1u << 0;
    if (!caps_.checkerboard.empty()) drawn |= 1u << 2;
    if (caps_.colours == TerminalColours::mono) drawn |= 1u << 4;
    return drawn;
}

const char* CellEncoder::shade_text(int level) const {
    if (caps_.utf8) return SHADES[level];
    if (level == 2) return caps_.checkerboard.c_str();
    return level == 4 ? "#" : " ";
}

bool CellEncoder::shaded() const {
    return caps_.colours == TerminalColours::ansi16 || caps_.colours == TerminalColours::ansi8 ||
           caps_.colours == TerminalColours::mono;
}

std::uint32_t CellEncoder::key(std::uint32_t rgb) const {
    if (caps_.colours == TerminalColours::truecolor) return rgb;
    return static_cast<std::uint32_t>(colour_256(rgb));
}

void CellEncoder::colour(std::string& out, bool foreground, std::uint32_t key) const {
    if (shaded()) {
        if (caps_.colours != TerminalColours::mono) out += (foreground ? caps_.setaf : caps_.setab)[key & 15];
        return;
    }
    colours(out, foreground, key, false, 0);
}

char* CellEncoder::colour_parameters(char* p, bool foreground, std::uint32_t key) const {
    *p++ = foreground ? '3' : '4';
    *p++ = '8';
    *p++ = ';';
    if (caps_.colours == TerminalColours::truecolor) {
        *p++ = '2';
        for (const int channel : {red(key), green(key), blue(key)}) {
            *p++ = ';';
            p = std::to_chars(p, p + 3, channel).ptr;
        }
    } else {
        *p++ = '5';
        *p++ = ';';
        p = std::to_chars(p, p + 3, static_cast<int>(key)).ptr;
    }
    return p;
}

void CellEncoder::colours(std::string& out, bool foreground, std::uint32_t key, bool background_too,
                          std::uint32_t background) const {
    // Put together on the stack and appended once: a frame has thousands.
    // Both colours in one sequence where both change.
    char text[48] = {'\033', '['};
    char* p = colour_parameters(text + 2, foreground, key);
    if (background_too) {
        *p++ = ';';
        p = colour_parameters(p, false, background);
    }
    *p++ = 'm';
    out.append(text, p);
}

int CellEncoder::parameters_length(std::uint32_t key) const {
    const auto digits = [](int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; };
    if (caps_.colours == TerminalColours::truecolor) return 5 + 2 + digits(red(key)) + digits(green(key)) + digits(blue(key));
    return 5 + digits(static_cast<int>(key));
}

void CellEncoder::move_to(std::string& out, int row, int column, int from_row, int from_column) const {
    // Forward on the same row where that is shorter, with the usual ANSI
    // sequences (CSI n C); terminfo's own strings move only by row and column.
    if (caps_.cup.empty() && row == from_row && column > from_column) {
        const int ahead = column - from_column;
        out += "\033[";
        if (ahead > 1) append_number(out, ahead);
        out += 'C';
        return;
    }
    if (caps_.cup.empty()) {
        out += "\033[";
        append_number(out, row + 1);
        out += ';';
        append_number(out, column + 1);
        out += 'H';
        return;
    }
    out += move_cursor_to(caps_.cup, row, column);
}

void CellEncoder::draw_halves(std::string& out, std::uint32_t top, std::uint32_t bottom, std::uint32_t& fg,
                              std::uint32_t& bg) const {
    // The cell as the glyph whose colours are nearest at hand: the upper
    // half block (the top half the foreground), the lower one (the colours
    // the other way round), and where both halves are one colour a space
    // (its background) or the full block (its foreground). The bytes each
    // takes, colours and glyph, and the fewest drawn (the upper half block
    // first of equals).
    struct Way {
        const char* glyph;
        int glyph_bytes;
        bool sets_fg, sets_bg;
        std::uint32_t fg, bg;
    };
    const Way ways[4] = {{UPPER_HALF_BLOCK, 3, true, true, top, bottom},
                         {LOWER_HALF_BLOCK, 3, true, true, bottom, top},
                         {" ", 1, false, true, 0, top},
                         {FULL_BLOCK, 3, true, false, top, 0}};
    const int count = top == bottom ? 4 : 2;
    int best = 0, best_bytes = 0;
    for (int i = 0; i < count; ++i) {
        const Way& w = ways[i];
        const bool new_fg = w.sets_fg && w.fg != fg, new_bg = w.sets_bg && w.bg != bg;
        int bytes = w.glyph_bytes;
        if (new_fg) bytes += parameters_length(w.fg);
        if (new_bg) bytes += parameters_length(w.bg);
        if (new_fg || new_bg) bytes += new_fg && new_bg ? 4 : 3;  // CSI ... m, and a ';' between two
        if (i == 0 || bytes < best_bytes) {
            best = i;
            best_bytes = bytes;
        }
    }
    const Way& w = ways[best];
    const bool new_fg = w.sets_fg && w.fg != fg, new_bg = w.sets_bg && w.bg != bg;
    if (new_fg) colours(out, true, w.fg, new_bg, w.bg);
    else if (new_bg) colours(out, false, w.bg, false, 0);
    if (new_fg) fg = w.fg;
    if (new_bg) bg = w.bg;
    out += w.glyph;
}

std::string CellEncoder::encode(const std::uint8_t* pixels, int width, int height, const std::uint32_t* rgb,
                                CellScreen& screen) {
    const bool shade = shaded();
    if (!mix_ready_ || std::memcmp(mix_table_.data(), rgb, sizeof mix_table_) != 0) {
        // Each entry's key (or shade mix), once for the colours it was made from.
        const int colours = caps_.colours == TerminalColours::ansi16 ? 16 : caps_.colours == TerminalColours::ansi8 ? 8 : 2;
        std::memcpy(mix_table_.data(), rgb, sizeof mix_table_);
        for (int i = 0; i < 256; ++i) mix_of_[i] = shade ? nearest_mix(rgb[i], colours, shades()) : key(rgb[i]);
        mix_ready_ = true;
        if (shade) screen.painted_ = false;  // other colours: paint it all again
    }
    std::string out;
    out.reserve(last_size_);  // about what the last frame took: no growing as it is written
    const PictureBox& box = screen.box_;
    const std::uint32_t black = shade ? 0 : key(BLACK);  // the mix of black is bg 0, no shade
    if (!screen.painted_) {
        // Black everywhere first; the letterbox stays that way.
        out += caps_.reset;
        colour(out, false, black);
        out += caps_.clear;
        std::fill(screen.top_.begin(), screen.top_.end(), black);
        std::fill(screen.bottom_.begin(), screen.bottom_.end(), black);
    }
    constexpr std::uint32_t UNKNOWN = 0xFFFFFFFF;
    std::uint32_t fg = UNKNOWN, bg = screen.painted_ ? UNKNOWN : black;  // the terminal's current colours
    int cursor_row = -1, cursor_column = -1;
    for (int j = 0; j < box.rows; ++j) {
        // Pixel rows of the upper and lower halves, nearest to their centres;
        // a shaded cell shows the pixel nearest its own centre.
        const int y_top = (2 * j * height + height / 2) / (2 * box.rows);
        const int y_bottom = ((2 * j + 1) * height + height / 2) / (2 * box.rows);
        const int y_middle = ((2 * j + 1) * height) / (2 * box.rows);
        for (int i = 0; i < box.columns; ++i) {
            const int x = (2 * i + 1) * width / (2 * box.columns);
            std::uint32_t top, bottom;
            if (shade) {
                top = mix_of_[pixels[y_middle * width + x]];
                bottom = 0;
            } else if (!caps_.utf8) {  // no half block: one colour a cell
                top = bottom = mix_of_[pixels[y_middle * width + x]];
            } else {
                top = mix_of_[pixels[y_top * width + x]];
                bottom = mix_of_[pixels[y_bottom * width + x]];
            }
            const int row = box.top + j, column = box.left + i;
            const std::size_t cell = static_cast<std::size_t>(j) * box.columns + i;
            if (screen.painted_ && screen.top_[cell] == top && screen.bottom_[cell] == bottom) continue;
            screen.top_[cell] = top;
            screen.bottom_[cell] = bottom;
            if (row != cursor_row || column != cursor_column) move_to(out, row, column, cursor_row, cursor_column);
            if (shade) {
                const std::uint32_t f = top >> 8 & 15, b = top >> 4 & 15, level = top & 7;
                if (level != 0 && f != fg) colour(out, true, fg = f);
                if (level != 4 && b != bg) colour(out, false, bg = b);
                out += shade_text(static_cast<int>(level));
            } else if (!caps_.utf8) {
                if (bottom != bg) colour(out, false, bg = bottom);
                out += ' ';
            } else {
                draw_halves(out, top, bottom, fg, bg);
            }
            cursor_row = row;
            cursor_column = column + 1;
        }
    }
    screen.painted_ = true;
    last_size_ = out.size() + out.size() / 4;
    return out;
}

}  // namespace ringzoom
