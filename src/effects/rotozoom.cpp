#include "effects/rotozoom.hpp"

namespace ringzoom {

void rotozoom(const Frame& src, Frame& dst, float angle, float scale) {
    rotozoom_reference(src, dst, angle, scale);
}

}  // namespace ringzoom
