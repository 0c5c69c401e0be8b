/*
 * Turns the stepped phase into one frame's ring centres, angle and zoom by chaining sines and
 * cosines in double, narrowing each result only as it is stored.
 */
#include "driver/motion.hpp"
#include "effects/trig.hpp"

#include <cmath>

namespace ringzoom {

MotionParams next_motion(float& phase) {
    const double a = advance_phase(phase);

    const double b = PI + PI * sine(a);
    const double c = b + cosine(a) * sine(b);

    MotionParams m;
    m.x1 = static_cast<std::int16_t>(20.0 * cosine(b) * sine(c) + 160.0);
    m.y1 = static_cast<std::int16_t>(20.0 * sine(b) + 100.0);
    // x2 and y2 build on the already truncated x1 and y1.
    m.x2 = static_cast<std::int16_t>(60.0 * cosine(c) + m.x1);
    m.y2 = static_cast<std::int16_t>(90.0 * sine(b) * cosine(b) + m.y1);
    m.angle = static_cast<float>(b);
    // A sine from -1 to 1 gives 0.5 to 3.5, never zero.
    m.scale = static_cast<float>(1.5 * sine(b) + 2.0);
    return m;
}

}  // namespace ringzoom
