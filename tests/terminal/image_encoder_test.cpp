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

// Kitty: each escape's payload, joined and base64-decoded, is a PNG of the
// frame's indices and the palette.
TEST(KittyImage, TheStreamIsTheFrameInExactColours) {
    Fixture f;
    ImageBox box;
    box.columns = 97;
    box.rows = 35;
    const std::string out = kitty_image(f.frame, f.rgb, box);
    std::string payload;
    std::size_t at = 0;
    int escapes = 0;
    bool last = false;
    while (at < out.size()) {
        ASSERT_EQ(out.compare(at, 3, "\033_G"), 0);
        const std::size_t semicolon = out.find(';', at), end = out.find("\033\\", at);
        const std::string keys = out.substr(at + 3, semicolon - at - 3);
        if (escapes == 0) {
            EXPECT_EQ(keys, "a=T,f=100,i=1,p=1,q=2,C=1,c=97,r=35,m=1");
        }
        ASSERT_FALSE(last);
        last = keys.find("m=0") != std::string::npos;
        EXPECT_LE(end - semicolon - 1, 4096u);
        payload += out.substr(semicolon + 1, end - semicolon - 1);
        at = end + 2;
        ++escapes;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(escapes, 1);
    // Base64, then the PNG: its chunks (each with its CRC), the palette, and
    // the rows inflated, each a filter byte of 0 and the frame's indices.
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
    const auto be32 = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[i]) << 24 |
                                          static_cast<std::uint8_t>(png[i + 1]) << 16 |
                                          static_cast<std::uint8_t>(png[i + 2]) << 8 | static_cast<std::uint8_t>(png[i + 3]));
    };
    std::map<std::string, std::string> chunks;
    std::vector<std::string> order;
    for (std::size_t i = 8; i + 12 <= png.size();) {
        const std::uint32_t size = be32(i);
        ASSERT_LE(i + 12 + size, png.size());
        const std::string kind = png.substr(i + 4, 4);
        const auto* start = reinterpret_cast<const Bytef*>(png.data() + i + 4);
        EXPECT_EQ(be32(i + 8 + size), crc32(0, start, size + 4)) << kind;
        chunks[kind] = png.substr(i + 8, size);
        order.push_back(kind);
        i += 12 + size;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(chunks["IHDR"], std::string("\0\0\x01\x40\0\0\0\xc8\x08\x03\0\0\0", 13));
    ASSERT_EQ(chunks["PLTE"].size(), 768u);
    for (int i = 0; i < 256; ++i) {
        const auto* c = reinterpret_cast<const std::uint8_t*>(chunks["PLTE"].data() + 3 * i);
        EXPECT_EQ(static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]), f.rgb[i]) << "entry " << i;
    }
    std::vector<std::uint8_t> rows(321 * 200);
    uLongf size = rows.size();
    const std::string& idat = chunks["IDAT"];
    ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
    ASSERT_EQ(size, rows.size());
    for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(rows[static_cast<std::size_t>(y) * 321], 0) << "row " << y;
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(rows[static_cast<std::size_t>(y) * 321 + 1 + x], f.frame[static_cast<std::size_t>(y) * 320 + x])
                << "pixel " << x << "," << y;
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
