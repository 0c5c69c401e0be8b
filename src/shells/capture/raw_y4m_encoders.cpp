// The two stream formats: raw indices and YUV4MPEG2 video.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "shells/capture/encoders.hpp"
#include "shells/capture/ordered_work.hpp"
#include "shells/capture/output_file.hpp"
#include "host/dac_colours.hpp"

namespace ringzoom {

namespace {

// Writes each frame's indices as they are, on the calling thread, with no header or separator; the
// frame number and the palette are ignored. Only finish() commits, so a run that throws earlier
// does not get that far.
class RawEncoder final : public Encoder {
public:
    explicit RawEncoder(const std::string& path) : out_(path) {}
    void frame(const Frame& frame, long long, const Palette&) override {
        out_.write(frame.data(), frame.size());
        ++encoded_.frames;
        encoded_.bytes += frame.size();
    }
    void finish() override { out_.commit(); }
    Encoded encoded() const override { return encoded_; }

private:
    OutputFile out_;
    Encoded encoded_;
};

// The first frame writes the stream header and turns its palette into lookup tables; later
// palettes are not looked at, so the whole stream keeps the first one's colours. Conversion is
// handed to work_, and write_ stores the results.
class Y4mEncoder final : public Encoder {
public:
    Y4mEncoder(const std::string& path, int scale, int threads) : out_(path), scale_(scale), work_(threads) {}

    void frame(const Frame& frame, long long, const Palette& dac) override {
        if (!planes_) {
            // The refresh rate exactly: 25175000 / 359200 = 125875 / 1796.
            const std::string header = "YUV4MPEG2 W" + std::to_string(SCREEN_WIDTH * scale_) + " H" +
                                       std::to_string(SCREEN_HEIGHT * scale_) +
                                       " F125875:1796 Ip A5:6 C444 XCOLORRANGE=FULL\n";
            // Written before the first submit, so that it precedes every frame. A5:6 is the
            // pixel's width to height: 320 x 5 to 200 x 6 is 4:3.
            out_.write(header.data(), header.size());
            encoded_.bytes += header.size();
            auto planes = std::make_shared<Planes>();
            const auto rgb = dac_rgb888(dac);
            for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
                std::uint8_t ycbcr[3];
                rgb_to_ycbcr(rgb[i] >> 16, (rgb[i] >> 8) & 0xFF, rgb[i] & 0xFF, ycbcr);
                for (int p = 0; p < 3; ++p) (*planes)[p][i] = ycbcr[p];
            }
            planes_ = std::move(planes);
        }
        // The job holds its own copy of the frame and a share of the constant tables, so it
        // touches no member of the encoder.
        work_.submit([frame, planes = planes_, scale = scale_] { return convert(frame, *planes, scale); }, write_);
    }
    void finish() override {
        // Drained before the commit, or the frames still in hand would miss the file.
        work_.drain(write_);
        out_.commit();
    }
    Encoded encoded() const override { return encoded_; }

private:
    // One table a plane: a plane is then one lookup a pixel.
    using Planes = std::array<std::array<std::uint8_t, PALETTE_ENTRIES>, 3>;

    static std::vector<std::uint8_t> convert(const Frame& frame, const Planes& planes, int scale) {
        const std::vector<std::uint8_t> upscaled = scale == 1 ? std::vector<std::uint8_t>{} : upscale(frame, scale);
        const std::uint8_t* indices = scale == 1 ? frame.data() : upscaled.data();
        const std::size_t n = scale == 1 ? frame.size() : upscaled.size();
        // The 6-byte marker, then three full-size planes, as C444 has no subsampling: 320x200 at
        // scale 1 gives n = 64000 and 192006 bytes, with planes at 6, 64006 and 128006.
        std::vector<std::uint8_t> out(6 + 3 * n);
        std::memcpy(out.data(), "FRAME\n", 6);
        for (int p = 0; p < 3; ++p) {
            const std::uint8_t* table = planes[p].data();
            std::uint8_t* plane = out.data() + 6 + p * n;
            for (std::size_t i = 0; i < n; ++i) plane[i] = table[indices[i]];
        }
        return out;
    }

    OutputFile out_;
    int scale_;
    std::shared_ptr<const Planes> planes_;
    Encoded encoded_;
    // Holds this, so the encoder must stay where it was built. Frames count once written, not when
    // submitted, and their bytes include the marker.
    OrderedWork::Take write_ = [this](std::vector<std::uint8_t>& bytes) {
        out_.write(bytes.data(), bytes.size());
        ++encoded_.frames;
        encoded_.bytes += bytes.size();
    };
    OrderedWork work_;  // last: its threads stop before the rest goes
};

}  // namespace

std::unique_ptr<Encoder> make_raw_encoder(const std::string& path) {
    return std::make_unique<RawEncoder>(path);
}

std::unique_ptr<Encoder> make_y4m_encoder(const std::string& path, int scale, int threads) {
    return std::make_unique<Y4mEncoder>(path, scale, threads);
}

}  // namespace ringzoom
