// The terminal's images: Sixel decoded back (by a small decoder of the
// test's own) into the frame's nearest-neighbour picture, pixel for pixel,
// at odd sizes and with few colour registers; kitty's stream decoded
// (base64, zlib) into the frame's exact colours; the 4:3 box; and the
// terminal's answers told apart from keys.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "shells/terminal/image_encoder.hpp"
#include "shells/terminal/terminal_replies.hpp"

namespace ringzoom {
namespace {

struct Fixture {
    Frame frame{};
    std::uint32_t rgb[256] = {};
    Fixture() {
        std::mt19937 random(7);
        for (auto& p : frame) p = static_cast<std::uint8_t>(random());
        for (int i = 0; i < 256; ++i) rgb[i] = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
    }
};

// What a Sixel image paints: each pixel's register, and each register's
// colour in percent.
struct SixelPicture {
    int width = 0, height = 0;
    std::vector<int> pixels;  // -1: not painted
    std::map<int, std::uint32_t> percent;  // register -> 0xRRGGBB in percent
};

int number(const std::string& s, std::size_t& at) {
    int n = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') n = n * 10 + (s[at++] - '0');
    return n;
}

SixelPicture decode_sixel(std::string_view view) {
    const std::string s(view);
    SixelPicture pic;
    std::size_t at = s.find('q');
    EXPECT_EQ(s.rfind("\033P", 0), 0u);
    EXPECT_NE(at, std::string::npos);
    ++at;
    EXPECT_EQ(s[at], '"');  // the raster attributes: pan;pad;width;height
    ++at;
    int raster[4] = {};
    for (int i = 0; i < 4; ++i) {
        raster[i] = number(s, at);
        if (i < 3) {
            EXPECT_EQ(s[at++], ';');
        }
    }
    pic.width = raster[2];
    pic.height = raster[3];
    pic.pixels.assign(static_cast<std::size_t>(pic.width) * pic.height, -1);
    int x = 0, band = 0, reg = 0;
    while (at < s.size()) {
        const char c = s[at];
        if (c == '\033') break;
        if (c == '#') {
            ++at;
            reg = number(s, at);
            if (at < s.size() && s[at] == ';') {
                ++at;
                EXPECT_EQ(number(s, at), 2);
                ++at;
                const int r = number(s, at);
                ++at;
                const int g = number(s, at);
                ++at;
                const int b = number(s, at);
                pic.percent[reg] = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
            }
            continue;
        }
        if (c == '$') { x = 0; ++at; continue; }
        if (c == '-') { x = 0; band += 6; ++at; continue; }
        int repeat = 1;
        if (c == '!') {
            ++at;
            repeat = number(s, at);
        }
        const int bits = s[at] - '?';
        EXPECT_GE(bits, 0);
        EXPECT_LE(bits, 63);
        for (int n = 0; n < repeat; ++n, ++x)
            for (int k = 0; k < 6; ++k)
                if (bits & 1 << k) {
                    EXPECT_LT(x, pic.width);
                    EXPECT_LT(band + k, pic.height);
                    if (x < pic.width && band + k < pic.height)
                        pic.pixels[static_cast<std::size_t>(band + k) * pic.width + x] = reg;
                }
        ++at;
    }
    EXPECT_EQ(s.substr(s.size() - 2), "\033\\");
    return pic;
}

std::uint32_t in_percent(std::uint32_t c) {
    const auto p = [](std::uint32_t v) { return (v * 100 + 127) / 255; };
    return p(c >> 16 & 0xFF) << 16 | p(c >> 8 & 0xFF) << 8 | p(c & 0xFF);
}

// A frame of blocks and stripes: runs of one colour across columns and
// rows, whole rows of one (runs as wide as the image), and the demo's
// kind of gradients, where the random frame has almost none.
Fixture blocky() {
    Fixture f;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            f.frame[static_cast<std::size_t>(y) * 320 + x] =
                static_cast<std::uint8_t>(y < 20 ? 9 : y < 120 ? (x / 9 ^ y / 7) * 37 : x / 3 + y % 5);
    return f;
}

// One register in every column of the frame, and every other row another
// in the first column: in each band the first has a place in every column
// run, and is placed once more (written, not counted) right before the
// second's first place in memory, which must still be drawn.
Fixture one_register_in_every_column() {
    Fixture f;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) f.frame[static_cast<std::size_t>(y) * 320 + x] = y % 2 && x == 0 ? 6 : 5;
    return f;
}

TEST(SixelEncoder, EveryPixelIsTheNearestFramePixelAtAnySize) {
    for (const Fixture& f : {Fixture{}, blocky(), one_register_in_every_column()}) {
        SixelEncoder encoder(256);
        for (const auto& [w, h] : {std::pair{320, 240}, {1, 1}, {7, 5}, {333, 250}, {641, 481}, {960, 720}, {160, 100},
                                   {640, 400}, {2400, 1800}}) {
            ImageBox box;
            box.width_px = w;
            box.height_px = h;
            const SixelPicture pic = decode_sixel(encoder.encode(f.frame, f.rgb, box));
            ASSERT_EQ(pic.width, w);
            ASSERT_EQ(pic.height, h);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int expected = f.frame[static_cast<std::size_t>(y * 200 / h) * 320 + x * 320 / w];
                    wrong += pic.pixels[static_cast<std::size_t>(y) * w + x] != expected;
                }
            EXPECT_EQ(wrong, 0) << w << "x" << h;
            for (int i = 0; i < 256; ++i) EXPECT_EQ(pic.percent.at(i), in_percent(f.rgb[i])) << "register " << i;
        }
    }
}

