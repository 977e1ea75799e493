#pragma once

// Image Size: the pixels resampled to a new size (optionally with a new
// resolution), or the resolution alone. One History step "Image Size" each.
// Main thread only; the resampling kernels fan out over the worker pool
// inside a call.

#include <cstdint>
#include <string>

#include "raster-engine/geometry/geometry_frame.h"

namespace photodoc::geometry_ops {

// New pixel size and, when dpi > 0, a new resolution.
bool resample(DivuzDocument& document, History& history, std::int64_t rows, std::int64_t cols, Interp interp,
              std::string* error, double dpi = 0);
// The resolution alone; no pixel changes.
bool image_size_meta(DivuzDocument& document, History& history, double dpi, std::string* error);

}  // namespace photodoc::geometry_ops
