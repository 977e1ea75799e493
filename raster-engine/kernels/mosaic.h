#pragma once

// Mosaic: square cells aligned to the rect's top-left corner take the mean
// of their samples, halves rounded up. Cells at the rect's bottom and right
// edges are cut short; only samples inside the rect count.

#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// Accumulator holds one column's sum over a cell (up to 64 samples):
// unsigned short for View8, unsigned int for View16. A cell outside 2..64
// fails with "the Mosaic cell size must be 2…64".
template <typename View, typename Accumulator>
bool mosaic_impl(const View& source, const View& destination, const IRect& rect, int cell, std::string* error);

extern template bool mosaic_impl<View8, unsigned short>(const View8&, const View8&, const IRect&, int, std::string*);
extern template bool mosaic_impl<View16, unsigned int>(const View16&, const View16&, const IRect&, int, std::string*);

}  // namespace photodoc::fast
