// The window's picture in software: the 320x200 frame, coloured by the DAC,
// to any size at 4:3 in one pass from precomputed row and column weights.
// It is the same picture the GPU path draws: a whole-number nearest-
// neighbour prescale (to at least the output size), then one smooth
// (linear) downscale to the output. So every output pixel is one source
// pixel's colour exactly, but on the seams where the downscale blends two
// neighbours; all rows and columns come out the same size, give or take the
// seam.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture_box.hpp"
#include "ringzoom/types.hpp"

namespace ringzoom {

class PictureScaler {
public:
    // Scales to `width` x `height` output pixels.
    PictureScaler(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Writes the picture of `frame` (colours: 256 entries of 0x00RRGGBB) as
    // 32-bit 0x00RRGGBB pixels, `pitch` bytes a row.
    void scale(const Frame& frame, const std::uint32_t* colours, std::uint32_t* out, int pitch);

    // Output rows with the same taps are the same pixels: a display that
    // can repeat rows is sent each of them once. distinct_row(y) is the
    // distinct row that output row y shows; scale_distinct() writes the
    // distinct rows, in order, one after another.
    int distinct_rows() const { return distinct_rows_; }
    int distinct_row(int y) const { return distinct_of_row_[static_cast<std::size_t>(y)]; }
    void scale_distinct(const Frame& frame, const std::uint32_t* colours, std::uint32_t* out, int pitch);

    // One axis: for each output position, the two source positions it
    // blends and the weight (0..256) of the second.
    struct Tap {
        std::uint16_t first, second, weight;
    };
    static std::vector<Tap> taps(int source, int output);

    // The same picture pixel by pixel from the taps, the plain way: what
    // scale() must give, byte for byte.
    static void scale_reference(const Frame& frame, const std::uint32_t* colours, int width, int height,
                                std::uint32_t* out, int pitch);

private:
    int width_, height_;
    std::vector<Tap> columns_, rows_;
    std::vector<std::uint16_t> nearest_column_;  // each output column's source column
    // Where each source column's run of output columns starts, when every
    // run is 1 to 8 columns long (empty otherwise): a row across is then
    // one 8-pixel store a source pixel.
    std::vector<std::uint16_t> run_start_;
    std::vector<int> distinct_of_row_;
    int distinct_rows_ = 0;

    void scale_rows(const Frame& frame, const std::uint32_t* colours, std::uint32_t* out, int pitch, bool distinct);
    std::vector<int> seam_columns_;              // the output columns that blend two
    std::vector<std::uint32_t> row_a_, row_b_;  // source rows scaled across
    std::vector<std::uint32_t> row_blend_;      // two of them blended
    int row_a_source_ = -1, row_b_source_ = -1;
    bool avx2_;  // the loops' AVX2 way, where the kernels in use allow it
};

}  // namespace ringzoom
