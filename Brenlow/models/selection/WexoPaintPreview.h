#pragma once

// How a palette draws a fill or stroke paint that is not a flat colour: a
// pattern tile or a gradient.

#include <optional>
#include <string>

#include "Brenlow/models/swatches/WexoGradientPayload.h"

namespace brenlow {

struct WexoPaintPreview {
  std::string type;
  std::string id;
  std::optional<WexoGradientPayload> gradient;
  std::string tile = "dots";
  double tileSize = 12;
  std::string color = "#808080";
  std::string background = "none";
  bool operator==(const WexoPaintPreview&) const = default;
};

}  // namespace brenlow
