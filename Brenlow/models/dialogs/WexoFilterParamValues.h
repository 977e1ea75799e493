#pragma once

// One value set of one filter, as its parameter dialog edits it: numbers by
// parameter key (choices as indices, flags as 1 or 0), the 5 x 5 kernel row
// by row (empty or 25 cells) and the optional depth-map mask. A plain value.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoFilterArgs.h"

namespace brenlow {

struct WexoFilterParamValues {
  std::map<std::string, double> numbers;
  std::vector<std::int32_t> kernel;
  std::string depthChannel;  // "" means no mask
  bool depthInverse = false;

  bool operator==(const WexoFilterParamValues&) const = default;

  // The raster model's argument dictionary: the numbers, "kernel" when it
  // has 25 cells, the colours (0xRRGGBB) when given, and the mask keys only
  // when a channel is set.
  skiabridge::WexoFilterArgsDictionary filterArgsDictionary(std::optional<std::uint32_t> backgroundRGB,
                                                            std::optional<std::uint32_t> foregroundRGB) const;
};

}  // namespace brenlow
