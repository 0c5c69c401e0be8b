// The production rotozoomer. Every frame whose |u| and |v| stay below 1000
// source pixels (the whole motion path, and any zoom under about 5.3) takes
// the fixed-point kernel (fixed_point.hpp); the rest (larger zooms,
// non-finite ones) take the direct formula, as the ring field's untabled
// distances do: no motion the demo makes reaches them.
#include "effects/rotozoom.hpp"

#include "effects/rotozoom/fixed_point.hpp"

namespace ringzoom {

void rotozoom(const Frame& src, Frame& dst, float angle, float scale) {
    if (!rotozoom_fixed_point(src, dst, angle, scale)) rotozoom_reference(src, dst, angle, scale);
}

}  // namespace ringzoom