// Entries of one colour share a register (the demo's palette has 184
// colours in its 256 entries): each pixel still shows its entry's colour, and
// only the registers in use are defined.
TEST(SixelEncoder, EntriesOfOneColourShareARegister) {
    Fixture f;
    for (int i = 0; i < 256; ++i) f.rgb[i] = f.rgb[i / 3 * 3];  // three entries a colour
    SixelEncoder encoder(256);
    ImageBox box;
    box.width_px = 641;
    box.height_px = 481;
    const SixelPicture pic = decode_sixel(encoder.encode(f.frame, f.rgb, box));
    int wrong = 0;
    for (int y = 0; y < box.height_px; ++y)
        for (int x = 0; x < box.width_px; ++x) {
            const int entry = f.frame[static_cast<std::size_t>(y * 200 / box.height_px) * 320 + x * 320 / box.width_px];
            const int reg = pic.pixels[static_cast<std::size_t>(y) * box.width_px + x];
            wrong += reg != entry / 3 * 3 || pic.percent.at(reg) != in_percent(f.rgb[entry]);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pic.percent.size(), 86u);  // 0, 3, ..., 255
}

TEST(SixelEncoder, FewerRegistersTakeTheNearestHeldColour) {
    Fixture f;
    for (const int registers : {16, 2}) {
        SixelEncoder encoder(registers);
        ImageBox box;
        box.width_px = 320;
        box.height_px = 200;
        const SixelPicture pic = decode_sixel(encoder.encode(f.frame, f.rgb, box));
        EXPECT_EQ(static_cast<int>(pic.percent.size()), registers);
        for (std::size_t i = 0; i < pic.pixels.size(); ++i) {
            const int reg = pic.pixels[i];
            ASSERT_GE(reg, 0);
            ASSERT_LT(reg, registers);
            // No held colour is nearer the pixel's own than the one it got.
            const std::uint32_t want = f.rgb[f.frame[i]];
            const auto d = [&](int r) {
                const std::uint32_t c = f.rgb[r * 255 / (registers - 1)];
                const int dr = int(c >> 16 & 255) - int(want >> 16 & 255), dg = int(c >> 8 & 255) - int(want >> 8 & 255),
                          db = int(c & 255) - int(want & 255);
                return dr * dr + dg * dg + db * db;
            };
            for (int r = 0; r < registers; ++r) ASSERT_LE(d(reg), d(r)) << "pixel " << i;
        }
    }
}

// A kitty stream taken apart: each escape's payload, joined and
// base64-decoded, is a PNG (each chunk with its CRC) of paletted rows, each
// a filter byte of 0 and its indices.
struct KittyPicture {
    std::string first_keys;
    std::uint32_t width = 0, height = 0;
    std::uint32_t palette[256] = {};
    std::vector<std::uint8_t> indices;  // width x height
    std::uint32_t colour(std::uint32_t x, std::uint32_t y) const { return palette[indices[y * width + x]]; }
};

