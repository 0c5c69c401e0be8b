// The sine palette: three sine waves, one per component, with different
// periods and offsets, so neighbouring indices get neighbouring colours
// (pale grey-yellow at 0, deep blue near 175, cyan-green towards 255).
#pragma once

#include "ringzoom/types.hpp"

namespace ringzoom {

// Fills all 768 bytes of `palette` with 6-bit levels.
void build_palette(Palette& palette);

}  // namespace ringzoom
