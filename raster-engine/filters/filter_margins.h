#pragma once

// How far around a target rect a filter reads, and how far its result can
// reach beyond a layer's painted pixels, by the filter's command number and
// its arguments (read through find_param). Pure; never fail.

#include <cstdint>

#include "raster-engine/filters/filter_catalog.h"

namespace photodoc::filters {

// Pixels read beyond each side of the target: a tile, band or preview rect
// can be computed from the source grown by this much.
inline constexpr std::int32_t kWholePlaneHalo = 1048576;

// At least 0; kWholePlaneHalo when the filter reads the whole plane.
std::int32_t filter_halo(const FilterSpec& spec, const FilterArgs& args);

// At least 0: how far the driver grows a layer with transparent edges first.
std::int32_t growth_margin(const FilterSpec& spec, const FilterArgs& args);

}  // namespace photodoc::filters
