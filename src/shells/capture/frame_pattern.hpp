// File names for a sequence of frames: a path with one printf-style integer
// field (%d, %5d, %04d, %i), and %% for a literal percent sign. The path is
// never handed to printf itself; any other conversion is refused.
#pragma once

#include <optional>
#include <string>

namespace ringzoom {

class FramePattern {
public:
    // Empty when `path` has no field; throws std::invalid_argument when it
    // has more than one or a conversion other than an integer.
    static std::optional<FramePattern> parse(const std::string& path);
    std::string name(long long number) const;
    // The name of a path with no field: each %% a %, as in a sequence.
    static std::string literal(const std::string& path);

private:
    std::string prefix_, suffix_;
    int width_ = 0;
    bool zero_pad_ = false;
};

}  // namespace ringzoom
