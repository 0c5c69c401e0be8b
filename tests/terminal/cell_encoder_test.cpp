// The terminal's cell encoder: exact escape bytes for a tiny picture, the
// 4:3 box, and resending only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shells/terminal/cell_encoder.hpp"
#include "shells/terminal/terminal_caps.hpp"

namespace ringzoom {
namespace {

// A 3x2 picture: index = its own position, coloured by a small table.
struct Tiny {
    std::uint8_t pixels[6] = {0, 1, 2, 3, 4, 5};
    std::uint32_t rgb[256] = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x5F87AF};
};

const std::string HALF = "\xE2\x96\x80";

// A terminal as far as the cells use one: the cursor, the two colours,
// and each cell's glyph and colours; it reads CSI H, J, C and m (0, 38 and
// 48 in their 24-bit and 256-colour forms) and the four glyphs drawn.
class CellTerminal {
public:
    CellTerminal(int columns, int rows) : columns_(columns), cells_(static_cast<std::size_t>(columns) * rows) {}

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\033') {
                ASSERT_EQ(bytes[i + 1], '[') << "at " << i;
                std::size_t end = i + 2;
                while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
                continue;
            }
            for (const char* glyph : {"\xE2\x96\x80", "\xE2\x96\x84", "\xE2\x96\x88", " "}) {
                if (bytes.compare(i, std::strlen(glyph), glyph) == 0) {
                    Cell& c = cells_.at(static_cast<std::size_t>(row_) * columns_ + column_++);
                    c = {glyph, fg_, bg_};
                    i += std::strlen(glyph);
                    break;
                }
                ASSERT_NE(std::string(glyph), " ") << "a byte no glyph starts with, at " << i;
            }
        }
    }

    // A cell's two halves' colours, as shown.
    std::pair<long, long> halves(int row, int column) const {
        const Cell& c = cells_.at(static_cast<std::size_t>(row) * columns_ + column);
        if (c.glyph == std::string("\xE2\x96\x80")) return {c.fg, c.bg};
        if (c.glyph == std::string("\xE2\x96\x84")) return {c.bg, c.fg};
        if (c.glyph == std::string("\xE2\x96\x88")) return {c.fg, c.fg};
        return {c.bg, c.bg};
    }

private:
    struct Cell {
        const char* glyph = " ";
        long fg = -1, bg = -1;
    };

    void control(const std::string& text, char final) {
        std::vector<long> p;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t semi = std::min(text.find(';', at), text.size());
            p.push_back(semi > at ? std::stol(text.substr(at, semi - at)) : 0);
            at = semi + 1;
        }
        if (final == 'H') {
            row_ = p.size() > 0 && p[0] ? p[0] - 1 : 0;
            column_ = p.size() > 1 && p[1] ? p[1] - 1 : 0;
        } else if (final == 'C') {
            column_ += p[0] ? p[0] : 1;
        } else if (final == 'J') {
            for (Cell& c : cells_) c = {" ", fg_, bg_};
        } else if (final == 'm') {
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (p[k] == 0) fg_ = bg_ = -1;
                if (p[k] != 38 && p[k] != 48) continue;
                long& into = p[k] == 38 ? fg_ : bg_;
                if (p[k + 1] == 2) {
                    into = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
                    k += 4;
                } else {
                    into = 0x1000000 + p[k + 2];  // a 256-colour index, told apart from 24 bits
                    k += 2;
                }
            }
        } else {
            FAIL() << "CSI " << text << final;
        }
    }

    int columns_, row_ = 0, column_ = 0;
    long fg_ = -1, bg_ = -1;
    std::vector<Cell> cells_;
};

TEST(CellEncoder, FirstPaintThenOnlyChangedCells) {
    Tiny t;
    CellScreen screen;
    screen.reset(4, 1);  // a 4x1 terminal: the 4:3 box is 3 cells wide, at the left
    CellEncoder encoder(TerminalColours::truecolor);
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen),
              "\033[0m\033[48;2;0;0;0m\033[H\033[2J"
              "\033[1;1H\033[38;2;16;32;48;48;2;0;0;255m" + HALF +
              "\033[38;2;255;0;0;48;2;255;255;255m" + HALF +
              "\033[38;2;0;255;0;48;2;95;135;175m" + HALF);
    // Nothing changed: nothing to send.
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen), "");
    // One pixel (the lower half of the last cell) changes.
    t.pixels[5] = 1;
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen),
              "\033[1;3H\033[38;2;0;255;0;48;2;255;0;0m" + HALF);
    // After a resize the whole screen is painted again.
    screen.reset(4, 1);
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen).rfind("\033[0m\033[48;2;0;0;0m\033[H\033[2J", 0), 0u);
}

