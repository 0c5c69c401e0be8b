// ringzoom shared types: the mode 13h frame, the 6-bit palette, the per-frame
// steering values, and the twelve-decimal PI that every formula uses.
//
// A Frame is 320x200 palette indices, row-major, 320 bytes a row, no gap:
// pixel (x, y) is byte y*320 + x, which is also the byte layout of mode 13h
// display memory, so a frame is shown by copying its bytes unchanged.
// A Palette is 256 entries of red, green, blue (entry i at bytes 3i..3i+2),
// each component a 6-bit DAC level 0..63.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ringzoom {

inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 200;
inline constexpr std::size_t FRAME_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;  // 64000
inline constexpr std::size_t PALETTE_ENTRIES = 256;
inline constexpr std::size_t PALETTE_BYTES = PALETTE_ENTRIES * 3;  // 768

using Frame = std::array<std::uint8_t, FRAME_BYTES>;
using Palette = std::array<std::uint8_t, PALETTE_BYTES>;

// The demo's pi: this twelve-decimal value, not the full-precision one.
// Its small error is visible (ring zero lines hold 127 instead of 128).
inline constexpr double PI = 3.141592653589;

// One frame's steering values from the motion path.
struct MotionParams {
    std::int16_t x1 = 0;  // first ring centre parameters
    std::int16_t y1 = 0;
    std::int16_t x2 = 0;  // second ring centre parameters
    std::int16_t y2 = 0;
    float angle = 0.0f;   // rotozoomer angle, radians
    float scale = 1.0f;   // rotozoomer zoom: source pixels per destination pixel
};

}  // namespace ringzoom
