// The rotozoomer's last step for one row: out[c] = src[offset[c]] for the
// 320 columns. Offsets are 16-bit (a frame has 64000 bytes).
//
// This is the one step where a byte is read from wherever the rotation put
// it, so it is bound by loads and stores; where SSE4.1 is present the bytes
// are collected in a vector register and stored sixteen at a time.
#pragma once

#include <cstdint>

namespace ringzoom {

void gather_row(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out);

// The plain loop, for testing the faster one against.
void gather_row_portable(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out);

}  // namespace ringzoom
