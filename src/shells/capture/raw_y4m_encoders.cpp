// The two stream formats: raw indices and YUV4MPEG2 video.
#include <array>
#include <string>

#include "shells/capture/encoders.hpp"
#include "shells/capture/output_file.hpp"
#include "vga/dac_colours.hpp"

namespace ringzoom {

namespace {

class RawEncoder final : public Encoder {
public:
    explicit RawEncoder(const std::string& path) : out_(path) {}
    void frame(const Frame& frame, long long, const Palette&) override {
        out_.write(frame.data(), frame.size());
    }
    void finish() override { out_.commit(); }

private:
    OutputFile out_;
};

class Y4mEncoder final : public Encoder {
public:
    Y4mEncoder(const std::string& path, int scale) : out_(path), scale_(scale) {}

    void frame(const Frame& frame, long long, const Palette& dac) override {
        if (!started_) {
            // The refresh rate exactly: 25175000 / 359200 = 125875 / 1796.
            const std::string header = "YUV4MPEG2 W" + std::to_string(SCREEN_WIDTH * scale_) + " H" +
                                       std::to_string(SCREEN_HEIGHT * scale_) +
                                       " F125875:1796 Ip A5:6 C444 XCOLORRANGE=FULL\n";
            out_.write(header.data(), header.size());
            const auto rgb = dac_rgb888(dac);
            for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i)
                rgb_to_ycbcr(rgb[i] >> 16, (rgb[i] >> 8) & 0xFF, rgb[i] & 0xFF, ycbcr_[i].data());
            started_ = true;
        }
        const std::vector<std::uint8_t> indices = upscale(frame, scale_);
        plane_.resize(indices.size());
        out_.write("FRAME\n", 6);
        for (int p = 0; p < 3; ++p) {
            for (std::size_t i = 0; i < indices.size(); ++i) plane_[i] = ycbcr_[indices[i]][p];
            out_.write(plane_.data(), plane_.size());
        }
    }
    void finish() override { out_.commit(); }

private:
    OutputFile out_;
    int scale_;
    bool started_ = false;
    std::array<std::array<std::uint8_t, 3>, PALETTE_ENTRIES> ycbcr_{};
    std::vector<std::uint8_t> plane_;
};

}  // namespace

std::unique_ptr<Encoder> make_raw_encoder(const std::string& path) {
    return std::make_unique<RawEncoder>(path);
}

std::unique_ptr<Encoder> make_y4m_encoder(const std::string& path, int scale) {
    return std::make_unique<Y4mEncoder>(path, scale);
}

}  // namespace ringzoom
