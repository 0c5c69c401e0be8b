// The ring field: sin of the distance to one centre times cos of the distance
// to another, mapped to palette indices around 128. Distances count as
// degrees, so one ring period is 360 pixels of distance.
//
// Coordinates are relative to the screen centre (k = c - 160, j = r - 100).
// The first family is centred at pixel (x1 + 160, y1 + 100), the second at
// (160 - (x2 - x1), 100 - (y2 - y1)).
#pragma once

#include "ringzoom/types.hpp"

namespace ringzoom {

// Writes all 64000 pixels of `out`. Valid for every 16-bit input.
void render_rings(Frame& out, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// The direct per-pixel formula, kept as the reference that faster kernels
// are checked against. Gives the same bytes as render_rings.
void render_rings_reference(Frame& out, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                            std::int16_t y2);

// Builds the lookup tables of render_rings now rather than at its first call
// (a few milliseconds, about 1 MB).
void prepare_ring_tables();

// One pixel of the ring field from its integer squared distances.
std::uint8_t ring_pixel(std::int64_t dist1_squared, std::int64_t dist2_squared);

}  // namespace ringzoom
