#include "effects/rings.hpp"

namespace ringzoom {

void render_rings(Frame& out, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    render_rings_reference(out, x1, y1, x2, y2);
}

}  // namespace ringzoom
