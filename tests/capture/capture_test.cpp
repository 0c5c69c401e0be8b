// ringzoom-capture end to end: its output decoded with libpng and giflib and
// compared with the demo's frames; its answers to bad input.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>
#include <pwd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "effects/palette.hpp"
#include "expected_pictures.hpp"
#include "reference_frames.hpp"
#include "run_process.hpp"
#include "shells/capture/encoders.hpp"
#include "host/dac_colours.hpp"
#include "host/picture_scaler.hpp"
#include "vga/retrace_timing.hpp"

namespace ringzoom {
namespace {

using testing::ProcessResult;
using testing::TempDir;

// RINGZOOM_CAPTURE in the environment tries another build (an older one, to
// see a test fail before a fix).
const std::string CAPTURE = std::getenv("RINGZOOM_CAPTURE") ? std::getenv("RINGZOOM_CAPTURE") : RINGZOOM_CAPTURE_BINARY;

// The vector is taken by value so that the program's path can go in front as element 0 without
// touching the caller's list. Tests that need a shell, a limit, a signal or an environment call
// run_process themselves and put CAPTURE in the command.
ProcessResult capture(std::vector<std::string> args) {
    args.insert(args.begin(), CAPTURE);
    return testing::run_process(args);
}

// Computed on the first call and kept for the whole process, as several tests read it. Frame n of
// the tool is element n - 1 here, so 260 is the last frame number that can be compared this way; a
// test that needs a later one must raise the count.
const std::vector<testing::FrameStages>& reference() {
    static const auto frames = testing::reference_frames(260);
    return frames;
}

Palette demo_palette() {
    Palette p{};
    build_palette(p);
    return p;
}

// A run's output comes back as a std::string, so frames are turned into the same type to be
// compared whole. The length comes from the iterators, not from a terminator, so pixels of index 0
// do not cut it short.
std::string frame_bytes(const Frame& f) { return {f.begin(), f.end()}; }

// Each pixel of the frame as a `scale` x `scale` square of its index.
std::vector<std::uint8_t> repeated(const Frame& f, int scale) {
    std::vector<std::uint8_t> out;
    // Integer division does the repeating. With scale 2, output columns 0 and 1 read source column
    // 0, columns 2 and 3 read column 1, and rows go the same way, so the result is row by row, as
    // decode_png returns a palette image.
    for (int y = 0; y < SCREEN_HEIGHT * scale; ++y)
        for (int x = 0; x < SCREEN_WIDTH * scale; ++x) out.push_back(f[(y / scale) * SCREEN_WIDTH + x / scale]);
    return out;
}

TEST(Capture, RawFramesAreThePipelinesFramesForEachStage) {
    const std::pair<const char*, Stage> stages[] = {
        {"shown", Stage::shown}, {"rings", Stage::rings}, {"rotozoom", Stage::rotozoom}};
    for (const auto& [name, stage] : stages) {
        SCOPED_TRACE(name);
        const ProcessResult r = capture({"-o", "-", "-f", "raw", "-n", "180", "--stage", name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The size is asserted before the loop because substr throws when its start is past the
        // end of the string. A short output then ends the test with the two sizes instead of an
        // exception.
        ASSERT_EQ(r.out.size(), 180 * FRAME_BYTES);
        for (int i = 0; i < 180; ++i)
            ASSERT_EQ(r.out.substr(i * FRAME_BYTES, FRAME_BYTES), frame_bytes(stage_of(reference()[i], stage)))
                << "frame " << i + 1;
    }
}

TEST(Capture, LateStartGivesTheSameFramesAsARunFromOne) {
    const ProcessResult r = capture({"-o", "-", "-f", "raw", "--start", "250", "-n", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 10 * FRAME_BYTES);
    // Frames 250 to 259 are elements 249 to 258, which still lie inside the 260 frames that
    // reference() holds.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.out.substr(i * FRAME_BYTES, FRAME_BYTES), frame_bytes(reference()[249 + i].shown)) << i;
}

// 64-bit FNV-1a: XOR the byte in first, then multiply, with the product wrapping at 64 bits as
// unsigned arithmetic does. The result must agree digit for digit with the text the frame hash
// program prints, so neither the order of the two steps nor the format may change on one side
// alone.
std::string fnv1a_hex(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    // The byte is read as unsigned char: where char is signed, a value of 128 or more would be
    // sign-extended and flip the upper 56 bits of the hash as well.
    for (const unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the terminator. Zero padding keeps the text 16 characters long even for a
    // small hash, which the comparison by column position relies on.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

TEST(Capture, ALateStartGivesTheFullRunsFramesInEveryStage) {
    // The full run: the demo from frame 1, hashed frame by frame. 60001 is
    // where phase has lost precision (its steps are uneven by 0.4 %).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const long long starts[] = {20001};  // the full run is slow under the sanitizers
#else
    const long long starts[] = {20001, 60001};
#endif
    // Three frames are captured from each start, so the full run has to reach two frames past the
    // largest one: 60003 for a start of 60001. The starts must stay in rising order, as the last
    // element is taken for the largest.
    const long long last = starts[std::size(starts) - 1] + 2;
    const ProcessResult full = testing::run_process({RINGZOOM_FRAME_HASHES_BINARY, std::to_string(last)});
    ASSERT_EQ(full.status, 0);
    std::vector<std::string> lines;
    // Cuts the output at its newlines; text after the last newline would be dropped. The count
    // asserted below shows that there is one line for each frame, which makes the indexing by
    // frame number valid.
    for (std::size_t at = 0, end; (end = full.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(full.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(last));
    const char* stages[] = {"rings", "rotozoom", "shown"};
    for (const long long start : starts) {
        for (int stage = 0; stage < 3; ++stage) {
            SCOPED_TRACE(std::to_string(start) + " " + stages[stage]);
            const ProcessResult r = capture({"-o", "-", "-f", "raw", "--start", std::to_string(start), "-n", "3",
                                             "--stage", stages[stage]});
            ASSERT_EQ(r.status, 0) << r.err;
            ASSERT_EQ(r.out.size(), 3 * FRAME_BYTES);
            for (int i = 0; i < 3; ++i) {
                const std::string& line = lines[start - 1 + i];
                // After the first space the line holds three hashes of 16 digits, 17 characters
                // apart: rings at offset 0, rotozoom at 17, shown at 34. The order of `stages`
                // must therefore follow the order of the columns.
                EXPECT_EQ(fnv1a_hex(r.out.substr(i * FRAME_BYTES, FRAME_BYTES)), line.substr(line.find(' ') + 1 + 17 * stage, 16))
                    << "frame " << start + i;
            }
        }
    }
}

TEST(Capture, FramesAfterThePhaseStopsAreOneFixedFrame) {
    // From frame 24,935,264 on the phase no longer grows; a few frames later
    // the trails have settled, and every frame is that one.
    const ProcessResult a = capture({"-o", "-", "-f", "raw", "--start", "24935400", "-n", "2"});
    // The first run begins 136 frames after the phase stops, which leaves the trails time to
    // settle, and takes two frames to show that one repeats the other. This second run is far
    // beyond it, and must give the same picture.
    const ProcessResult b = capture({"-o", "-", "-f", "raw", "--start", "1000000000000", "-n", "1"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(a.out.size(), 2 * FRAME_BYTES);
    EXPECT_EQ(a.out.substr(0, FRAME_BYTES), a.out.substr(FRAME_BYTES));
    EXPECT_EQ(a.out.substr(0, FRAME_BYTES), b.out);
}

// What decode_png found in a file. When decoding fails it is left at zeros and empty vectors, so a
// comparison of the size or the pixels with a real frame fails too.
struct DecodedPng {
    png_uint_32 width = 0, height = 0;
    int color_type = 0, bit_depth = 0;
    std::vector<png_color> palette;
    png_uint_32 phys_x = 0, phys_y = 0;
    std::vector<std::uint8_t> pixels;
};

// The whole file in memory and how far libpng has read. decode_png hands libpng a bare pointer to
// it, so it has to live until the read struct is destroyed.
struct PngSource {
    std::string bytes;
    std::size_t at = 0;
};

// libpng's read callback. It has no way to report a short read, so it must either deliver exactly
// `length` bytes or leave through png_error.
void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in decode_png, so the copy below is not
    // reached when the file ends too early.
    if (src->at + length > src->bytes.size()) png_error(png, "truncated");
    std::memcpy(out, src->bytes.data() + src->at, length);
    src->at += length;
}

DecodedPng decode_png(const std::string& path) {
    DecodedPng d;
    PngSource source{testing::slurp(path)};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors inside libpng, and the one raised by read_from_memory, come back here. png and info
    // are not assigned after this point, so both still hold what has to be freed. The caller gets
    // a fresh empty result, not one filled half way.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return DecodedPng{};
    }
    // Must come before png_read_info, which takes its bytes through the callback. Without it
    // libpng would treat its I/O pointer as a C FILE.
    png_set_read_fn(png, &source, read_from_memory);
    png_read_info(png, info);
    d.width = png_get_image_width(png, info);
    d.height = png_get_image_height(png, info);
    d.color_type = png_get_color_type(png, info);
    d.bit_depth = png_get_bit_depth(png, info);
    // png_get_PLTE gives back a pointer into storage that belongs to info, so the entries are
    // copied out before png_destroy_read_struct frees them. An RGB image without a palette chunk
    // leaves d.palette empty.
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count)) d.palette.assign(colours, colours + count);
    int unit = 0;
    // phys_x and phys_y stay 0 when the file has no pHYs chunk, so the aspect checks fail for such
    // a file. The unit is asked for because the call needs somewhere to put it; the tests use just
    // the ratio.
    png_get_pHYs(png, info, &d.phys_x, &d.phys_y, &unit);
    // 1 for a palette image and 3 for RGB, so this one function serves both kinds the tests
    // decode. No conversion is asked of libpng, so palette pixels arrive as indices, and at 8 bits
    // a channel is one byte.
    const std::size_t channels = png_get_channels(png, info);
    d.pixels.resize(std::size_t(d.width) * d.height * channels);
    for (png_uint_32 y = 0; y < d.height; ++y)
        png_read_row(png, &d.pixels[std::size_t(y) * d.width * channels], nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return d;
}

TEST(Capture, PngSequenceIsIndexedWithThePaletteAndAspect) {
    TempDir dir;
    const ProcessResult r = capture({"-o", dir / "shot%04d.png", "--start", "20", "-n", "3", "--scale", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A directory listing has no set order, so the names are sorted before they are compared. With
    // the numbers padded to one width, sorting by text also puts the frames in order for the loop
    // below.
    auto names = dir.entries();
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"shot0020.png", "shot0021.png", "shot0022.png"}));
    const Palette palette = demo_palette();
    for (int i = 0; i < 3; ++i) {
        const DecodedPng png = decode_png(dir / names[i]);
        ASSERT_EQ(png.width, 640u);
        ASSERT_EQ(png.height, 400u);
        EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png.bit_depth, 8);
        EXPECT_EQ(png.phys_x, 6u);  // 5:6 pixels
        EXPECT_EQ(png.phys_y, 5u);
        ASSERT_EQ(png.palette.size(), 256u);
        for (int c = 0; c < 256; ++c) {
            const png_color& p = png.palette[c];
            ASSERT_EQ((testing::Rgb{p.red, p.green, p.blue}), testing::shown_colour(palette, c)) << "entry " << c;
        }
        EXPECT_EQ(png.pixels, repeated(reference()[19 + i].shown, 2)) << names[i];
    }
}

TEST(Capture, PercentSignsInAPngNameFollowOneRule) {
    // %% is a % in the name of one image as in a sequence's names.
    TempDir dir;
    // The doubled sign is the one special part of this name, and with a single frame no number
    // field is needed: `o%%.png` becomes `o%.png`.
    ProcessResult r = capture({"-o", dir / "o%%.png", "-n", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Read from the left, `%%` is a literal percent sign and `%02d` the number field, so frame 1
    // goes to `s%01.png` and frame 2 to `s%02.png`.
    r = capture({"-o", dir / "s%%%02d.png", "-n", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"o%.png", "s%01.png", "s%02.png"}));
}

TEST(Capture, SinglePngNeedsNoNumberField) {
    TempDir dir;
    // One frame may go to a plain name, whatever its number; two frames to such a name are
    // refused, as the `x.png` row of the bad input table shows. Frame 5 is element 4 of
    // reference().
    const ProcessResult r = capture({"-o", dir / "still.png", "--start", "5", "-n", "1", "--stage", "rings"});
    ASSERT_EQ(r.status, 0) << r.err;
    const DecodedPng png = decode_png(dir / "still.png");
    EXPECT_EQ(png.pixels, repeated(reference()[4].rings, 1));
}

TEST(Capture, GifLoopsWithDelaysOnTheDemoClock) {
    TempDir dir;
    // The odd count is chosen for the end of the file: 141 frames at one image for every two leave
    // a single frame over, which must lengthen the last image and not become a 71st.
    const ProcessResult r = capture({"-o", dir / "a.gif", "-n", "141"});
    ASSERT_EQ(r.status, 0) << r.err;
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir / "a.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    // Every 2nd frame: 1, 3, ..., 139; the last image also covers frame 141,
    // which alone would last 1/100 s (shown as 1/10 s by browsers).
    ASSERT_EQ(gif->ImageCount, 70);
    EXPECT_EQ(gif->SWidth, 320);
    ASSERT_NE(gif->SColorMap, nullptr);
    const Palette palette = demo_palette();
    ASSERT_EQ(gif->SColorMap->ColorCount, 256);
    for (int c = 0; c < 256; ++c) {
        const GifColorType& g = gif->SColorMap->Colors[c];
        ASSERT_EQ((testing::Rgb{g.Red, g.Green, g.Blue}), testing::shown_colour(palette, c)) << "entry " << c;
    }
    // The NETSCAPE2.0 block before the first image: loop count 0, forever.
    const SavedImage& first = gif->SavedImages[0];
    // giflib stores the application block and the data block after it as two neighbouring entries,
    // so the loop looks at pairs. The data is 3 bytes: 1, then the loop count with its low byte
    // first. Writing the condition as i + 1 < count keeps `next` inside the array, also when there
    // are no blocks.
    bool loops = false;
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& b = first.ExtensionBlocks[i];
        const ExtensionBlock& next = first.ExtensionBlocks[i + 1];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3)
            loops = next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
    EXPECT_TRUE(loops);
    int total_cs = 0;
    for (int k = 0; k < gif->ImageCount; ++k) {
        GraphicsControlBlock gcb{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &gcb), GIF_OK);
        EXPECT_GE(gcb.DelayTime, 2) << k;
        // Two frames last 200 / 70.086 = 2.85 hundredths, so a delay is 2 or 3. The last image
        // covers frames 139 to 141: the clock stands at 196.9 before them and 201.2 after, which
        // rounds to 197 and 201, a delay of 4.
        EXPECT_LE(gcb.DelayTime, k == 69 ? 4 : 3) << k;
        total_cs += gcb.DelayTime;
        const SavedImage& image = gif->SavedImages[k];
        // Image k shows frame 2k + 1, which is element 2k. The raster holds palette indices, so it
        // is compared with the frame directly, without going through colours.
        const Frame& expected = reference()[2 * k].shown;
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), image.RasterBits)) << "image " << k;
    }
    // 141 frames last 2.0118 s: the delays add up to 201 hundredths.
    EXPECT_EQ(total_cs, 201);
    DGifCloseFile(gif, &error);
}

// Checks the arithmetic of the GIF clock alone, without encoding, so that 200,000 images at each
// rate stay cheap. The rates go from half the refresh rate, where a delay is closest to the
// minimum of 2, down to one image a second.
TEST(GifTiming, DelaysAddUpToTheDemoClockAtAnyLength) {
    const double refresh = retrace_timing::REFRESH_HZ;
    for (const double fps : {refresh / 2, 35.0, 25.0, 20.0, 12.5, 10.0, 1.0}) {
        SCOPED_TRACE(fps);
        // Frame 0 means no time has passed, so the first delay is measured from the start of the
        // demo.
        long long previous = 0;
        for (long long k = 1; k <= 200'000; ++k) {
            const long long frame = gif_image_frame(k, fps);
            // A delay is the difference of two rounded elapsed times, not the rounded length of
            // one image. Rounding errors then cancel from image to image; rounding 2.85 to 3 each
            // time would run 0.15 hundredths late per image, 300 seconds over 200,000 images.
            const long long delay = gif_centiseconds_at_frame(frame) - gif_centiseconds_at_frame(previous);
            ASSERT_GE(delay, 2) << k;
            // Images are where the GIF's own clock puts them, within a frame.
            ASSERT_NEAR(static_cast<double>(frame), k * refresh / fps, 1.0) << k;
            previous = frame;
        }
        // No drift: the elapsed GIF time is the demo's, within half a hundredth.
        EXPECT_NEAR(gif_centiseconds_at_frame(previous), previous * 100.0 / refresh, 0.5);
    }
    // At half the refresh rate image k has to end exactly at frame 2k, also far into the file:
    // 35,043 images make 70,086 frames, about 1000 seconds. A quotient that fell just short of a
    // whole number and was cut down would be one frame off here.
    EXPECT_EQ(gif_image_frame(1, refresh / 2), 2);
    EXPECT_EQ(gif_image_frame(35'043, refresh / 2), 70'086);
}

TEST(Capture, Y4mHeaderAndFramesInFullRangeBt601) {
    const ProcessResult r = capture({"-o", "-", "-f", "y4m", "-n", "3", "--scale", "2", "--start", "30"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The rate is written as a fraction: 125875 / 1796 is 70.086 frames a second. A5:6 is the
    // shape of a pixel, which doubling both directions leaves alone, and C444 means that the
    // colour planes are as large as the brightness plane.
    const std::string header = "YUV4MPEG2 W640 H400 F125875:1796 Ip A5:6 C444 XCOLORRANGE=FULL\n";
    ASSERT_EQ(r.out.substr(0, header.size()), header);
    // A frame is the 6 characters of "FRAME" and its newline, then three planes of 256,000 bytes
    // for Y, Cb and Cr, 768,006 bytes in all.
    const std::size_t plane = 640 * 400, frame_size = 6 + 3 * plane;
    ASSERT_EQ(r.out.size(), header.size() + 3 * frame_size);
    const Palette palette = demo_palette();
    for (int f = 0; f < 3; ++f) {
        const std::size_t at = header.size() + f * frame_size;
        ASSERT_EQ(r.out.substr(at, 6), "FRAME\n");
        const Frame& expected = reference()[29 + f].shown;
        // The first pixel, the last of the 64,000 and one inside. A wrong plane size or row length
        // shows up at the later two, even if the start of each plane is right.
        for (const int pixel : {0, 12345, 63999}) {
            const int x = pixel % 320, y = pixel / 320;
            // Pixel 12345 is column 185 of row 38. Doubled, its top right copy is column 371 of
            // row 76, so offset 76 * 640 + 371 = 49,011 in each plane.
            const std::size_t big = std::size_t(2 * y) * 640 + 2 * x + 1;  // any of its 4 copies
            const auto ycc = testing::full_range_bt601(testing::shown_colour(palette, expected[pixel]));
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(static_cast<std::uint8_t>(r.out[at + 6 + p * plane + big]), ycc[p]);
        }
    }
}

TEST(Y4m, ColourConversionAnchors) {
    struct Case { std::uint8_t r, g, b, y, cb, cr; };
    // Full range: black is 0 and white is 255, and a grey has both colour values at exactly 128.
    // Red shows the rounding: 0.299 * 255 = 76.2 gives 76. Its Cr is 128 + 127.5 = 255.5, which
    // must be held at 255, as rounding up to 256 would wrap to 0 in a byte.
    const Case cases[] = {{0, 0, 0, 0, 128, 128},     {255, 255, 255, 255, 128, 128},
                          {255, 0, 0, 76, 85, 255},   {0, 255, 0, 150, 44, 21},
                          {0, 0, 255, 29, 255, 107},  {128, 128, 128, 128, 128, 128}};
    for (const Case& k : cases) {
        std::uint8_t out[3];
        rgb_to_ycbcr(k.r, k.g, k.b, out);
        EXPECT_EQ(out[0], k.y);
        EXPECT_EQ(out[1], k.cb);
        EXPECT_EQ(out[2], k.cr);
    }
}

TEST(Capture, AFileWithOtherNamesIsReplacedUnderTheNameGivenAlone) {
    // As docs/capture.md says: a hard link keeps the old data (a run that
    // failed would leave it whole), where `>` would write through both names.
    TempDir dir;
    { std::ofstream(dir / "a.raw") << "old"; }
    // link makes a second name for the same file, not a copy, so the content seen through b.raw
    // tells whether the run wrote into the old file or put a new one under the name a.raw.
    ASSERT_EQ(link((dir / "a.raw").c_str(), (dir / "b.raw").c_str()), 0);
    const ProcessResult r = capture({"-o", dir / "a.raw", "-n", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::slurp(dir / "a.raw").size(), 2 * FRAME_BYTES);
    EXPECT_EQ(testing::slurp(dir / "b.raw"), "old");
    // Through `>`, both names.
    const ProcessResult p = testing::run_process({"sh", "-c", "\"$0\" -o - -f raw -n 1 > \"$1\"", CAPTURE, dir / "b.raw"});
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(testing::slurp(dir / "b.raw").size(), FRAME_BYTES);
}

TEST(Capture, BinaryFramesAreNotWrittenToATerminal) {
    for (const char* format : {"raw", "y4m", "mp4"}) {
        // run_process normally collects the output through something that is not a terminal; this
        // option gives the tool one, which is the condition it tests for before writing binary
        // data.
        testing::RunOptions to_terminal;
        to_terminal.output_to_terminal = true;
        const ProcessResult r =
            testing::run_process({CAPTURE, "-o", "-", "-f", format, "-n", "2"}, to_terminal);
        EXPECT_EQ(r.status, 2) << format;
        EXPECT_EQ(r.out, "") << format;
        EXPECT_EQ(r.err, "ringzoom-capture: --output -: standard output is a terminal; write to a file, or pipe it to a "
                         "program (| mpv -)\n") << format;
    }
}

TEST(Capture, BadInputOneLineAndNoOutputLeft) {
    // Status 2 stands for arguments refused before work begins, 1 for an output that could not be
    // opened or written. The message is looked for as a part of the error line, so a row may give
    // just its beginning or its telling part.
    struct Case { std::vector<std::string> args; int status; std::string message; };
    const Case cases[] = {
        {{"--bogus", "-o", "x.raw"}, 2, "--bogus"},
        {{"-n", "abc", "-o", "x.raw"}, 2, "--frames abc: not a whole number"},
        {{"-n", "0", "-o", "x.raw"}, 2, "--frames 0: must be at least 1"},
        {{"-n", "-3", "-o", "x.raw"}, 2, "--frames -3: must be at least 1"},
        {{"--start", "0", "-o", "x.raw"}, 2, "--start 0: must be at least 1"},
        // Past any long long, or past what the tool counts: too large, not too small.
        {{"-n", "99999999999999999999", "-o", "x.raw"}, 2, "--frames 99999999999999999999: too large"},
        {{"--start", "9223372036854775807", "-o", "x.raw"}, 2, "--start 9223372036854775807: too large"},
        {{"-n", "-99999999999999999999", "-o", "x.raw"}, 2, "--frames -99999999999999999999: must be at least 1"},
        {{"--start", "2x", "-o", "x.raw"}, 2, "--start 2x: not a whole number"},
        {{"--scale", "0", "-o", "x.png", "-n", "1"}, 2, "--scale 0: must be from 1 to 16"},
        {{"--stage", "blurry", "-o", "x.raw"}, 2, "--stage blurry: not shown, rings or rotozoom"},
        {{"-f", "bmp", "-o", "x.raw"}, 2, "--format bmp: not raw, png"},
        {{"-o", "x.bmp"}, 2, "--output x.bmp: unknown extension"},
        {{"-n", "5", "--seconds", "2", "-o", "x.raw"}, 2, "--frames and --seconds"},
        {{"--seconds", "zero", "-o", "x.raw"}, 2, "--seconds zero: not a number"},
        {{"--seconds", "0", "-o", "x.raw"}, 2, "--seconds 0: must be more than 0"},
        {{"-o", "x.png", "-n", "2"}, 2, "--output x.png: 2 frames need a number field"},
        {{"-o", "x%s.png", "-n", "2"}, 2, "--output x%s.png: only an integer field"},
        {{"-o", "x%d%d.png", "-n", "2"}, 2, "--output x%d%d.png: more than one number field"},
        {{"-o", "-", "-f", "png", "-n", "1"}, 2, "--output -: png and gif cannot go to standard output"},
        {{"-o", "-", "-f", "gif"}, 2, "--output -: png and gif cannot go to standard output"},
        {{"-o", "-"}, 2, "--output -: give --format raw"},
        {{"-o", "x.gif", "--fps", "50"}, 2, "--fps 50: must be from 0.0016 to 35.043"},
        {{"-o", "x.gif", "--fps", "0"}, 2, "--fps 0: must be from 0.0016"},
        // Slower than a 16-bit delay can hold (655.35 s an image).
        {{"-o", "x.gif", "--fps", "0.001", "-n", "2000"}, 2, "--fps 0.001: must be from 0.0016"},
        {{"-o", "x.gif", "--fps", "1e-20", "-n", "2000"}, 2, "--fps 1e-20: must be from 0.0016"},
        // The whole width is read: 70 and 100, not 7 and 10.
        {{"-o", "x%00070d.png", "-n", "2"}, 2, "number field wider than 64"},
        {{"-o", "x%00100d.png", "-n", "2"}, 2, "number field wider than 64"},
        {{"-o", "x.raw", "--fps", "10"}, 2, "--fps 10: only for gif"},
        {{"-o", "x.raw", "--scale", "2"}, 2, "--scale 2: raw frames are always 320x200"},
        {{"-n", "3"}, 2, "--output is required"},
        // What it does not know is named first, before what is missing.
        {{"--bogus"}, 2, "unknown option --bogus (see --help)"},
        {{"-n", "3", "extra", "-o", "x.raw"}, 2, "unexpected argument extra (see --help)"},
        {{"-o", "x.raw", "-j", "0"}, 2, "--jobs 0: must be from 1 to 256"},
        {{"-o", "x.raw", "-j", "1000"}, 2, "--jobs 1000: must be from 1 to 256"},
        {{"-o", "x.png", "-n", "1", "--compression", "10"}, 2, "--compression 10: must be from 1 to 9"},
        {{"-o", "x.png", "-n", "1", "--compression", "0"}, 2, "--compression 0: must be from 1 to 9"},
        {{"-o", "x.raw", "--compression", "5"}, 2, "--compression 5: only for png"},
        {{"-o", "x.png", "-n", "1", "--aspect", "16:9"}, 2, "--aspect 16:9: only 4:3"},
        {{"-o", "x.raw", "--aspect", "4:3"}, 2, "--aspect 4:3: only for png, gif and video"},
        {{"-o", "x.mp4", "--size", "1281x960"}, 2, "--size 1281x960: width and height must be even"},
        {{"-o", "x.mp4", "--size", "1280"}, 2, "--size 1280: give WIDTHxHEIGHT"},
        // What was typed, quoted whole.
        {{"-o", "x.mp4", "--size", "0x0"}, 2, "--size 0x0: must be from 16x16 to 7680x4320"},
        {{"-o", "x.mp4", "--size", "x"}, 2, "--size x: give WIDTHxHEIGHT"},
        {{"-o", "x.mp4", "--size", "640x"}, 2, "--size 640x: give WIDTHxHEIGHT"},
        {{"-o", "x.mp4", "--size", "8x6"}, 2, "--size 8x6: must be from 16x16 to 7680x4320"},
        {{"-o", "x.webm", "--size", "8000x4000"}, 2, "--size 8000x4000: must be from 16x16"},
        {{"-o", "x.mp4", "--size", "640x480", "--scale", "2"}, 2, "--size and --scale"},
        {{"-o", "x.png", "-n", "1", "--size", "640x480"}, 2, "--size 640x480: only for video"},
        {{"-o", "x.mp4", "--crf", "52"}, 2, "--crf 52: must be from 0 to 51 for H.264"},
        {{"-o", "x.webm", "--crf", "64"}, 2, "--crf 64: must be from 0 to 63 for VP9"},
        {{"-o", "x.mkv", "--crf", "-1"}, 2, "--crf -1: must be at least 0"},
        {{"-o", "x.gif", "--crf", "20"}, 2, "--crf 20: only for video"},
        {{"-o", "x.mp4", "--fps", "0.5"}, 2, "--fps 0.5: must be from 1 to 70.086"},
        {{"-o", "x.webm", "--fps", "100"}, 2, "--fps 100: must be from 1 to 70.086"},
        {{"-o", "-", "-f", "avi"}, 2, "--format avi: not raw, png, gif, y4m, mp4, webm or mkv"},
        // An empty value is a mistake, never the default.
        {{"-o", ""}, 2, "--output '': no file named"},
        {{"-o", "x.raw", "-n", ""}, 2, "--frames '': not a whole number"},
        {{"-o", "x.raw", "--seconds", ""}, 2, "--seconds '': not a number"},
        {{"-o", "x.raw", "--start", ""}, 2, "--start '': not a whole number"},
        {{"-o", "x.raw", "-j", ""}, 2, "--jobs '': not a whole number"},
        {{"-o", "x.mp4", "--crf", ""}, 2, "--crf '': not a whole number"},
        {{"-o", "x.mp4", "--size", ""}, 2, "--size '': give WIDTHxHEIGHT"},
        {{"-o", "x.png", "-n", "1", "--scale", ""}, 2, "--scale '': not a whole number"},
        {{"-o", "x.gif", "--fps", ""}, 2, "--fps '': not a number"},
        {{"-o", "x.raw", "-f", ""}, 2, "--format '': not raw, png"},
        {{"-o", "x.raw", "--stage", ""}, 2, "--stage '': not shown, rings or rotozoom"},
        {{"-o", "x.png", "-n", "1", "--compression", ""}, 2, "--compression '': not a whole number"},
        {{"-o", "x.png", "-n", "1", "--aspect", ""}, 2, "--aspect '': only 4:3"},
        {{"-o", "no/such/dir/x.raw", "-n", "2"}, 1, "cannot write no/such/dir/x.raw: No such file or directory"},
        {{"-o", "/dev/full", "-f", "raw", "-n", "2"}, 1, "cannot write /dev/full: No space left on device"},
    };
    for (const Case& k : cases) {
        std::string line;
        for (const auto& a : k.args) line += a + " ";
        SCOPED_TRACE(line);
        TempDir dir;
        // With `sh -c`, the first word after the script is $0, here the folder, and the rest is
        // "$@", here the tool and its arguments, empty ones included. The change of folder makes
        // relative names such as x.raw land in `dir`, where the last check looks for leftovers.
        // exec puts the tool in the shell's place, so the status is the tool's own.
        std::vector<std::string> args = {"sh", "-c", "cd \"$0\" && exec \"$@\"", dir.path(), CAPTURE};
        args.insert(args.end(), k.args.begin(), k.args.end());
        const ProcessResult r = testing::run_process(args);
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.out, "");
        // rfind with a start position of 0 can match at the beginning alone, so this asks whether
        // the text starts with the program's name.
        EXPECT_EQ(r.err.rfind("ringzoom-capture: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(dir.entries().empty());
    }
}

TEST(Capture, HelpFitsEightyColumnsUnderItsOwnName) {
    // Started by any path, the usage names the program; every line fits an
    // 80-column terminal; each value a line offers is one the tool takes.
    const ProcessResult r = capture({"--help"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: ringzoom-capture -o PATH [OPTIONS]\n", 0), 0u) << r.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(r.out.find("blur"), std::string::npos) << "--stage names no such stage";
    // The names offered for --stage are tried for real, one short run each, so the list in the
    // help and the list the parser accepts cannot drift apart unnoticed for these three.
    for (const char* stage : {"shown", "rings", "rotozoom"}) {
        TempDir dir;
        const ProcessResult taken = capture({"--stage", stage, "-o", dir / "x.raw", "-n", "1"});
        EXPECT_EQ(taken.status, 0) << stage << ": " << taken.err;
    }
}

TEST(Capture, FailingMidRunLeavesNoPartialFile) {
    // A file size limit makes the write fail part-way, as a full disk would.
    const struct { const char* name; const char* args; } cases[] = {
        {"big.raw", "-n 50"}, {"big.gif", "-n 200"}, {"big.y4m", "-n 50"},
        {"big.mp4", "-n 200"}, {"big.webm", "-n 200"}, {"big.mkv", "-n 200"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        // The limit counts blocks of 512 or 1024 bytes depending on the shell, so it is at most
        // 614,400 bytes; 50 raw frames are 3.2 million. Here $0 is the folder and $1 the tool. The
        // arguments are pasted in without quotes so that the shell splits them into words.
        const std::string script = "ulimit -f 600 && cd \"$0\" && exec \"$1\" -o '" + std::string(k.name) + "' " + k.args;
        const ProcessResult r = testing::run_process({"sh", "-c", script, dir.path(), CAPTURE});
        EXPECT_EQ(r.status, 1) << r.err;
        // This is the text for EFBIG. Going over the limit also raises SIGXFSZ, which by default
        // ends the process, so the tool reaches this message with status 1 just when that signal
        // does not kill it.
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        EXPECT_TRUE(dir.entries().empty());
    }
}

TEST(Capture, FailingPngSequenceKeepsOnlyWholeImages) {
    // Frame 30's name is taken by a directory: frames 20..29 are complete and
    // stay, nothing partial is left.
    TempDir dir;
    // A finished image cannot be put under the name of a directory, so the run fails at frame 30
    // after ten good images. This works for root as well, whom file permissions would not stop.
    std::filesystem::create_directory(dir / "f030.png");
    const ProcessResult r = capture({"-o", dir / "f%03d.png", "--start", "20", "-n", "20"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("f030.png: Is a directory"), std::string::npos) << r.err;
    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    // The list runs to 30 because the directory made above is itself an entry. Names from f031.png
    // on must not be there, even if those images were being prepared when frame 30 failed.
    for (int n = 20; n <= 30; ++n) expected.push_back("f0" + std::to_string(n) + ".png");
    EXPECT_EQ(names, expected);
    const DecodedPng png = decode_png(dir / "f029.png");
    EXPECT_EQ(png.pixels, std::vector<std::uint8_t>(reference()[28].shown.begin(), reference()[28].shown.end()));
}

// No file left whose name says it is a temporary.
bool no_temporaries(const TempDir& dir) {
    // Looks for names that start with the prefix of the tool's temporaries. It reads the listing
    // of this one folder, so a test whose output goes to a subfolder has to look there itself.
    for (const std::string& name : dir.entries())
        if (name.rfind(".rzcap-", 0) == 0) return false;
    return true;
}

TEST(Capture, ASignalRemovesTheFileInProgressAndEndsByTheSignal) {
    struct Case { const char* output; int signal; };
    const Case cases[] = {
        {"p%06d.png", SIGINT}, {"p%06d.png", SIGTERM}, {"p%06d.png", SIGHUP},
        {"big.raw", SIGTERM}, {"big.gif", SIGINT}, {"big.y4m", SIGHUP},
        {"big.mp4", SIGINT}, {"big.webm", SIGTERM},
        // Every other signal that ends a process: Ctrl-\, timers, users'.
        {"big.mp4", SIGQUIT}, {"big.webm", SIGUSR1}, {"big.mkv", SIGALRM}, {"big.raw", SIGUSR2},
        {"big.y4m", SIGVTALRM}, {"p%06d.png", SIGQUIT}, {"big.gif", SIGRTMIN + 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.output) + " " + strsignal(k.signal));
#if defined(__SANITIZE_THREAD__)
        // The thread sanitizer takes a signal when it comes and runs the
        // handler later, at its next call into the C library, blocked
        // signals or not: in a loaded run it once ran it between mkstemp and
        // the registration of the image being made, a window the kernel
        // keeps closed. The sequence makes a file every few milliseconds;
        // its signals are tested without the sanitizer.
        if (std::string(k.output).find('%') != std::string::npos) continue;
#endif
        TempDir dir;
        testing::RunOptions options;
        // 200,000 raw frames are 12.8 GB, far more than 700 ms of work, so the signal arrives
        // while output is being made, yet late enough for a sequence to have whole images on disk.
        options.signal = k.signal;
        options.signal_after_ms = 700;
        const ProcessResult r = testing::run_process({CAPTURE, "-o", dir / k.output, "-n", "200000"}, options);
        // 128 plus the number is how a shell reports a process ended by a signal: 130 for SIGINT,
        // 143 for SIGTERM.
        EXPECT_EQ(r.status, 128 + k.signal) << r.err;
        EXPECT_TRUE(no_temporaries(dir));
        // A percent sign in the name marks a sequence. Its finished images are complete files and
        // stay; a single output must not appear under its name until the run is done, so its
        // folder has to be empty.
        if (std::string(k.output).find('%') == std::string::npos) {
            EXPECT_TRUE(dir.entries().empty()) << "a single output is only there when complete";
        } else {
            EXPECT_FALSE(dir.entries().empty()) << "whole images written before the signal stay";
        }
    }
}

TEST(Capture, ALinkIsFollowedToTheFileItNamesWhichIsReplacedWhole) {
    // Stopped part-way through a link to a file with data: the data stays.
    {
        TempDir dir;
        std::ofstream(dir / "target.raw") << "old data";
        // A relative link is resolved from the folder that holds the link, not from the current
        // one, so this names the target beside it.
        std::filesystem::create_symlink("target.raw", dir / "lk.raw");
        testing::RunOptions options;
        options.signal = SIGINT;
        options.signal_after_ms = 700;
        const ProcessResult r = testing::run_process({CAPTURE, "-o", dir / "lk.raw", "-n", "200000"}, options);
        EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
        // Asserted before the file is read: if the run had written through the link, the target
        // could be gigabytes long, and slurp would load it whole. 8 is the length of "old data".
        ASSERT_EQ(std::filesystem::file_size(dir / "target.raw"), 8u) << "the run wrote into the file it names";
        EXPECT_EQ(testing::slurp(dir / "target.raw"), "old data");
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "lk.raw"));
        EXPECT_TRUE(no_temporaries(dir));
    }
    // Links to links, and one to a file not there yet: the file at the end
    // of the chain gets the frames, the links stay links.
    {
        TempDir dir;
        std::filesystem::create_directory(dir / "sub");
        // The chain is b.raw, by absolute path to a.raw, then by relative path to sub/new.raw,
        // which does not exist yet. Resolving the second link from the wrong folder would miss
        // `sub`.
        std::filesystem::create_symlink("sub/new.raw", dir / "a.raw");
        std::filesystem::create_symlink(dir / "a.raw", dir / "b.raw");
        const ProcessResult r = capture({"-o", dir / "b.raw", "-n", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        // Compared inside EXPECT_TRUE, so that a failure does not print two binary strings of
        // 64,000 bytes.
        EXPECT_TRUE(testing::slurp(dir / "sub/new.raw") == frame_bytes(reference()[0].shown));
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.raw") && std::filesystem::is_symlink(dir / "b.raw"));
        EXPECT_TRUE(no_temporaries(dir) && std::filesystem::is_empty(dir / "sub") == false);
    }
}

TEST(Capture, OutOfMemoryAnywhereIsOneLineStatusOneAndNoPartialFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator cannot be preloaded over";
#endif
    // Allocations of 60000 bytes and more fail after the first few: the demo's
    // blocks, the output buffer, the ring tables, the encoders' buffers.
    // Once `after` passes the number of such allocations, the run succeeds.
    // The video encoders' own allocations come later, and they report them
    // in their own ways ("Generic error in an external library",
    // "Invalid argument", a line of x264's): every one is out of memory.
    for (const std::string output : {"x.raw", "f%03d.png", "x.gif", "x.y4m", "x.mp4", "x.webm", "x.mkv"}) {
        // ".m" finds mp4 and mkv; webm has a w after its dot and needs its own test. None of the
        // other four names contains either text.
        const bool video = output.find(".m") != std::string::npos || output.find(".webm") != std::string::npos;
        int failures = 0;
        // Thirteen runs in steps of 1 for the plain formats, sixteen in steps of 3 up to 45 for
        // video, whose encoders make large allocations of their own after the demo's.
        for (int after = 0; after <= (video ? 45 : 12); after += video ? 3 : 1) {
            SCOPED_TRACE(std::string(output) + " after " + std::to_string(after));
            TempDir dir;
            testing::RunOptions options;
            // The preloaded library replaces malloc in the tool alone, as the variables are set
            // for the child process. RZ_FAIL_BYTES is the size from which allocations fail and
            // RZ_FAIL_AFTER how many of that size succeed first.
            options.env = {{"LD_PRELOAD", RINGZOOM_FAILING_MALLOC}, {"RZ_FAIL_BYTES", "60000"},
                           {"RZ_FAIL_AFTER", std::to_string(after)}};
            const ProcessResult r = testing::run_process({CAPTURE, "-o", dir / output, "-n", "12"}, options);
            EXPECT_TRUE(no_temporaries(dir));
            // A run with enough allowed allocations is a normal one: no message, and output
            // present. It does not count as a failure, and `after` goes on rising.
            if (r.status == 0) {
                EXPECT_EQ(r.err, "");
                EXPECT_FALSE(dir.entries().empty());
                continue;
            }
            ++failures;
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(r.err.rfind("ringzoom-capture: ", 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_TRUE(r.err == "ringzoom-capture: out of memory\n" ||
                        r.err.rfind("ringzoom-capture: Error al asignar mem, ", 0) == 0) << r.err;
            // The second character is a percent sign just for `f%03d.png`. Images of that sequence
            // finished before memory ran out are whole and may stay; for a single output the
            // folder must be empty.
            if (output[1] != '%') {
                EXPECT_TRUE(dir.entries().empty());
            }
        }
        // Guards the loop itself: if the library were not loaded, or the sizes fell below the
        // limit, the runs would succeed and pass through the branch above without testing a
        // failure.
        EXPECT_GE(failures, 4) << output << ": the failing allocations were not reached";
    }
    // Address space short for an encoder's frames and threads.
    for (const char* output : {"x.mp4", "x.webm", "x.mkv"}) {
        for (const char* limit_kb : {"300000", "400000"}) {
            SCOPED_TRACE(std::string(output) + " in " + limit_kb + " kB");
            TempDir dir;
            // `ulimit -v` limits the address space in kilobytes and carries over exec to the tool.
            // Both limits are low enough that the run must fail; unlike in the loop above, success
            // is not accepted here.
            const ProcessResult r = testing::run_process(
                {"sh", "-c", "ulimit -v \"$2\" && exec \"$0\" -o \"$1\" -n 12", CAPTURE, dir / output, limit_kb});
            // Whichever allocation finds no room first says so: an encoder's
            // (the libraries'), or one of the demo's own blocks.
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_TRUE(r.err == "ringzoom-capture: out of memory\n" ||
                        r.err.rfind("ringzoom-capture: Error al asignar mem, ", 0) == 0) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_TRUE(dir.entries().empty());
        }
    }
}

TEST(Capture, ThreadsTheSystemWillNotStartAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than these limits: the plain build checks this";
#endif
    // Address space for a few threads' stacks at most, or for none: the
    // threads it gets do the work (or the caller's own), the same bytes.
    const struct { const char* limit_kb; const char* jobs; } cases[] = {{"200000", "4"}, {"1000000", "256"},
                                                                        {"300000", "16"}};
    // The opposite of an encoder short of memory: a thread that cannot be started is no error. The
    // run must succeed, say nothing, and write the same 20 frames in order, whoever computed them.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string("ulimit -v ") + k.limit_kb + ", -j " + k.jobs);
        TempDir dir;
        const ProcessResult r = testing::run_process(
            {"sh", "-c", "ulimit -v \"$2\" && exec \"$0\" -o \"$1/th.raw\" -n 20 -j \"$3\"", CAPTURE, dir.path(),
             k.limit_kb, k.jobs});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(no_temporaries(dir));
        std::string expected;
        for (int i = 0; i < 20; ++i) expected += frame_bytes(reference()[static_cast<std::size_t>(i)].shown);
        EXPECT_TRUE(testing::slurp(dir / "th.raw") == expected) << "not the demo's frames";
    }
}

TEST(Capture, PngSequenceMemoryStaysFlat) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep freed memory in quarantine: the plain build measures this";
#endif
    TempDir few, many;
    const ProcessResult a = capture({"-o", few / "f%05d.png", "-n", "100"});
    const ProcessResult b = capture({"-o", many / "f%05d.png", "-n", "1500"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // If images stayed in memory, the 1400 extra ones at 64 KiB each would add about 87 MiB to the
    // peak. The 8 MiB allowed below leaves room for ordinary variation between runs and is still
    // far under that.
    EXPECT_EQ(many.entries().size(), 1500u);
    // Each image used to stay in memory (64 KiB) until the end.
    EXPECT_LT(b.max_rss_kb, a.max_rss_kb + 8 * 1024) << a.max_rss_kb << " KB for 100, " << b.max_rss_kb << " for 1500";
}

TEST(Capture, ReplacingAFileFollowsWhatTheShellAllows) {
    if (geteuid() != 0) GTEST_SKIP() << "setting up the files of two users needs root";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Changes user and group and drops the supplementary groups too. Keeping root's groups could
    // let the command write where the plain user may not, and the denied cases would prove
    // nothing.
    const std::vector<std::string> as_nobody = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                                "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
    // Whoever writes, the output goes where "> file" could write, and only
    // there; a file it replaces keeps its owner and mode where the writer
    // may give them (root may).
    struct Case {
        const char* name;
        bool by_nobody;
        mode_t folder_mode;
        bool folder_nobodys, file_nobodys;
        mode_t file_mode;
    };
    const Case cases[] = {
        {"root, another's read-only file", false, 0755, false, true, 0444},
        {"root, another's file in a sticky folder", false, 01777, false, true, 0644},
        {"a user, root's file in the user's folder", true, 0755, true, false, 0644},
        {"a user, the user's own read-only file", true, 0755, true, true, 0444},
        {"a user, root's writable file in a sticky folder", true, 01777, false, false, 0666},
        {"a user, the user's file in root's folder", true, 0755, false, true, 0644},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir top;
        // A command run as nobody must pass through this folder to reach the ones made inside it,
        // so it is opened for reading and searching to others.
        chmod(top.path().c_str(), 0755);
        // Builds one case: the folder is created closed, the file gets its owner and mode, and the
        // folder's own owner and mode come last. mkdir's mode is cut by the umask, so it is chmod
        // that gives the folder its exact mode, sticky bit included.
        const auto set_up = [&](const std::string& folder) {
            mkdir(folder.c_str(), 0700);
            const std::string file = folder + "/x.raw";
            std::ofstream(file) << "old";
            EXPECT_EQ(chown(file.c_str(), k.file_nobodys ? nobody->pw_uid : 0, k.file_nobodys ? nobody->pw_gid : 0), 0);
            EXPECT_EQ(chmod(file.c_str(), k.file_mode), 0);
            EXPECT_EQ(chown(folder.c_str(), k.folder_nobodys ? nobody->pw_uid : 0, k.folder_nobodys ? nobody->pw_gid : 0), 0);
            EXPECT_EQ(chmod(folder.c_str(), k.folder_mode), 0);
            return file;
        };
        const auto as_writer = [&](std::vector<std::string> command) {
            if (k.by_nobody) command.insert(command.begin(), as_nobody.begin(), as_nobody.end());
            return testing::run_process(command);
        };
        // The shell's own attempt decides what is expected, because the answer is not the same on
        // all systems: for files in sticky folders Linux has a setting, fs.protected_regular, that
        // can refuse even root. It works on a separate copy, as writing changes the file.
        const ProcessResult shell = as_writer({"sh", "-c", "printf new > \"$0\"", set_up(top / "shell")});
        const std::string file = set_up(top / "ours");
        // Owner, group and mode are recorded before the run, since a replaced file is a new inode
        // that gets them just if the tool sets them again.
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        const ProcessResult r = as_writer({CAPTURE, "-o", file, "-n", "1"});
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        const std::string bytes = testing::slurp(file);
        if (shell.status == 0) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(bytes == frame_bytes(reference()[0].shown)) << "not the frame: " << bytes.size() << " bytes";
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            // The mask keeps the permission bits with setuid, setgid and sticky, and drops the
            // file type that st_mode also carries.
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        } else {
            // Where the shell was refused, the tool must be refused too and leave the data alone,
            // even in a folder where the user could have swapped the file for another by renaming.
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "ringzoom-capture: cannot write " + file + ": Permission denied\n");
            EXPECT_EQ(bytes, "old");
        }
        for (const auto& entry : std::filesystem::directory_iterator(top / "ours"))
            EXPECT_EQ(entry.path().filename(), "x.raw") << "a temporary is left";
    }
}

TEST(Capture, AnyNameTheFileSystemTakesIsTaken) {
    // 255 bytes is the longest name the usual Linux file systems take. A temporary named by adding
    // something to the output's name would go over that limit, here from a length somewhat below
    // it, which is why 241 and 250 are tried too.
    for (const std::size_t length : {241, 250, 255}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const std::string name = std::string(length - 4, 'n') + ".raw";
        const ProcessResult r = capture({"-o", dir / name, "-n", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
    }
}

TEST(Capture, LinksAndPipesAreWrittenInPlaceNeverReplaced) {
    TempDir dir;
    // A link to a regular file (as /dev/stdout is, to whatever it points at).
    std::ofstream(dir / "target.raw") << "old";
    std::filesystem::create_symlink(dir / "target.raw", dir / "link.raw");
    ProcessResult r = capture({"-o", dir / "link.raw", "-n", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.raw"));
    EXPECT_EQ(testing::slurp(dir / "target.raw"), frame_bytes(reference()[0].shown));

    // A link to the process's own standard output.
    std::filesystem::create_symlink("/proc/self/fd/1", dir / "out-link");
    // /proc/self is resolved by the process that opens it, so this leads to the tool's own
    // standard output, and the frames arrive in r.out. The name has no extension to choose a
    // format by, so -f is given.
    r = capture({"-o", dir / "out-link", "-f", "raw", "-n", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 2 * FRAME_BYTES);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "out-link"));

    // A FIFO, read by a shell on the other side.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Opening a FIFO blocks until the other side is open, so cat is started in the background
    // first. The tool's status is saved in s because `wait` sets $? anew, and the wait is needed
    // so that cat has written from-fifo before the test reads it.
    const std::string script = "cat \"$0/fifo\" > \"$0/from-fifo\" & \"$1\" -o \"$0/fifo\" -f raw -n 1; s=$?; wait; exit $s";
    r = testing::run_process({"sh", "-c", script, dir.path(), CAPTURE});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::slurp(dir / "from-fifo"), frame_bytes(reference()[0].shown));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
}

TEST(Capture, ReplacingAFileKeepsItsMode) {
    TempDir dir;
    for (const mode_t mode : {0600, 0640, 0755}) {
        SCOPED_TRACE(mode);
        std::ofstream(dir / "x.raw") << "old";
        ASSERT_EQ(chmod((dir / "x.raw").c_str(), mode), 0);
        const ProcessResult r = capture({"-o", dir / "x.raw", "-n", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(stat((dir / "x.raw").c_str(), &st), 0);
        // A file made by mkstemp starts with mode 0600, so it is the rounds with 0640 and 0755
        // that show the old mode being carried over to the new file.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(testing::slurp(dir / "x.raw").size(), FRAME_BYTES);
    }
}

TEST(Capture, EveryThreadCountWritesTheSameBytes) {
    // Frames computed ahead and images compressed on worker threads: what is
    // written is what one thread writes, in every format and stage.
    struct Case { std::vector<std::string> args; };
    const Case cases[] = {
        {{"-f", "raw", "-n", "90", "--stage", "rings"}},
        {{"-f", "raw", "-n", "90", "--start", "500"}},
        {{"-f", "y4m", "-n", "60", "--stage", "rotozoom"}},
        {{"-f", "y4m", "-n", "40", "--scale", "2"}},
        {{"-f", "gif", "-n", "80"}},
        // Each GIF image compressed apart, at any rate, size and start.
        {{"-f", "gif", "-n", "61", "--aspect", "4:3", "--start", "900"}},
        {{"-f", "gif", "-n", "50", "--fps", "13.7", "--scale", "2"}},
        {{"-f", "png", "-n", "24", "--compression", "3"}},
        // Fewer frames than the threads would compute ahead.
        {{"-f", "raw", "-n", "5", "--start", "77"}},
    };
    for (const Case& k : cases) {
        std::string line;
        for (const auto& a : k.args) line += a + " ";
        std::string first;
        // One job comes first, so its output becomes the text the other counts are compared with.
        // 7 and 15 do not divide the frame counts of these cases evenly, which leaves the workers
        // unequal shares at the end.
        for (const char* jobs : {"1", "2", "7", "15"}) {
            SCOPED_TRACE(line + "-j " + jobs);
            TempDir dir;
            // Relies on each case beginning with -f and its format. PNG gets a number field in its
            // name; the others go to a name without an extension.
            const bool png = k.args[1] == "png";
            std::vector<std::string> args = {"-o", dir / (png ? "f%03d.png" : "out"), "-j", jobs};
            args.insert(args.end(), k.args.begin(), k.args.end());
            const ProcessResult r = capture(args);
            ASSERT_EQ(r.status, 0) << r.err;
            std::vector<std::string> names = dir.entries();
            std::sort(names.begin(), names.end());
            // Names are joined in with the bytes, so an image under a wrong number or one too few
            // also makes the texts differ, not just a changed pixel.
            std::string all;
            for (const std::string& name : names) all += name + "\n" + testing::slurp(dir / name);
            // Rules out comparing empty outputs with each other, and makes sure `first` is no
            // longer empty after the first round.
            ASSERT_GT(all.size(), 1000u);
            if (first.empty()) {
                first = all;
            } else {
                EXPECT_TRUE(all == first) << "the bytes differ from one thread's";
            }
        }
    }
}

TEST(Capture, FourToThreeStillsHaveSquarePixelsScaledAsTheWindowDoes) {
    TempDir dir;
    const ProcessResult r = capture({"-o", dir / "still.png", "--start", "30", "-n", "1", "--aspect", "4:3", "--scale", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const DecodedPng png = decode_png(dir / "still.png");
    ASSERT_EQ(png.width, 640u);
    ASSERT_EQ(png.height, 480u);
    // Blending two rows gives colours that are not in the palette, so this still is stored as RGB;
    // its pixels then have 3 bytes each, which the indexing below counts on.
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.phys_x, png.phys_y);
    // 320 columns to 640: each source pixel twice across, exactly; 200 rows
    // to 480 (600, then 480): a row inside one source row's run is that
    // row's colours, one on a seam blends two (within 2 of the exact blend:
    // the weights are 256ths, each step truncated).
    const std::vector<std::uint32_t> expected =
        testing::expected_picture(reference()[29].shown, demo_palette(), 640, 480);
    int exact_rows = 0;
    for (int y = 0; y < 480; ++y) {
        // A share other than 0 means that the row mixes two source rows. Such rows are allowed a
        // difference of 2 for the truncated weights, the others none.
        const bool seam = testing::scaled_sample(200, 480, y).share != 0.0;
        exact_rows += !seam;
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t want = expected[std::size_t(y) * 640 + x];
            const std::uint8_t* p = &png.pixels[(std::size_t(y) * 640 + x) * 3];
            for (int c = 0; c < 3; ++c) {
                // The expected colour is packed as 0xRRGGBB, so channel 0 is shifted down by 16, 1
                // by 8 and 2 by 0. The shift binds tighter than the &, so the mask is applied to
                // the shifted value.
                const int got = p[c], exact = want >> (16 - 8 * c) & 0xFF;
                ASSERT_LE(std::abs(got - exact), seam ? 2 : 0) << x << "," << y << " channel " << c;
            }
        }
    }
    // Twelve output rows cover five source rows and cross four seams, so 8 of 12 are exact, 320 of
    // the 480. The bound makes sure that the strict comparison was used for most rows and that
    // `seam` was not simply true throughout.
    EXPECT_GT(exact_rows, 300);

    const ProcessResult g = capture({"-o", dir / "demo.gif", "-n", "20", "--aspect", "4:3"});
    ASSERT_EQ(g.status, 0) << g.err;
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir / "demo.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->SWidth, 320);
    EXPECT_EQ(gif->SHeight, 240);
    DGifCloseFile(gif, &error);
}

TEST(PictureScaler, TapsOfTheWholeNumberPrescaleAndTheSmoothScale) {
    // Per output position: the source positions it blends and the second's
    // weight of 256; a position inside one source pixel's run is that pixel.
    struct Case { int source, output; std::vector<PictureScaler::Tap> expected; };
    // Worked for 4 to 5: doubling gives 8 positions, and output i lies at (i + 0.5) * 8 / 5 - 0.5,
    // that is 0.3, 1.9, 3.5, 5.1 and 6.7. 1.9 lies between 1 and 2, which belong to source 0 and
    // 1, with weight 0.9 * 256 = 230. 0.3 lies between two copies of source 0, so it needs no
    // blend.
    const Case cases[] = {
        {2, 4, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}}},                 // exactly 2x: no blend
        {2, 3, {{0, 0, 0}, {0, 1, 128}, {1, 1, 0}}},                          // 2 -> 4 -> 3: the seam halves
        {4, 5, {{0, 0, 0}, {0, 1, 230}, {1, 2, 128}, {2, 3, 26}, {3, 3, 0}}},  // 4 -> 8 -> 5
        {3, 3, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},                            // 1:1
    };
    for (const Case& k : cases) {
        const auto taps = PictureScaler::taps(k.source, k.output);
        ASSERT_EQ(taps.size(), k.expected.size()) << k.source << "->" << k.output;
        for (std::size_t i = 0; i < taps.size(); ++i) {
            EXPECT_EQ(taps[i].first, k.expected[i].first) << k.source << "->" << k.output << " at " << i;
            EXPECT_EQ(taps[i].second, k.expected[i].second) << k.source << "->" << k.output << " at " << i;
            EXPECT_EQ(taps[i].weight, k.expected[i].weight) << k.source << "->" << k.output << " at " << i;
        }
    }
}

TEST(PictureScaler, EverySizeGivesThePlainPixelByPixelPicture) {
    // The fast paths (runs of one store across, the gather, rows kept and
    // copied) against the taps applied pixel by pixel; sizes below, at and
    // past 8 output columns a source column, odd ones, a wide pitch; random
    // indices and colours, and demo frames.
    const std::pair<int, int> sizes[] = {{320, 240}, {640, 480}, {960, 720}, {1440, 1080}, {2560, 1920},
                                         {2880, 2160}, {333, 250}, {1001, 751}, {200, 150}, {64, 48}, {321, 241}};
    // A fixed seed gives the same noise in each run, so a failure can be repeated. The generator
    // wraps at 32 bits, and pixels are taken from the top byte because the low bits of such a
    // sequence repeat after a short period.
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<Frame> frames = {reference()[10].shown, reference()[200].shown};
    Frame noise{};
    for (auto& p : noise) p = static_cast<std::uint8_t>(next() >> 24);
    frames.push_back(noise);
    std::array<std::uint32_t, 256> colours{};
    for (auto& c : colours) c = next() & 0xFFFFFF;
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const int pitch = w + 3;  // pixels: rows not packed
        PictureScaler scaler(w, h);
        for (const Frame& frame : frames) {
            // Both buffers start with the same marker, including the three spare pixels at the end
            // of each row. Comparing them whole therefore also shows a fast path that writes past
            // the width of the picture.
            std::vector<std::uint32_t> fast(static_cast<std::size_t>(pitch) * h, 0xDEADBEEF), plain = fast;
            // The pitch is counted in pixels in this test but passed in bytes, hence the factor 4
            // for 32-bit pixels.
            scaler.scale(frame, colours.data(), fast.data(), pitch * 4);
            PictureScaler::scale_reference(frame, colours.data(), w, h, plain.data(), pitch * 4);
            ASSERT_EQ(fast, plain);
            // Its distinct rows, each repeated where the picture has it.
            std::vector<std::uint32_t> distinct(static_cast<std::size_t>(pitch) * scaler.distinct_rows(), 0xDEADBEEF);
            // The compact form holds each different row once, and distinct_row(y) tells which of
            // them belongs at output row y. The check below rebuilds the picture from it and
            // compares the first w pixels, as the padding is not part of a row.
            scaler.scale_distinct(frame, colours.data(), distinct.data(), pitch * 4);
            for (int y = 0; y < h; ++y)
                ASSERT_TRUE(std::equal(&plain[std::size_t(y) * pitch], &plain[std::size_t(y) * pitch] + w,
                                       &distinct[std::size_t(scaler.distinct_row(y)) * pitch]))
                    << "row " << y;
        }
        EXPECT_LE(scaler.distinct_rows(), h);
        // At 480 rows, twelve output rows show five source rows and four blends, 9 different ones,
        // so 360 in all, which just meets the bound. Larger sizes repeat more; below 480 the
        // saving is smaller, so no bound is asked.
        if (h >= 480) {
            EXPECT_LE(scaler.distinct_rows(), h * 3 / 4) << "whole runs of rows repeat";
        }
    }
}

TEST(Capture, PatternWidthIsReadWhole) {
    TempDir dir;
    // The leading zeros are the padding flag and 12 is the width, so frame 5 gets eleven zeros in
    // front. Taking the digits apart in any other way would give a shorter name.
    const ProcessResult r = capture({"-o", dir / "f%0012d.png", "--start", "5", "-n", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"f000000000005.png"});
}

TEST(Capture, ClosedPipeEndsQuietly) {
    // bash is needed for PIPESTATUS, whose element 0 is the status of the tool, not of head. head
    // leaves after 1000 bytes, less than one frame, so later writes meet a closed pipe; that
    // counts as a normal end, with status 0 and nothing on standard error.
    const std::string script = "\"$0\" -o - -f y4m -n 5000 2>\"$1\" | head -c 1000 >/dev/null; exit ${PIPESTATUS[0]}";
    TempDir dir;
    const ProcessResult r = testing::run_process({"bash", "-c", script, CAPTURE, dir / "err"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(testing::slurp(dir / "err"), "");
}

TEST(Capture, SecondsCountFramesAtTheRefreshRate) {
    const ProcessResult r = capture({"-o", "-", "-f", "raw", "--seconds", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 35 * FRAME_BYTES);  // 0.5 s * 70.086 Hz = 35.04
}

}  // namespace
}  // namespace ringzoom

#include <filesystem>
#include <functional>

#include "shells/capture/capture_session.hpp"
#include "shells/capture/progress.hpp"

namespace ringzoom {
namespace {

// What the progress line says the output will weigh when the last frame has
// been made, against what it weighs when done. Encoders on threads and the
// video encoders' look-ahead (a second or more of frames) hold frames back;
// the projection must count only the frames whose bytes are out.
TEST(Progress, TheProjectedSizeAtTheLastFrameIsTheFinalSize) {
    constexpr long long FRAMES = 350;  // five seconds
    using Make = std::function<std::unique_ptr<Encoder>(const std::string& dir)>;
    // `tolerance` is the allowed distance of projected / written from 1. It is tight where bytes
    // follow the frames directly and wider for compressed formats, where the frames still held
    // back may not cost the same as those already out.
    struct Case { const char* name; Make make; double tolerance; };
    VideoSettings small;  // 320x240: a look-ahead as long as at any size, quick to encode
    small.width = 320;
    small.height = 240;
    small.threads = 4;
    // Copies of `small` made after its size and threads are set, so each one changes just what
    // sets its case apart.
    VideoSettings webm = small, mkv = small, resampled = small;
    webm.format = VideoFormat::webm;
    webm.crf = 32;
    mkv.format = VideoFormat::mkv;
    resampled.fps_num = 25;
    // Measured (projected / written): raw, Y4M and GIF 1.0000, PNG 0.995,
    // the videos 0.96-0.98; counting every frame made as out instead gave
    // 0.97 for PNG, 0.99 for Y4M and GIF, 0.79-0.81 for the videos, 0.52 at
    // 25 fps.
    const Case cases[] = {
        {"raw", [](const std::string& d) { return make_raw_encoder(d + "/x.raw"); }, 0.001},
        {"y4m on 4 threads", [](const std::string& d) { return make_y4m_encoder(d + "/x.y4m", 1, 4); }, 0.001},
        {"png sequence on 4 threads", [](const std::string& d) {
             return make_png_encoder(d + "/x", FramePattern::parse(d + "/%04d.png"), 1, 4); }, 0.02},
        {"gif, every 2nd frame", [](const std::string& d) { return make_gif_encoder(d + "/x.gif", 1, FRAMES, 35.043, 1); }, 0.001},
        {"mp4", [&](const std::string& d) { return make_video_encoder(d + "/x.mp4", small); }, 0.06},
        {"webm", [&](const std::string& d) { return make_video_encoder(d + "/x.webm", webm); }, 0.06},
        {"mkv", [&](const std::string& d) { return make_video_encoder(d + "/x.mkv", mkv); }, 0.06},
        {"mp4 at 25 fps", [&](const std::string& d) { return make_video_encoder(d + "/x.mp4", resampled); }, 0.06},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        std::unique_ptr<Encoder> encoder = k.make(dir.path());
        // Overwritten at each progress call, so after the run it holds what the line would have
        // shown at the last frame, before finish() lets out the frames the encoder still holds.
        // The time of 1.0 is a fixed number, as the size does not depend on it here.
        ProgressFacts last;
        CaptureSession session(*encoder, Stage::shown, 1, FRAMES, [&](long long done, long long total) {
            const Encoded e = encoder->encoded();
            last = {done, total, 1.0, e.bytes, e.frames};
        });
        ASSERT_EQ(session.run(), 0);
        ASSERT_FALSE(session.error());
        // Writes out what the encoder still holds and completes the file, so the size on disk is
        // measured after it. `last` must not be refreshed here, or the projection would be
        // compared with itself.
        encoder->finish();
        // Counted in demo frames, not in images written: the GIF has one image for every two
        // frames and the 25 fps video fewer still, yet both must reach 350 for a projection of
        // total / frames out to come out right.
        EXPECT_EQ(encoder->encoded().frames, FRAMES);
        // Added up over the folder because the PNG sequence is 350 files; for the other cases it
        // is the one output.
        std::uint64_t final_bytes = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) final_bytes += e.file_size();
        ASSERT_EQ(last.done, FRAMES);
        const double projected = static_cast<double>(projected_bytes(last));
        EXPECT_NEAR(projected / static_cast<double>(final_bytes), 1.0, k.tolerance)
            << "projected " << projected << ", written " << final_bytes << " (" << last.out << " frames out)";
    }
}

TEST(Progress, TheLineSaysHowFarHowFastHowLongAndHowBig) {
    struct Case { ProgressFacts facts; std::string line; };
    // Second row: 350 frames in 1.0 s is 350 fps, the 350 left take 1.0 s, and 10 MB * 700 / 350
    // makes 20 MB. Percent and bar are cut down, not rounded: 40 of 700 is 5.7 % and 1.7 of 30
    // cells, shown as 5% and one mark, so 100% appears just at the end. With no frame out yet
    // there is nothing to project from, and the line says "written".
    const Case cases[] = {
        {{0, 700, 0.0, 0, 0}, "[                              ]   0% 0/700 frames"},
        {{350, 700, 1.0, 10'000'000, 350}, "[###############               ]  50% 350/700 frames, 350 fps, 1.0 s left, 10.0 MB of ~20.0 MB"},
        {{1, 4'206'000, 0.01, 640, 1}, "[                              ]   0% 1/4206000 frames, 100 fps, 11 h 40 min left, 640 B of ~2.7 GB"},
        {{700, 700, 2.0, 22'300'000, 700}, "[##############################] 100% 700/700 frames, 350 fps, 0.0 s left, 22.3 MB of ~22.3 MB"},
        // Frames still in an encoder's hands: the size is for the frames out.
        {{700, 700, 2.0, 15'000'000, 500}, "[##############################] 100% 700/700 frames, 350 fps, 0.0 s left, 15.0 MB of ~21.0 MB"},
        {{40, 700, 0.5, 1'234, 0}, "[#                             ]   5% 40/700 frames, 80 fps, 8.2 s left, 1.2 kB written"},
    };
    for (const Case& k : cases) EXPECT_EQ(progress_line(k.facts), k.line);
    EXPECT_EQ(summary_line({700, 700, 2.25, 22'300'000}), "700 frames, 22.3 MB in 2.2 s");
}

TEST(Progress, TheLineFitsTheTerminalLeavingOutWhatMattersLeast) {
    const ProgressFacts facts{350, 700, 1.0, 10'000'000, 350};
    struct Case { int columns; std::string line; };
    // The order in which parts give way: the bar shrinks from 30 cells to 15, then to 10 as the
    // rate goes; then the bar itself, the word "frames", the bytes so far, the frame counts, the
    // size and the time. At 3 columns even the percent is cut, to the 2 characters that fit.
    const Case cases[] = {
        {120, "[###############               ]  50% 350/700 frames, 350 fps, 1.0 s left, 10.0 MB of ~20.0 MB"},
        {80, "[#######        ]  50% 350/700 frames, 350 fps, 1.0 s left, 10.0 MB of ~20.0 MB"},
        {66, "[#####     ]  50% 350/700 frames, 1.0 s left, 10.0 MB of ~20.0 MB"},
        {60, " 50% 350/700 frames, 1.0 s left, 10.0 MB of ~20.0 MB"},
        {50, " 50% 350/700, 1.0 s left, 10.0 MB of ~20.0 MB"},
        {40, " 50% 350/700, 1.0 s left, ~20.0 MB"},
        {30, " 50%, 1.0 s left, ~20.0 MB"},
        {20, " 50%, 1.0 s left"},
        {10, " 50%"},
        {3, " 5"},
    };
    for (const Case& k : cases) EXPECT_EQ(progress_line(facts, k.columns), k.line) << k.columns;
    // Whatever the width, one column spare (no wrap), and the percent first.
    for (int columns = 5; columns <= 200; ++columns) {
        // The percent takes four characters, as in "  0%", so 5 columns is the narrowest terminal
        // that can show it whole with one to spare. These facts have a long frame count and a long
        // time, which makes the line a hard one to fit.
        const std::string line = progress_line({1, 4'206'000, 0.01, 640, 1}, columns);
        EXPECT_LE(line.size(), static_cast<std::size_t>(columns - 1)) << columns;
        EXPECT_NE(line.find("0%"), std::string::npos) << columns;
    }
}

TEST(Progress, OnANarrowTerminalEachUpdateStaysOnItsLine) {
    // In a 60-column terminal (script gives the tool one), no update is
    // wider than 59 columns, so none wraps and leaves a line behind; a
    // late start's first line likewise.
    testing::RunOptions options;
    // script runs its command through the shell named in SHELL, so it is fixed to keep the result
    // from depending on the login shell of whoever runs the tests.
    options.env = {{"SHELL", "/bin/sh"}};
    const std::string command = "stty cols 60 && exec '" + CAPTURE + "' -o /dev/null -f raw -n 20000 -j 1 --start 5000";
    // -q leaves out script's own messages, which would be measured as lines; -e passes on the
    // status of the command; -f flushes as it goes. The transcript goes to /dev/null, since the
    // same text arrives in r.out.
    const ProcessResult r = testing::run_process({"script", "-qefc", command, "/dev/null"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    int updates = 0;
    std::string line;
    // The added carriage return closes the last line, so it is measured too when the output does
    // not end with one.
    for (const char c : r.out + "\r") {
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // Erase to the end of the line is 3 bytes that take no column on the screen, so it is
        // removed before the length is checked.
        for (std::size_t at; (at = line.find("\033[K")) != std::string::npos;) line.erase(at, 3);
        EXPECT_LE(line.size(), 59u) << line;
        if (line.find('%') != std::string::npos) ++updates;
        line.clear();
    }
    // Without at least two updates the width check above would hold for a run that drew no
    // progress at all.
    EXPECT_GE(updates, 2) << r.out;
}

TEST(Progress, SummaryAndStartLines) {
    // 999,949 bytes is the last value that still rounds to 999.9 kB; one byte more would round to
    // 1000.0. From a minute up the time is given in whole minutes and seconds, 75 s as 1 min 15 s.
    EXPECT_EQ(summary_line({8400, 8400, 75.0, 999'949}), "8400 frames, 999.9 kB in 1 min 15 s");
    EXPECT_EQ(start_line(50000), "starting at frame 50000: the state after 49999 frames (skipped, not run)");
}

}  // namespace
}  // namespace ringzoom
