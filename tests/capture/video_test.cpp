// ringzoom-capture's video, read back by ffprobe and decoded by ffmpeg: the
// stream it claims to be, and pictures close to the exact 4:3 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "effects/palette.hpp"
#include "expected_pictures.hpp"
#include "reference_frames.hpp"
#include "run_process.hpp"
#include "shells/capture/encoders.hpp"
#include "shells/capture/output_file.hpp"
#include "host/dac_colours.hpp"
#include "host/picture_scaler.hpp"

namespace ringzoom {
namespace {

using testing::ProcessResult;
using testing::TempDir;

const std::string CAPTURE = std::getenv("RINGZOOM_CAPTURE") ? std::getenv("RINGZOOM_CAPTURE") : RINGZOOM_CAPTURE_BINARY;
constexpr double REFRESH_HZ = 125875.0 / 1796.0;
// Each decoded picture against the exact one, in dB over R, G and B. At
// the default qualities the pictures measured 34-43 dB (H.264 and VP9,
// 640x480 to 1280x960); the neighbouring frames measured 23-28, the right
// frame decoded as full range 26, with the BT.709 matrix 30.
constexpr double MIN_PSNR_DB = 32.0;

const std::vector<testing::FrameStages>& reference() {
    static const auto frames = testing::reference_frames(150);
    return frames;
}

ProcessResult capture(std::vector<std::string> args) {
    args.insert(args.begin(), CAPTURE);
    return testing::run_process(args);
}

// ffprobe's key=value lines for the first video stream and the container.
std::map<std::string, std::string> probe(const std::string& path) {
    const ProcessResult r = testing::run_process(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
         "stream=codec_name,profile,pix_fmt,width,height,sample_aspect_ratio,r_frame_rate,nb_read_frames,"
         "color_range,color_space,color_transfer,color_primaries:format=duration,format_name",
         "-of", "default=noprint_wrappers=1", path});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> facts;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return facts;
}

double fraction(const std::string& text) {
    const auto slash = text.find('/');
    return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// Picture `index` (from 0) as 8-bit RGB, decoded by ffmpeg with the
// limited-range BT.601 matrix the stream is tagged with.
std::string decoded_picture(const std::string& path, int index) {
    const ProcessResult r = testing::run_process(
        {"ffmpeg", "-v", "error", "-i", path, "-vf",
         "select=eq(n\\," + std::to_string(index) + "),scale=in_range=tv:out_range=pc:in_color_matrix=bt601,format=rgb24",
         "-frames:v", "1", "-f", "rawvideo", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

// The exact picture: the frame scaled as the window does, letterboxed.
std::vector<std::uint32_t> exact_picture(const Frame& frame, int width, int height) {
    Palette dac{};
    build_palette(dac);
    return testing::expected_picture(frame, dac, width, height);
}

double psnr_db(const std::string& rgb, const std::vector<std::uint32_t>& exact) {
    double squares = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = static_cast<unsigned char>(rgb[3 * i + c]) - double(exact[i] >> (16 - 8 * c) & 0xFF);
            squares += d * d;
        }
    const double mean = squares / (3.0 * exact.size());
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(Video, EachContainerIsTheStreamItSaysWithPicturesCloseToTheExactFrames) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* codec;
        int width, height;
        double rate;       // pictures a second
        bool exact_rate;   // MP4 keeps 125875/1796; Matroska counts in milliseconds
        int pictures;      // of 120 frames
    };
    const Case cases[] = {
        {"x.mp4", {}, "h264", 1280, 960, REFRESH_HZ, true, 120},
        {"x.webm", {}, "vp9", 1280, 960, REFRESH_HZ, false, 120},
        {"x.mkv", {"--size", "640x480"}, "h264", 640, 480, REFRESH_HZ, false, 120},
        // 16:9: the 4:3 picture in the middle, black bars beside it; 30 of
        // the demo's frames a second, sampled as the GIF is.
        {"wide.mp4", {"--size", "1280x720", "--fps", "30"}, "h264", 1280, 720, 30.0, true, 52},
        {"small.webm", {"--scale", "2", "--crf", "20"}, "vp9", 640, 480, REFRESH_HZ, false, 120},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        std::vector<std::string> args = {"-o", dir / k.name, "-n", "120"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        const ProcessResult r = capture(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");

        auto facts = probe(dir / k.name);
        EXPECT_EQ(facts["codec_name"], k.codec);
        EXPECT_EQ(facts["pix_fmt"], "yuv420p");
        EXPECT_EQ(facts["width"], std::to_string(k.width));
        EXPECT_EQ(facts["height"], std::to_string(k.height));
        EXPECT_EQ(facts["sample_aspect_ratio"], "1:1");
        EXPECT_EQ(facts["color_range"], "tv");
        EXPECT_EQ(facts["color_space"], "smpte170m");
        EXPECT_EQ(facts["color_transfer"], "smpte170m");
        EXPECT_EQ(facts["color_primaries"], "smpte170m");
        EXPECT_EQ(facts["nb_read_frames"], std::to_string(k.pictures));
        if (k.exact_rate) {
            EXPECT_EQ(facts["r_frame_rate"], k.rate == REFRESH_HZ ? "125875/1796" : "30/1");
        } else {
            EXPECT_NEAR(fraction(facts["r_frame_rate"]), k.rate, 0.01) << facts["r_frame_rate"];
        }
        EXPECT_NEAR(std::stod(facts["duration"]), k.pictures / k.rate, 0.002);

        for (const int picture : {0, k.pictures / 2, k.pictures - 1}) {
            SCOPED_TRACE("picture " + std::to_string(picture));
            const long long frame = k.rate == REFRESH_HZ ? picture : gif_image_frame(picture, k.rate);
            const std::string rgb = decoded_picture(dir / k.name, picture);
            ASSERT_EQ(rgb.size(), std::size_t(3) * k.width * k.height);
            const double db = psnr_db(rgb, exact_picture(reference()[frame].shown, k.width, k.height));
            EXPECT_GT(db, MIN_PSNR_DB);
            std::printf("%s picture %d: %.1f dB\n", k.name, picture, db);
        }
    }
}

TEST(Video, ToAPipeMp4IsFragmentedAndMatroskaStreamed) {
    for (const char* format : {"mp4", "mkv"}) {
        SCOPED_TRACE(format);
        TempDir dir;
        const ProcessResult r = capture({"-o", "-", "-f", format, "-n", "40", "--scale", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string path = dir / (std::string("piped.") + format);
        std::ofstream(path, std::ios::binary) << r.out;
        auto facts = probe(path);
        EXPECT_EQ(facts["nb_read_frames"], "40");
        EXPECT_EQ(facts["width"], "320");
        EXPECT_GT(psnr_db(decoded_picture(path, 39), exact_picture(reference()[39].shown, 320, 240)), MIN_PSNR_DB);
    }
}

// What ffprobe says is wrong with a file while counting its frames, and
// how many it counted.
std::pair<std::string, std::string> count_frames(const std::string& path) {
    const ProcessResult r = testing::run_process({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    std::string frames = r.out;
    while (!frames.empty() && (frames.back() == '\n' || frames.back() == ',')) frames.pop_back();
    return {frames, r.status == 0 ? r.err : "ffprobe failed: " + r.err};
}

TEST(Video, Mp4IsWholeWhateverTheOutputIs) {
    // Standard output redirected to a file is opened for writing only, so
    // the index cannot be read back to move it to the front: fragments
    // then. After bytes of its own, the video starts where they end. A
    // link is followed to the file it names, which is replaced as a file.
    // Written in place over a longer file, it ends where the video does.
    struct Case { const char* name; std::string script; std::string prefix; std::string old = "old"; };
    const Case cases[] = {
        {"standard output to a file", "exec \"$0\" -o - -f mp4 -n 70 --scale 1 > \"$1/out.mp4\"", ""},
        {"standard output after bytes", "{ printf head; exec \"$0\" -o - -f mp4 -n 70 --scale 1; } > \"$1/out.mp4\"", "head"},
        {"standard output read and written", "exec \"$0\" -o - -f mp4 -n 70 --scale 1 1<> \"$1/out.mp4\"", ""},
        {"standard output read and written over a longer file",
         "exec \"$0\" -o - -f mp4 -n 70 --scale 1 1<> \"$1/out.mp4\"", "", std::string(4 << 20, 'Z')},
        {"a link to a file", "ln -s out.mp4 \"$1/link.mp4\" && exec \"$0\" -o \"$1/link.mp4\" -n 70 --scale 1", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        std::ofstream(dir / "out.mp4") << k.old;
        const ProcessResult r = testing::run_process({"sh", "-c", k.script, CAPTURE, dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::string bytes = testing::slurp(dir / "out.mp4");
        ASSERT_EQ(bytes.compare(0, k.prefix.size(), k.prefix), 0);
        EXPECT_LT(bytes.size(), std::size_t(4 << 20)) << "the old file's tail is still there";
        // Nor any of its bytes inside, where the writer skipped ahead.
        EXPECT_EQ(bytes.find(std::string(16, 'Z')), std::string::npos) << "old bytes inside the video";
        std::ofstream(dir / "video.mp4", std::ios::binary) << bytes.substr(k.prefix.size());
        const auto [frames, errors] = count_frames(dir / "video.mp4");
        EXPECT_EQ(frames, "70");
        EXPECT_EQ(errors, "");
        const std::string last = decoded_picture(dir / "video.mp4", 69);
        ASSERT_EQ(last.size(), std::size_t(3) * 320 * 240);
        EXPECT_GT(psnr_db(last, exact_picture(reference()[69].shown, 320, 240)), MIN_PSNR_DB);
        if (std::filesystem::exists(dir / "link.mp4")) {
            EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.mp4"));
        }
    }
}

TEST(Video, WithoutItsModuleAVideoIsRefusedInOneLineAndTheRestIsMade) {
    // The program alone in a folder: no video module beside it, none in
    // the library folder it would be installed with.
    TempDir dir;
    std::filesystem::copy_file(CAPTURE, dir / "ringzoom-capture");
    const std::string alone = dir / "ringzoom-capture";
    ProcessResult r = testing::run_process({alone, "-o", dir / "x.mp4", "-n", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("ringzoom-capture: cannot write " + (dir / "x.mp4") + ": the video encoders cannot be loaded: "
                          "it is neither at " + (dir / "ringzoom-capture-video.so") + " nor at ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.mp4"));
    r = testing::run_process({alone, "-o", dir / "x.raw", "-n", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size(dir / "x.raw"), 3u * 64000);
    // A module that is not one: said as the loader says it.
    std::ofstream(dir / "ringzoom-capture-video.so") << "not a library";
    r = testing::run_process({alone, "-o", dir / "x.webm", "-n", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the video encoders cannot be loaded: " + (dir / "ringzoom-capture-video.so")), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(Video, StandardOutputClosedOrFailingIsAFailureThatLeavesNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtime must come first: the plain build checks this";
#endif
    // Closed: one line, status 1, before anything (the libraries' memory
    // file must not become standard output). A write that fails part-way
    // into a file: the file as it was before the run.
    struct Case { const char* name; std::string script; std::string left; std::string said; };
    const std::string fails = "RZ_FAIL_WRITE_FD=1 RZ_FAIL_WRITE_AFTER=20000 LD_PRELOAD=\"$2\" ";
    const Case cases[] = {
        {"mp4 to a closed standard output", "exec \"$0\" -o - -f mp4 -n 3 >&-", "old",
         "ringzoom-capture: cannot write -: standard output is closed\n"},
        {"webm to a closed standard output", "exec \"$0\" -o - -f webm -n 3 >&-", "old",
         "ringzoom-capture: cannot write -: standard output is closed\n"},
        {"raw to a closed standard output", "exec \"$0\" -o - -f raw -n 3 >&-", "old",
         "ringzoom-capture: cannot write -: standard output is closed\n"},
        {"mp4 failing into >", fails + "exec \"$0\" -o - -f mp4 -n 70 > \"$1/out.mp4\"", "",
         "ringzoom-capture: cannot write -: Input/output error\n"},
        {"mp4 failing into >>", fails + "exec \"$0\" -o - -f mp4 -n 70 >> \"$1/out.mp4\"", "old",
         "ringzoom-capture: cannot write -: Input/output error\n"},
        {"y4m failing into >", fails + "exec \"$0\" -o - -f y4m -n 3 > \"$1/out.mp4\"", "",
         "ringzoom-capture: cannot write -: Input/output error\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        std::ofstream(dir / "out.mp4") << "old";
        const ProcessResult r = testing::run_process({"sh", "-c", k.script, CAPTURE, dir.path(), RINGZOOM_FAILING_WRITE});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, k.said);
        EXPECT_EQ(testing::slurp(dir / "out.mp4"), k.left);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.mp4"});
    }
}

TEST(Video, WithLittleAddressSpaceTheVideoIsMadeAllTheSame) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#endif
    // ulimit -v 800000 (as a shared machine may set): fifteen threads' own
    // memory does not fit in it; the video is made all the same.
    TempDir dir;
    testing::RunOptions limited;
    limited.address_space_bytes = 800000LL * 1024;
    const ProcessResult r = testing::run_process({CAPTURE, "-o", dir / "u.mp4", "-n", "5", "-j", "15"}, limited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(probe(dir / "u.mp4")["nb_read_frames"], "5");
}

TEST(Video, ThreadsTheSystemWillNotStartAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtime must come first: the plain build checks this";
#endif
    // The encoders fail as a whole when one of their threads does not
    // start: with none to be had, or one, each container is still whole.
    for (const char* container : {"mp4", "webm", "mkv"}) {
        for (const char* after : {"0", "1"}) {
            SCOPED_TRACE(std::string(container) + ", threads refused after " + after);
            TempDir dir;
            const std::string path = dir / (std::string("out.") + container);
            testing::RunOptions options;
            options.env = {{"LD_PRELOAD", RINGZOOM_FAILING_PTHREAD_CREATE}, {"RZ_FAIL_THREADS_AFTER", after}};
            const ProcessResult r =
                testing::run_process({CAPTURE, "-o", path, "-n", "20", "--scale", "1", "-j", "8"}, options);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const auto [frames, errors] = count_frames(path);
            EXPECT_EQ(frames, "20");
            EXPECT_EQ(errors, "");
        }
    }
}

TEST(Video, AFailedReadBackFailsTheRunAndKeepsTheOldFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtime must come first: the plain build checks this";
#endif
    // The index goes to the front by reading the video back (three reads
    // for this one, none past its end): a read that fails there (the 1st,
    // 2nd, 3rd) is one line and status 1, and the file it would have
    // replaced stays.
    for (const char* after : {"0", "1", "2"}) {
        SCOPED_TRACE(after);
        TempDir dir;
        std::ofstream(dir / "x.mp4") << "old";
        testing::RunOptions options;
        options.env = {{"LD_PRELOAD", RINGZOOM_FAILING_PREAD}, {"RZ_FAIL_PREAD_AFTER", after}};
        const ProcessResult r = testing::run_process({CAPTURE, "-o", dir / "x.mp4", "-n", "70", "--scale", "1"}, options);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cannot read back " + (dir / "x.mp4") + ": Input/output error"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(testing::slurp(dir / "x.mp4") == "old") << "the old file was replaced";
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"x.mp4"});
    }
}

TEST(Video, Bt601LimitedRangeAnchors) {
    struct Case { std::uint32_t rgb; int y, cb, cr; };
    const Case cases[] = {
        {0x000000, 16, 128, 128}, {0xFFFFFF, 235, 128, 128}, {0x808080, 126, 128, 128},
        {0xFF0000, 81, 90, 240},  {0x00FF00, 145, 54, 34},  {0x0000FF, 41, 240, 110},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rgb);
        const std::uint32_t pixels[4] = {k.rgb, k.rgb, k.rgb, k.rgb};
        std::uint8_t y[4], cb, cr;
        rgb_to_yuv420_bt601(pixels, 2, 2, y, 2, &cb, 1, &cr, 1);
        EXPECT_EQ(y[0], k.y);
        EXPECT_EQ(y[3], k.y);
        EXPECT_EQ(cb, k.cb);
        EXPECT_EQ(cr, k.cr);
    }
    // Chroma is the mean of its four pixels: two black, two white is grey.
    const std::uint32_t pixels[4] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    std::uint8_t y[4], cb, cr;
    rgb_to_yuv420_bt601(pixels, 2, 2, y, 2, &cb, 1, &cr, 1);
    EXPECT_EQ((std::vector<int>{y[0], y[1], cb, cr}), (std::vector<int>{16, 235, 128, 128}));
}

TEST(OutputFile, BytesKeepTheirOrderWhateverTheSizesOfTheWrites) {
    // A large write goes out directly; what was buffered before it must go
    // out first. Sizes around the buffer's halves and its whole.
    TempDir dir;
    std::string expected;
    {
        OutputFile out(dir / "out.bin");
        const std::size_t sizes[] = {10, 40000, 3, 70000, 32767, 32768, 1, 65536, 20000, 50000};
        char next = 'a';
        for (const std::size_t n : sizes) {
            const std::string chunk(n, next++);
            out.write(chunk.data(), chunk.size());
            expected += chunk;
        }
        out.commit();
    }
    EXPECT_EQ(testing::slurp(dir / "out.bin"), expected);
}

}  // namespace
}  // namespace ringzoom
