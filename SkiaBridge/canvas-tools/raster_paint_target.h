#pragma once

// Which layer a paint or fill tool may work on: the active layer, unless it
// is missing or locked, or its kind does not fit the paint target (its
// pixels need a pixel layer; a mask or channel takes any layer, except
// that the line tool always needs pixels and is refused under Quick Mask).
// Main thread only.

#include <cstdint>
#include <string_view>

namespace skiabridge {

class RasterToolCanvas;

// The layer id, or 0 after a beep.
std::uint64_t raster_paint_target(RasterToolCanvas& canvas, std::string_view toolId);

// A tool option's percentage (clamped to 0…100) as 0…255.
std::uint8_t raster_opacity_of_percent(double percent);

// The fill tools' blend names: "darken" 1, "lighten" 2, "color" 3,
// "multiply" 4, "screen" 5, anything else 0 (normal).
std::uint8_t raster_fill_mode(std::string_view name);

}  // namespace skiabridge
