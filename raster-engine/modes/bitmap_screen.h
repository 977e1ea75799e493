#pragma once

// Shared by the Gray -> Bitmap kernels: the plane check and the tiled
// threshold screen every screen-based method ends in.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// Both planes usable and of one size, else "Gray → Bitmap: bad planes".
bool gray_bitmap_planes_valid(const PlaneRef8& source, const PlaneRef8& destination, std::string* error);

// White where the value reaches the matrix entry [y mod height][x mod width].
void apply_threshold_screen(const PlaneRef8& source, const PlaneRef8& destination, const std::uint16_t* thresholds,
                            std::int32_t width, std::int32_t height);

}  // namespace photodoc::fast
