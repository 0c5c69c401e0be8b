// The production ring field: the kernel set's tables and rows where they
// cover the frame (ring_kernels.hpp), the direct formula elsewhere.
#include "effects/rings.hpp"

#include "effects/kernel_choice.hpp"
#include "effects/rings/ring_kernels.hpp"

namespace ringzoom {

void prepare_ring_tables() { kernels().rings->prepare(); }

void render_rings(Frame& out, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    // Column c has k = c - 160: dx1 = x1 + 160 - c, dx2 = (x2 - x1) - 160 + c;
    // row r has j = r - 100: dy1 = y1 + 100 - r, dy2 = (y2 - y1) - 100 + r.
    const RowStart at{x1 + 160, y1 + 100, (x2 - x1) - 160, (y2 - y1) - 100};
    if (!kernels().rings->render(out, at)) render_rings_reference(out, x1, y1, x2, y2);
}

}  // namespace ringzoom