void take_apart(const std::string& out, KittyPicture& picture) {
    std::string payload;
    std::size_t at = 0;
    int escapes = 0;
    bool last = false;
    while (at < out.size()) {
        ASSERT_EQ(out.compare(at, 3, "\033_G"), 0);
        const std::size_t semicolon = out.find(';', at), end = out.find("\033\\", at);
        const std::string keys = out.substr(at + 3, semicolon - at - 3);
        if (escapes == 0) picture.first_keys = keys;
        ASSERT_FALSE(last);
        last = keys.find("m=0") != std::string::npos;
        EXPECT_LE(end - semicolon - 1, 4096u);
        payload += out.substr(semicolon + 1, end - semicolon - 1);
        at = end + 2;
        ++escapes;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(escapes, 1);
    std::string png;
    unsigned value = 0;
    int bits = 0;
    for (const char c : payload) {
        if (c == '=') break;
        const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(table, c);
        ASSERT_NE(p, nullptr);
        value = value << 6 | static_cast<unsigned>(p - table);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            png += static_cast<char>(value >> bits & 0xFF);
        }
    }
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    const auto be32 = [](const std::string& bytes, std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]) << 24 |
                                          static_cast<std::uint8_t>(bytes[i + 1]) << 16 |
                                          static_cast<std::uint8_t>(bytes[i + 2]) << 8 |
                                          static_cast<std::uint8_t>(bytes[i + 3]));
    };
    std::map<std::string, std::string> chunks;
    std::vector<std::string> order;
    for (std::size_t i = 8; i + 12 <= png.size();) {
        const std::uint32_t size = be32(png, i);
        ASSERT_LE(i + 12 + size, png.size());
        const std::string kind = png.substr(i + 4, 4);
        const auto* start = reinterpret_cast<const Bytef*>(png.data() + i + 4);
        EXPECT_EQ(be32(png, i + 8 + size), crc32(0, start, size + 4)) << kind;
        chunks[kind] = png.substr(i + 8, size);
        order.push_back(kind);
        i += 12 + size;
    }
    ASSERT_EQ(order, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    const std::string& header = chunks["IHDR"];
    ASSERT_EQ(header.size(), 13u);
    picture.width = be32(header, 0);
    picture.height = be32(header, 4);
    EXPECT_EQ(header.substr(8), std::string("\x08\x03\0\0\0", 5));  // 8 bits, paletted
    ASSERT_EQ(chunks["PLTE"].size(), 768u);
    for (int i = 0; i < 256; ++i) {
        const auto* c = reinterpret_cast<const std::uint8_t*>(chunks["PLTE"].data() + 3 * i);
        picture.palette[i] = static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
    }
    const std::size_t stride = picture.width + 1;
    std::vector<std::uint8_t> rows(stride * picture.height);
    uLongf size = rows.size();
    const std::string& idat = chunks["IDAT"];
    ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
    ASSERT_EQ(size, rows.size());
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        ASSERT_EQ(rows[y * stride], 0) << "row " << y;
        picture.indices.insert(picture.indices.end(), rows.begin() + y * stride + 1, rows.begin() + (y + 1) * stride);
    }
}