TEST(CellEncoder, EachCellInTheGlyphItsColoursDrawInFewestBytes) {
    // An 8x6 picture on an 8x3 terminal, a pixel a half cell, black but for
    // the first four cells: red over blue, blue over red (the lower half
    // block, no colour to set), blue over blue (a space on the blue
    // background), red over red (the full block in the red foreground).
    std::uint8_t pixels[48] = {};
    const std::uint8_t R = 1, B = 3;
    const std::uint8_t first[2][4] = {{R, B, B, R}, {B, R, B, R}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) pixels[y * 8 + x] = first[y][x];
    std::uint32_t rgb[256] = {0, 0xFF0000, 0, 0x0000FF};
    CellScreen screen;
    screen.reset(8, 3);
    CellEncoder encoder(TerminalColours::truecolor);
    const std::string LOWER = "\xE2\x96\x84", FULL = "\xE2\x96\x88";
    EXPECT_EQ(encoder.encode(pixels, 8, 6, rgb, screen),
              "\033[0m\033[48;2;0;0;0m\033[H\033[2J\033[1;1H\033[38;2;255;0;0;48;2;0;0;255m" + HALF + LOWER + " " + FULL +
                  "\033[48;2;0;0;0m    \033[2;1H        \033[3;1H        ");  // the first paint: every cell
    // The first cell blue over blue, the fourth blue over red: a space on
    // blue, a move forward past the two that stay, the lower half block
    // with only its red to set.
    pixels[0] = B;
    pixels[3] = B;
    EXPECT_EQ(encoder.encode(pixels, 8, 6, rgb, screen), "\033[1;1H\033[48;2;0;0;255m \033[2C\033[38;2;255;0;0m" + LOWER);
}

TEST(CellEncoder, EveryFrameShowsItsPixelsHoweverItIsDrawn) {
    // Frames one after another, random, flat and of few colours (where
    // the lower block, the space and the full block draw): what a terminal
    // shows after each is each cell's two pixels, nearest to their centres.
    for (const TerminalColours colours : {TerminalColours::truecolor, TerminalColours::cube256}) {
        SCOPED_TRACE(static_cast<int>(colours));
        constexpr int W = 40, H = 30, COLUMNS = 30, ROWS = 12;
        CellEncoder encoder(colours);
        CellScreen screen;
        screen.reset(COLUMNS, ROWS);
        CellTerminal terminal(COLUMNS, ROWS);
        const PictureBox box = picture_box(COLUMNS, ROWS);
        std::uint32_t rgb[256];
        std::uint32_t seed = 7;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (auto& c : rgb) c = next() >> 8;
        std::uint8_t pixels[W * H];
        for (int frame = 0; frame < 40; ++frame) {
            const int kinds = frame % 4 == 0 ? 256 : frame % 4 == 1 ? 3 : frame % 4 == 2 ? 1 : 2;
            for (auto& p : pixels) p = static_cast<std::uint8_t>(next() >> 24) % kinds;
            if (frame % 5 == 4) std::fill(pixels, pixels + W * H / 2, pixels[0]);  // half of it flat
            terminal.feed(encoder.encode(pixels, W, H, rgb, screen));
            for (int j = 0; j < box.rows; ++j)
                for (int i = 0; i < box.columns; ++i) {
                    const int x = (2 * i + 1) * W / (2 * box.columns);
                    const int y_top = (2 * j * H + H / 2) / (2 * box.rows);
                    const int y_bottom = ((2 * j + 1) * H + H / 2) / (2 * box.rows);
                    const auto shown = [&](std::uint32_t c) {
                        return colours == TerminalColours::truecolor ? static_cast<long>(c)
                                                                     : 0x1000000L + CellEncoder::colour_256(c);
                    };
                    const std::pair<long, long> expected = {shown(rgb[pixels[y_top * W + x]]),
                                                            shown(rgb[pixels[y_bottom * W + x]])};
                    ASSERT_EQ(terminal.halves(box.top + j, box.left + i), expected)
                        << "frame " << frame << ", cell " << i << "," << j;
                }
        }
    }
}

TEST(CellEncoder, CubeColoursWithoutTruecolor) {
    Tiny t;
    CellScreen screen;
    screen.reset(4, 1);
    CellEncoder encoder(TerminalColours::cube256);
    // 0x102030 is nearer grey 234 (28, 28, 28) than any cube colour.
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen),
              "\033[0m\033[48;5;16m\033[H\033[2J"
              "\033[1;1H\033[38;5;234;48;5;21m" + HALF +
              "\033[38;5;196;48;5;231m" + HALF +
              "\033[38;5;46;48;5;67m" + HALF);
}

