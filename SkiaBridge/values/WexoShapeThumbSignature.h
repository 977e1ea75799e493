#pragma once

// Everything a shape layer's picture is drawn from besides its pixels; a
// change of any member raises the layer's content epoch.

#include <cstdint>
#include <optional>
#include <string>

#include "raster-engine/document/layer.h"
#include "raster-engine/document/layer_style.h"

namespace skiabridge {

struct WexoShapeThumbSignature {
  std::uint32_t fill = 0;
  std::uint64_t pathsGeneration = 0;
  std::string vectorMaskPathId;
  bool vectorMaskEnabled = true;
  bool maskEnabled = false;  // false without a layer mask
  photodoc::LayerEffects effects;
  photodoc::BlendIf blendIf;

  bool operator==(const WexoShapeThumbSignature& o) const {
    return fill == o.fill && pathsGeneration == o.pathsGeneration && vectorMaskPathId == o.vectorMaskPathId &&
           vectorMaskEnabled == o.vectorMaskEnabled && maskEnabled == o.maskEnabled &&
           photodoc::layer_effects_equal(effects, o.effects) && photodoc::blend_if_equal(blendIf, o.blendIf);
  }
};

}  // namespace skiabridge
