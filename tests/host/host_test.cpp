// What the desktop shells share: the window's size when it opens.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace ringzoom
