/*
 * Splits a path around its one number field, then makes each frame's name by padding the number
 * and joining it between the two halves. All checking happens in parse, so name has nothing left
 * to refuse. A path in which parse finds no field goes through literal instead.
 */
#include "shells/capture/frame_pattern.hpp"

#include <cctype>
#include <stdexcept>

namespace ringzoom {

std::optional<FramePattern> FramePattern::parse(const std::string& path) {
    FramePattern p;
    bool found = false;
    // Text goes through this pointer: into the prefix until the field is met, into the suffix
    // after it.
    std::string* out = &p.prefix_;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            *out += path[i];
            continue;
        }
        if (i + 1 < path.size() && path[i + 1] == '%') {
            *out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        const bool zero = j < path.size() && path[j] == '0';
        while (j < path.size() && std::isdigit(static_cast<unsigned char>(path[j]))) ++j;
        // A lone % at the end fails here too, as does a flag such as the minus in %-5d.
        if (j >= path.size() || (path[j] != 'd' && path[j] != 'i'))
            throw std::invalid_argument("only an integer field such as %04d may follow %");
        if (found) throw std::invalid_argument("more than one number field");
        // The whole width, however many digits (leading zeros are the flag).
        int width = 0;
        for (std::size_t k = i + 1; k < j; ++k) {
            width = width * 10 + (path[k] - '0');
            // Tested after each digit, so a long run of digits is refused before the int can
            // overflow.
            if (width > 64) throw std::invalid_argument("number field wider than 64");
        }
        p.width_ = width;
        p.zero_pad_ = zero;
        found = true;
        out = &p.suffix_;
        i = j;
    }
    if (!found) return std::nullopt;
    return p;
}

std::string FramePattern::literal(const std::string& path) {
    std::string name;
    for (std::size_t i = 0; i < path.size(); ++i) {
        name += path[i];
        if (path[i] == '%' && i + 1 < path.size() && path[i + 1] == '%') ++i;
    }
    return name;
}

std::string FramePattern::name(long long number) const {
    std::string digits = std::to_string(number);
    // The width is a minimum: with %04d, 7 gives 0007 and 12345 stays whole.
    if (static_cast<int>(digits.size()) < width_)
        digits.insert(0, width_ - digits.size(), zero_pad_ ? '0' : ' ');
    return prefix_ + digits + suffix_;
}

}  // namespace ringzoom