TEST(CellEncoder, CubeIndexPicksTheNearestLevels) {
    struct Case { std::uint32_t rgb; int index; };
    const Case cases[] = {{0x000000, 16}, {0xFFFFFF, 231}, {0x5F87AF, 67}, {0x2F2F2F, 16},  {0x303030, 59},
                          {0xFA0000, 196}, {0x0000F4, 21}};
    for (const Case& k : cases) EXPECT_EQ(CellEncoder::cube_index(k.rgb), k.index) << std::hex << k.rgb;
}

TEST(CellEncoder, TwoHundredFiftySixColoursTakeTheGreyRampWhereItIsNearer) {
    struct Case { std::uint32_t rgb; int index; };
    const Case cases[] = {
        {0x000000, 16}, {0xFFFFFF, 231}, {0xFF0000, 196},  // cube corners stay
        {0x808080, 244}, {0x2F2F2F, 236}, {0x767676, 243},  // greys between the cube's levels
        {0x5F87AF, 67},                                      // a cube colour exactly
    };
    for (const Case& k : cases) EXPECT_EQ(CellEncoder::colour_256(k.rgb), k.index) << std::hex << k.rgb;
}

TEST(CellEncoder, SixteenAndEightColoursMixForegroundAndBackgroundWithShades) {
    struct Case { std::uint32_t rgb; int colours; std::uint32_t mix; };
    // fg << 8 | bg << 4 | shade; of two equal mixes, the one with the lower
    // foreground (a colour of the set alone is a space on that background).
    const Case cases[] = {
        {0x000000, 16, 0x000},   // black: the background alone
        {0x0000AA, 16, 0x040},   // a colour of the set: a space on it
        {0x000055, 8, 0x042},    // half black, half blue: ▒
        {0x00002A, 8, 0x043},    // three quarters black: ▓ of black on blue
        {0xFFFFFF, 16, 0x0F0},   // bright white exists in 16 colours...
        {0xFFFFFF, 8, 0x070},    // ...in 8 the nearest is light grey
        {0x808080, 2, 0x102},    // no colours: grey is half the terminal's light on its dark
        {0x404040, 2, 0x101},    // a quarter: ░
        {0xFFFFFF, 2, 0x104},    // white is all its light (no background to paint)
        {0x000000, 2, 0x000},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CellEncoder::nearest_mix(k.rgb, k.colours), k.mix) << std::hex << k.rgb << " " << k.colours;
    // Only some shades drawn (no UTF-8): the nearest of those.
    EXPECT_EQ(CellEncoder::nearest_mix(0x000055, 8, 1u << 0), 0x000u);        // space on black, or...
    EXPECT_EQ(CellEncoder::nearest_mix(0x000055, 8, 1u << 0 | 1u << 2), 0x042u);  // ...the checkerboard
    EXPECT_EQ(CellEncoder::nearest_mix(0x0000AA, 16, 1u << 0), 0x040u);
    EXPECT_EQ(CellEncoder::nearest_mix(0xC0C0C0, 2, 1u << 0 | 1u << 4), 0x104u);
}

TEST(CellEncoder, WithoutUtf8NoByteIsOutsideAscii) {
    // Every kind of terminal, with and without the line-drawing
    // checkerboard: the picture is drawn in ASCII and escape sequences.
    std::uint8_t pixels[64];
    std::uint32_t rgb[256];
    for (int i = 0; i < 64; ++i) pixels[i] = static_cast<std::uint8_t>(i * 4);
    for (int i = 0; i < 256; ++i) rgb[i] = static_cast<std::uint32_t>(i * 0x010101 ^ (i << 16));
    rgb[0] = 0xFFFFFF;  // the corner pixel: white
    for (const TerminalColours colours : {TerminalColours::truecolor, TerminalColours::cube256, TerminalColours::ansi16,
                                          TerminalColours::ansi8, TerminalColours::mono}) {
        for (const char* checkerboard : {"", "\033(0a\033(B"}) {
            SCOPED_TRACE(static_cast<int>(colours));
            TerminalCaps caps = read_terminal_caps("xterm-16color", nullptr);
            caps.colours = colours;
            caps.utf8 = false;
            caps.checkerboard = checkerboard;
            CellEncoder encoder(caps);
            CellScreen screen;
            screen.reset(16, 6);
            const std::string out = encoder.encode(pixels, 8, 8, rgb, screen);
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
            const bool mixes = colours == TerminalColours::ansi16 || colours == TerminalColours::ansi8 ||
                               colours == TerminalColours::mono;
            EXPECT_EQ(out.find("\033(0a") != std::string::npos, mixes && *checkerboard) << out;
            if (colours == TerminalColours::mono) {
                EXPECT_NE(out.find('#'), std::string::npos) << "the light of a terminal without colours";
            }
        }
    }
}

