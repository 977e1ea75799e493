/*
 * Handles a layer's effect records as one value to read, replace and compare, and tests whether a
 * layer has a style at all.
 */
#include "raster-engine/document/layer_style.h"

namespace photodoc {

LayerEffects layer_effects_of(const Layer& layer) { return layer.effects(); }

void set_layer_effects(const LayerEffects& effects, Layer& layer) { layer.effects() = effects; }

bool layer_effects_equal(const LayerEffects& a, const LayerEffects& b) { return a == b; }

bool has_layer_effects(const Layer& layer) {
  if (layer.dropShadow.on || layer.outerGlow.on || layer.stroke.on || layer.innerShadow.on || layer.innerGlow.on ||
      layer.bevel.on || layer.satin.on || layer.colorOverlay.on || layer.gradientOverlay.on || layer.cornerRadius.on)
    return true;
  // A filter that is switched on but has an empty id does not count, so a layer holding only such
  // entries reports no effects.
  for (const FilterEffect& effect : layer.filters)
    if (effect.on && !effect.id.empty()) return true;
  return false;
}

bool blend_if_equal(const BlendIf& a, const BlendIf& b) { return a.channel == b.channel && a.ranges == b.ranges; }

}  // namespace photodoc
