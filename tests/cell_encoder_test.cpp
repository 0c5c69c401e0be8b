// The terminal's cell encoder: exact escape bytes for a tiny picture, the
// 4:3 box, and resending only what changed.
#include <gtest/gtest.h>

#include "shells/terminal/cell_encoder.hpp"

namespace ringzoom {
namespace {

// A 3x2 picture: index = its own position, coloured by a small table.
struct Tiny {
    std::uint8_t pixels[6] = {0, 1, 2, 3, 4, 5};
    std::uint32_t rgb[256] = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x5F87AF};
};

const std::string HALF = "\xE2\x96\x80";

TEST(CellEncoder, FirstPaintThenOnlyChangedCells) {
    Tiny t;
    CellScreen screen;
    screen.reset(4, 1);  // a 4x1 terminal: the 4:3 box is 3 cells wide, at the left
    const CellEncoder encoder(TerminalColours::truecolor);
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen),
              "\033[0m\033[48;2;0;0;0m\033[2J"
              "\033[1;1H\033[38;2;16;32;48m\033[48;2;0;0;255m" + HALF +
              "\033[38;2;255;0;0m\033[48;2;255;255;255m" + HALF +
              "\033[38;2;0;255;0m\033[48;2;95;135;175m" + HALF);
    // Nothing changed: nothing to send.
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen), "");
    // One pixel (the lower half of the last cell) changes.
    t.pixels[5] = 1;
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen),
              "\033[1;3H\033[38;2;0;255;0m\033[48;2;255;0;0m" + HALF);
    // After a resize the whole screen is painted again.
    screen.reset(4, 1);
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen).rfind("\033[0m\033[48;2;0;0;0m\033[2J", 0), 0u);
}

TEST(CellEncoder, CubeColoursWithoutTruecolor) {
    Tiny t;
    CellScreen screen;
    screen.reset(4, 1);
    const CellEncoder encoder(TerminalColours::cube256);
    EXPECT_EQ(encoder.encode(t.pixels, 3, 2, t.rgb, screen),
              "\033[0m\033[48;5;16m\033[2J"
              "\033[1;1H\033[38;5;17m\033[48;5;21m" + HALF +
              "\033[38;5;196m\033[48;5;231m" + HALF +
              "\033[38;5;46m\033[48;5;67m" + HALF);
}

TEST(CellEncoder, CubeIndexPicksTheNearestLevels) {
    struct Case { std::uint32_t rgb; int index; };
    const Case cases[] = {{0x000000, 16}, {0xFFFFFF, 231}, {0x5F87AF, 67}, {0x2F2F2F, 16},  {0x303030, 59},
                          {0xFA0000, 196}, {0x0000F4, 21}};
    for (const Case& k : cases) EXPECT_EQ(CellEncoder::cube_index(k.rgb), k.index) << std::hex << k.rgb;
}

TEST(CellEncoder, PictureBoxIsCentredAtFourToThree) {
    struct Case { int columns, rows; PictureBox box; };
    const Case cases[] = {
        {100, 30, {10, 0, 80, 30}},  // wide: bars left and right
        {80, 60, {0, 15, 80, 30}},   // tall: bars above and below
        {8, 3, {0, 0, 8, 3}},
        {2, 1, {0, 0, 0, 0}},        // too small to show anything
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