TEST(TerminalCaps, Utf8OnlyWhereTheLocaleSaysSo) {
    struct Case { const char* locale; bool utf8; };
    const Case cases[] = {{"C.UTF-8", true}, {"POSIX", false}, {"C", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.locale);
        setenv("LC_ALL", k.locale, 1);
        EXPECT_EQ(locale_is_utf8(), k.utf8);
    }
    unsetenv("LC_ALL");
    // The VT100's line drawing has a checkerboard; the Linux console too.
    EXPECT_EQ(read_terminal_caps("vt100", nullptr).checkerboard, "\x0E" "a" "\x0F");  // SO a SI
    EXPECT_FALSE(read_terminal_caps("linux", nullptr).checkerboard.empty());
}

TEST(CellEncoder, ShadedCellsUseTheTerminalsColourStrings) {
    // One cell, one pixel of blue; an 8-colour terminal with its own strings.
    std::uint8_t pixel[1] = {0};
    std::uint32_t rgb[256] = {0x000055};
    TerminalCaps caps;
    caps.colours = TerminalColours::ansi8;
    caps.clear = "<clear>";
    caps.reset = "<sgr0>";
    caps.cup = "\033[%i%p1%d;%p2%df";
    for (int i = 0; i < 8; ++i) {
        caps.setaf[i] = "<fg" + std::to_string(i) + ">";
        caps.setab[i] = "<bg" + std::to_string(i) + ">";
    }
    CellEncoder encoder(caps);
    CellScreen screen;
    screen.reset(8, 3);  // the whole screen is the picture
    const std::string out = encoder.encode(pixel, 1, 1, rgb, screen);
    EXPECT_EQ(out.rfind("<sgr0><bg0><clear>\033[1;1f<fg0><bg4>\xE2\x96\x92\xE2\x96\x92", 0), 0u) << out;
    EXPECT_EQ(out.find("\033[38"), std::string::npos);
    EXPECT_EQ(encoder.encode(pixel, 1, 1, rgb, screen), "");
}

TEST(TerminalCaps, EachClassOfTerminalFromTerminfo) {
    struct Case { const char* term; const char* colorterm; TerminalColours colours; bool position, alternate; };
    const Case cases[] = {
        {"xterm-256color", nullptr, TerminalColours::cube256, true, true},
        {"xterm-256color", "truecolor", TerminalColours::truecolor, true, true},
        {"linux", nullptr, TerminalColours::ansi8, true, false},  // the console: 8 colours, one screen
        {"vt100", nullptr, TerminalColours::mono, true, false},
        {"dumb", nullptr, TerminalColours::mono, false, false},
        {"no-such-terminal", nullptr, TerminalColours::cube256, true, true},  // unknown: ANSI
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.term);
        const TerminalCaps caps = read_terminal_caps(k.term, k.colorterm);
        EXPECT_EQ(caps.colours, k.colours);
        EXPECT_EQ(caps.can_position, k.position);
        EXPECT_EQ(caps.enter.find("\033[?1049h") != std::string::npos, k.alternate) << caps.enter;
        if (!k.alternate) {
            EXPECT_NE(caps.leave.find(caps.clear), std::string::npos) << "the one screen is cleared at the end";
        }
    }
    const TerminalCaps linux = read_terminal_caps("linux", nullptr);
    EXPECT_EQ(linux.setaf[4], "\033[34m");
    EXPECT_EQ(linux.setab[7], "\033[47m");
}

TEST(CellEncoder, PictureBoxIsCentredAtFourToThree) {
    struct Case { int columns, rows; PictureBox box; };
    const Case cases[] = {
        {100, 30, {10, 0, 80, 30}},  // wide: bars left and right
        {80, 60, {0, 15, 80, 30}},   // tall: bars above and below
        {8, 3, {0, 0, 8, 3}},
        {2, 1, {0, 0, 0, 0}},        // too small to show anything
        // No larger than 640x240 cells, centred in a huge terminal.
        {20000, 20000, {9680, 9880, 640, 240}},
        {1000, 100, {366, 0, 267, 100}},
        {700, 300, {30, 30, 640, 240}},
    };
    for (const Case& k : cases) {
        const PictureBox b = picture_box(k.columns, k.rows);
        EXPECT_EQ(b.left, k.box.left) << k.columns << "x" << k.rows;
        EXPECT_EQ(b.top, k.box.top) << k.columns << "x" << k.rows;
        EXPECT_EQ(b.columns, k.box.columns) << k.columns << "x" << k.rows;
        EXPECT_EQ(b.rows, k.box.rows) << k.columns << "x" << k.rows;
    }
}

}  // namespace
}  // namespace ringzoom
