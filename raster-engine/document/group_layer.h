#pragma once

// A layer group: owns its children, bottom first, like the document's roots.

#include "raster-engine/document/layer.h"

namespace photodoc {

class GroupLayer : public Layer {
 public:
  GroupLayer() = default;
  LayerKind kind() const override { return kGroupLayer; }

  LayerList children;
  bool groupOpen = true;  // expanded in the layers panel
  // Composited as its children in place. A group that passes through keeps
  // Normal in `blend`; blend code 27 in `blend` is read the same way. Group
  // Layers makes its groups pass through; a group built otherwise starts
  // isolated, as groups read from files without the flag do.
  bool passThrough = false;

  // By the flag or by blend code 27.
  bool passes_through() const { return passThrough || static_cast<int>(blend) == kBlendPassThrough; }
};

}  // namespace photodoc
