// What the shells share: where the picture goes, the window's size when it
// opens, and the exit status after the credits.
#include <gtest/gtest.h>

#include <string>

#include "effects/palette.hpp"
#include "expected_pictures.hpp"
#include "host/dac_colours.hpp"
#include "host/final_status.hpp"
#include "host/picture_box.hpp"
#include "host/window_size.hpp"

namespace ringzoom {
namespace {

TEST(WindowSize, WholeMultiplesThatFitOrTheFourByThreeBoxOfATinyDesktop) {
    struct Case {
        int desktop_w, desktop_h, scale;
        int width, height;
        std::string note;
    };
    const Case cases[] = {
        // The default: the largest multiple in 80 % of the desktop.
        {1920, 1080, 0, 960, 720, ""},
        {3840, 2160, 0, 2240, 1680, ""},
        {400, 300, 0, 320, 240, ""},
        {0, 0, 0, 960, 720, ""},  // not known: as if 1280x960
        // No multiple fits 80 % of it: the 4:3 box that does.
        {399, 299, 0, 316, 237, ""},
        {200, 150, 0, 160, 120, ""},
        {300, 100, 0, 104, 78, ""},
        // Portrait desktops: the width limits (80 % of it, in whole units).
        {1080, 1920, 0, 640, 480, ""},
        {1200, 1920, 0, 960, 720, ""},
        {1199, 1920, 0, 640, 480, ""},
        {768, 1366, 0, 320, 240, ""},
        {399, 1000, 0, 316, 237, ""},
        // Asked for, and it fits the whole desktop (not only 80 % of it).
        {1920, 1080, 4, 1280, 960, ""},
        {320, 240, 1, 320, 240, ""},
        {0, 0, 16, 5120, 3840, ""},  // not known: as asked
        // Too large: the largest that fits, said.
        {1920, 1080, 5, 1280, 960, "--scale 5 is larger than the 1920x1080 desktop: --scale 4 instead"},
        {1920, 1080, 16, 1280, 960, "--scale 16 is larger than the 1920x1080 desktop: --scale 4 instead"},
        // Smaller than one unit: the 4:3 box of the whole desktop, said.
        {200, 150, 1, 200, 150, "--scale 1 is larger than the 200x150 desktop: a 200x150 window instead"},
        {319, 480, 2, 316, 237, "--scale 2 is larger than the 319x480 desktop: a 316x237 window instead"},
        {2, 2, 1, 4, 3, "--scale 1 is larger than the 2x2 desktop: a 4x3 window instead"},
        {1080, 1920, 4, 960, 720, "--scale 4 is larger than the 1080x1920 desktop: --scale 3 instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktop_w) + "x" + std::to_string(c.desktop_h) + " --scale " +
                     std::to_string(c.scale));
        const WindowSize size = first_window_size(c.desktop_w, c.desktop_h, c.scale);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.note, c.note);
    }
}

TEST(PictureBox, TheLargestBoxOfItsShapeCentredWithTheOddLeftoverOnTheFarSide) {
    struct Case {
        int room_w, room_h, aspect_w, aspect_h;
        Rounding rounding;
        PictureRect expected;
    };
    const Rounding down = Rounding::down, nearest = Rounding::nearest;
    const Case cases[] = {
        {640, 480, 4, 3, down, {0, 0, 640, 480}},
        {1920, 1080, 4, 3, down, {240, 0, 1440, 1080}},     // height-limited: bars left and right
        {1080, 1920, 4, 3, down, {0, 555, 1080, 810}},      // width-limited: bars above and below
        {645, 480, 4, 3, down, {2, 0, 640, 480}},           // 5 left over: 2 left, 3 right
        {640, 487, 4, 3, down, {0, 3, 640, 480}},           // 7 left over: 3 above, 4 below
        {641, 481, 4, 3, down, {0, 0, 641, 480}},           // the height from the width, rounded down
        {643, 481, 4, 3, down, {1, 0, 641, 481}},           // the width from the height, rounded down
        {1, 5, 4, 3, down, {0, 0, 0, 0}},                   // a height under one: empty
        {0, 0, 4, 3, down, {0, 0, 0, 0}},
        {65, 24, 8, 3, nearest, {0, 0, 64, 24}},            // the cells, 8 columns to 3 rows
        {80, 24, 8, 3, nearest, {8, 0, 64, 24}},
        {50, 16, 8, 3, nearest, {3, 0, 43, 16}},            // 16 rows: 42.67 columns, to the nearest
        {40, 24, 8, 3, nearest, {0, 4, 40, 15}},            // 40 * 3 / 8 = 15 rows
        {41, 24, 8, 3, nearest, {0, 4, 40, 15}},            // 15 rows give 40 columns (40.0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room_w) + "x" + std::to_string(c.room_h) + " at " + std::to_string(c.aspect_w) +
                     ":" + std::to_string(c.aspect_h));
        const PictureRect r = aspect_box(c.room_w, c.room_h, c.aspect_w, c.aspect_h, c.rounding);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

TEST(PictureBox, AtMostAWholeMultipleOfTheUnitCentredInTheWholeOutput) {
    struct Case {
        int w, h, scale;
        PictureRect expected;
    };
    const Case cases[] = {
        {1000, 800, 2, {180, 160, 640, 480}},
        {1001, 801, 2, {180, 160, 640, 480}},   // odd leftovers: the extra pixel on the far side
        {1920, 1080, 1, {800, 420, 320, 240}},
        {1920, 1080, 5, {240, 0, 1440, 1080}},  // larger than the output: as large as fits
        {1920, 1080, 0, {240, 0, 1440, 1080}},  // 0: as large as fits
        {500, 200, 3, {117, 0, 266, 200}},      // narrower than a unit's height: the box of the output
        {300, 900, 2, {0, 337, 300, 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at most " + std::to_string(c.scale));
        const PictureRect r = picture_rect_at_most(c.w, c.h, c.scale);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

TEST(PictureBox, ThePrescaleIsTheLeastWholeFactorThatReachesTheOutput) {
    struct Case { int source, output, factor; };
    const Case cases[] = {{320, 320, 1}, {320, 100, 1}, {320, 321, 2}, {320, 640, 2}, {320, 641, 3},
                          {200, 480, 3}, {200, 400, 2}, {200, 1080, 6}, {200, 1, 1}, {320, 3840, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(prescale_factor(c.source, c.output), c.factor) << c.source << " to " << c.output;
}

TEST(DacColours, EachEntryIsItsThreeLevelsWidenedInTheirOrder) {
    // The demo's palette, and one whose entries have three different
    // levels in each of every order, so no channel can stand in for another.
    Palette demo{}, mixed{};
    build_palette(demo);
    for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
        mixed[3 * i] = static_cast<std::uint8_t>(i % 64);
        mixed[3 * i + 1] = static_cast<std::uint8_t>((i * 7 + 21) % 64);
        mixed[3 * i + 2] = static_cast<std::uint8_t>((i * 13 + 42) % 64);
    }
    for (const Palette* dac : {&demo, &mixed}) {
        const auto rgb = dac_rgb888(*dac);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(rgb[i], testing::packed(testing::shown_colour(*dac, i))) << "entry " << i;
    }
    EXPECT_EQ(testing::widened_level(0), 0);  // the widening's ends
    EXPECT_EQ(testing::widened_level(63), 255);
}

TEST(FinalStatus, TheDemosOwnUnlessItsCreditsWereLost) {
    struct Case { int demo_status; bool text_lost; int status; };
    const Case cases[] = {
        {0, false, 0},    // the credits written
        {0, true, 1},     // the credits lost: no success
        {-1, false, 255}, // the allocation failure, as every system shows -1
        {-1, true, 255},  // its message lost: still the failure's own status
        {1, true, 1},
        {256, false, 0},  // only the low byte reaches the parent
    };
    for (const Case& c : cases)
        EXPECT_EQ(final_status(c.demo_status, c.text_lost), c.status) << c.demo_status << (c.text_lost ? ", lost" : "");
}

}  // namespace
}  // namespace ringzoom