// Over cells that kitty_layout finds no whole factors for: the frame itself,
// its indices and the palette as they are.
TEST(KittyImage, TheStreamIsTheFrameInExactColours) {
    Fixture f;
    ImageBox box;
    box.columns = 97;
    box.rows = 35;
    KittyPicture picture;
    ASSERT_NO_FATAL_FAILURE(take_apart(kitty_image(f.frame, f.rgb, box), picture));
    EXPECT_EQ(picture.first_keys, "a=T,f=100,i=1,p=1,q=2,C=1,c=97,r=35,m=1");
    ASSERT_EQ(picture.width, 320u);
    ASSERT_EQ(picture.height, 200u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(picture.palette[i], f.rgb[i]) << "entry " << i;
    for (std::size_t i = 0; i < 64000; ++i) ASSERT_EQ(picture.indices[i], f.frame[i]) << "pixel " << i;
}

// The image is the cells divided by whole factors; scaled up by them, the
// picture inside it is exactly 4:3, holds every source pixel (nearest
// neighbour), and the margins round it are black. The palette has a black
// entry, or a colour twice (one of the two is made black and its pixels take
// the other), or neither: then the frame itself.
TEST(KittyImage, ThePictureIsExactlyFourByThreeOnceScaled) {
    enum class Palette { black_entry, a_colour_twice, all_distinct };
    struct Case {
        int cells_w, cells_h;
        Palette palette;
        std::uint32_t image_w, image_h, x, y, w, h;  // what kitty is sent: image, picture in it
    };
    const Case cases[] = {
        // 100x36 cells of 9x19: 900x684, a 900x675 picture, drawn 2x3.
        {900, 684, Palette::a_colour_twice, 450, 228, 0, 1, 450, 225},
        {900, 684, Palette::black_entry, 450, 228, 0, 1, 450, 225},
        // 80x23 cells of 9x17: 720x391 has no factors that keep 200 rows in
        // a 390-high picture: the cells' own pixels, 520x390 in them.
        {720, 391, Palette::a_colour_twice, 720, 391, 100, 0, 520, 390},
        // 640x400: 532x399 (no smaller image holds a 4:3 picture of 320x200).
        {640, 400, Palette::black_entry, 640, 400, 54, 0, 532, 399},
        // 85x32 cells of 9x18 (kitty's own under Xvfb): 765x576 holds
        // 764x573 only at its own size; 760x570, drawn 1x2, takes half the
        // pixels for 0.5 % less picture.
        {765, 576, Palette::a_colour_twice, 765, 288, 2, 1, 760, 285},
        // Cells at 4:3 to the pixel: the frame itself fills them.
        {800, 600, Palette::black_entry, 320, 200, 0, 0, 320, 200},
        // No entry can be black: the frame itself over the cells.
        {900, 684, Palette::all_distinct, 320, 200, 0, 0, 320, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cells_w) + "x" + std::to_string(c.cells_h) + " palette " +
                     std::to_string(static_cast<int>(c.palette)));
        Fixture f;
        for (auto& p : f.frame) p = static_cast<std::uint8_t>(p % 16);  // entries 0 to 15 only
        for (int i = 0; i < 256; ++i) f.rgb[i] = 0x010101u * static_cast<std::uint32_t>(i + 1);  // none black
        if (c.palette == Palette::black_entry) f.rgb[200] = 0;
        if (c.palette == Palette::a_colour_twice) f.rgb[7] = f.rgb[3];
        ImageBox box;
        box.columns = 10;
        box.rows = 10;
        box.kitty = kitty_layout(c.cells_w, c.cells_h);
        KittyPicture picture;
        ASSERT_NO_FATAL_FAILURE(take_apart(kitty_image(f.frame, f.rgb, box), picture));
        ASSERT_EQ(picture.width, c.image_w);
        ASSERT_EQ(picture.height, c.image_h);
        if (c.image_w != 320) {
            ASSERT_EQ(c.cells_w % c.image_w, 0u);
            ASSERT_EQ(c.cells_h % c.image_h, 0u);
            EXPECT_EQ(c.w * (c.cells_w / c.image_w) * 3, c.h * (c.cells_h / c.image_h) * 4);
        }
        for (std::uint32_t y = 0; y < c.image_h; ++y)
            for (std::uint32_t x = 0; x < c.image_w; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const std::uint32_t sx = (x - c.x) * 320 / c.w, sy = (y - c.y) * 200 / c.h;
                const std::uint32_t wanted = inside ? f.rgb[f.frame[sy * 320 + sx]] : 0;
                ASSERT_EQ(picture.colour(x, y), wanted) << x << "," << y;
            }
    }
}

TEST(ImageBox, FourByThreeAsLargeAsFitsAboveTheLastRowCentred) {
    struct Case {
        int columns, rows, width_px, height_px;
    };
    for (const Case c : {Case{100, 36, 804, 616}, Case{80, 24, 0, 0}, Case{200, 20, 1600, 400},
                         Case{30, 60, 300, 1200}, Case{1, 2, 10, 20}}) {
        TerminalGeometry g{c.columns, c.rows, c.width_px, c.height_px};
        const ImageBox b = image_box(g);
        const int cw = g.cell_w(), ch = g.cell_h();
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        EXPECT_LE(b.width_px, c.columns * cw);
        EXPECT_LE(b.height_px, (c.rows - 1 > 0 ? c.rows - 1 : 1) * ch);
        EXPECT_LE(std::abs(b.width_px * 3 - b.height_px * 4), 4);
        // As large as fits: one side reaches the room's edge.
        EXPECT_TRUE(b.width_px >= c.columns * cw - 1 || b.height_px >= (c.rows - 1) * ch - 1);
        EXPECT_LE(b.column + b.columns, c.columns);
        EXPECT_LE(b.row + b.rows, c.rows > 1 ? c.rows - 1 : 1);
        EXPECT_LE(std::abs((c.columns - b.columns) - 2 * b.column), 1);
    }
}

