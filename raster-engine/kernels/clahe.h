#pragma once

// Local Contrast: contrast-limited adaptive histogram equalisation of one
// 8-bit plane. The rect is cut into a grid of tiles; each tile gets an
// equalisation table from its clipped histogram, and every sample is mapped
// through the tables of the four nearest tile centres with bilinear weights,
// then blended with the source by the amount.

#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// tiles per axis (clamped to 1..16, and so that a tile keeps at least 4
// samples where the rect allows); clip as a multiple of the mean histogram
// height (non-finite or not above 0: 2); amount in percent (non-finite: 100;
// clamped to 0..100).
bool clahe_u8(const View8& source, const View8& destination, const IRect& rect, int tiles, double clip, double amount,
              std::string* error);

}  // namespace photodoc::fast
