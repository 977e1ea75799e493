#pragma once

// A layer group: owns its children, bottom first, like the document's roots.

#include "raster-engine/document/layer.h"

namespace photodoc {

class GroupLayer : public Layer {
 public:
  GroupLayer() = default;
  LayerKind kind() const override { return kGroupLayer; }

  LayerList children;
};

}  // namespace photodoc