TEST(ImageBox, NoLargerThanTheTerminalTakesAndCentredInTheRoom) {
    struct Case {
        int columns, rows, width_px, height_px, max_w, max_h;
        int width, height, column, row;
    };
    const Case cases[] = {
        // xterm's own largest Sixel image in a 2000x1600 window: 1000x750.
        {200, 80, 2000, 1600, 1000, 1000, 1000, 750, 50, 20},
        // A limit taller than wide.
        {100, 50, 1600, 1000, 600, 900, 600, 450, 31, 13},
        // A terminal that says it is 65535x65535 pixels, the shell's own cap.
        {200, 100, 65535, 65535, MAX_SIXEL_SIDE, MAX_SIXEL_SIDE, 4096, 3072, 93, 47},
        // A limit larger than the room: the room.
        {100, 36, 800, 576, 1000, 1000, 746, 560, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " at most " + std::to_string(c.max_w) +
                     "x" + std::to_string(c.max_h));
        const ImageBox b = image_box(TerminalGeometry{c.columns, c.rows, c.width_px, c.height_px}, c.max_w, c.max_h);
        EXPECT_EQ(b.width_px, c.width);
        EXPECT_EQ(b.height_px, c.height);
        EXPECT_EQ(b.column, c.column);
        EXPECT_EQ(b.row, c.row);
    }
}

TEST(ReplyParser, AnswersAreToldApartFromKeys) {
    using K = TerminalReply::Kind;
    struct Case {
        std::string bytes;
        std::vector<K> kinds;
        std::vector<int> numbers;  // of the last answer
    };
    const Case cases[] = {
        {"\033[?63;1;2;4;6c", {K::device_attributes}, {63, 1, 2, 4, 6}},
        {"\033[?1;0;256S", {K::colour_registers}, {256}},
        {"\033[?2;0;800;612S", {K::sixel_geometry}, {800, 612}},
        {"\033[?1;3;0S", {K::other}, {}},  // the query failed
        {"\033_Gi=31;OK\033\\", {K::kitty_graphics}, {}},
        {"\033[0n", {K::status_ok}, {}},
        {"\033[4;616;804t", {K::other}, {}},
        {"q", {K::key}, {}},
        {"\033[A", {K::key}, {}},         // an arrow
        {"\033[15~", {K::key}, {}},       // F5
        {"\033OP", {K::key}, {}},         // F1
        {"\033x", {K::key}, {}},          // Alt+x
        {"\033[0nq\033[0n", {K::status_ok, K::key, K::status_ok}, {}},
    };
    for (const Case& c : cases) {
        ReplyParser parser;
        std::vector<K> kinds;
        TerminalReply last;
        for (const char b : c.bytes) {
            const TerminalReply r = parser.feed(static_cast<unsigned char>(b));
            if (r.kind != K::none) {
                kinds.push_back(r.kind);
                last = r;
            }
        }
        EXPECT_EQ(kinds, c.kinds) << c.bytes.substr(1);
        if (!c.numbers.empty()) {
            EXPECT_EQ(last.numbers, c.numbers) << c.bytes.substr(1);
        }
        EXPECT_FALSE(parser.in_sequence());
    }
    // Kitty's refusal is an answer, not OK.
    ReplyParser parser;
    TerminalReply r;
    for (const char b : std::string("\033_Gi=31;EINVAL:bad\033\\")) r = parser.feed(static_cast<unsigned char>(b));
    EXPECT_EQ(r.kind, K::kitty_graphics);
    EXPECT_FALSE(r.ok);
    // Esc alone: a key once nothing follows.
    EXPECT_EQ(parser.feed(0x1B).kind, K::none);
    EXPECT_TRUE(parser.in_sequence());
    EXPECT_EQ(parser.flush().kind, K::key);
    EXPECT_FALSE(parser.in_sequence());
}

}  // namespace
}  // namespace ringzoom
