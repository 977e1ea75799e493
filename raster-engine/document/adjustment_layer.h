#pragma once

// A non-destructive adjustment of the layers below: a kind name and an
// encoded parameter block whose layout belongs to the kind. The compositor
// turns it into a colour filter through the application's hook.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/layer.h"

namespace photodoc {

class AdjustmentLayer : public Layer {
 public:
  AdjustmentLayer() = default;
  LayerKind kind() const override { return kAdjustmentLayer; }

  std::string adjustment_kind;       // "levels", "hue-saturation", ...
  std::vector<std::uint8_t> params;  // copied and compared, never read here
};

}  // namespace photodoc
