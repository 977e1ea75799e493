#pragma once

// Server masks as picture-sized 8-bit planes (rows top first, packed, 0
// outside and 255 inside), the box a segmentation request sends, the job
// parameters' number readers and the layer name of a placed result.
// Pure functions; the planes' sizes are checked in 64 bits before anything
// is allocated.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/nuvra/nuvra_records.h"

namespace brenlow::nuvra {

// [floor(x), floor(y), floor(x) + max(1, round(w)), floor(y) + max(1, round(h))],
// rounding halves away from zero.
std::vector<std::int64_t> segmentBox(double x, double y, double width, double height);

// A mask picture stretched over the whole width × height plane with
// smooth interpolation, whatever its own size; grey from its colour (a grey
// PNG as it is). None when it does not decode, holds more than `maxPixels`
// pixels or the plane cannot be had.
std::optional<std::string> maskPlaneFromPNG(const std::string& png, std::int64_t width, std::int64_t height,
                                            std::uint64_t maxPixels);
// A mask picture drawn without interpolation into `box` of a black plane
// (over the whole plane when the box is empty).
std::optional<std::string> maskPlaneInBox(const std::string& png, std::int64_t width, std::int64_t height,
                                          const WexoNvrRect& box, std::uint64_t maxPixels);
// The alpha of a result picture drawn without interpolation into `box` of
// a transparent plane, or at its own size at the top left without a box
// or with an empty one.
std::optional<std::string> alphaPlaneFromLayerPNG(const std::string& png, std::int64_t width, std::int64_t height,
                                                  const std::optional<WexoNvrRect>& box, std::uint64_t maxPixels);

// A tool argument as an integer: a number, or decimal digits with an
// optional sign; anything else (or an overflow) is none.
std::optional<std::int64_t> intArgument(const nlohmann::json& arguments, const char* key);

// A result file name without its ".png".
std::string layerNameOf(const std::string& resultName);

// "%.0f %%" of a share 0…1.
std::string percentText(double share);

}  // namespace brenlow::nuvra
