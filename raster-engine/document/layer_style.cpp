#include "raster-engine/document/layer_style.h"

namespace photodoc {

LayerEffects layer_effects_of(const Layer& layer) {
  return {layer.dropShadow, layer.outerGlow, layer.stroke,   layer.innerShadow,  layer.innerGlow,
          layer.bevel,      layer.satin,     layer.colorOverlay, layer.gradientOverlay, layer.cornerRadius};
}

void set_layer_effects(const LayerEffects& effects, Layer& layer) {
  layer.dropShadow = effects.dropShadow;
  layer.outerGlow = effects.outerGlow;
  layer.stroke = effects.stroke;
  layer.innerShadow = effects.innerShadow;
  layer.innerGlow = effects.innerGlow;
  layer.bevel = effects.bevel;
  layer.satin = effects.satin;
  layer.colorOverlay = effects.colorOverlay;
  layer.gradientOverlay = effects.gradientOverlay;
  layer.cornerRadius = effects.cornerRadius;
}

bool layer_effects_equal(const LayerEffects& a, const LayerEffects& b) {
  return a.dropShadow == b.dropShadow && a.outerGlow == b.outerGlow && a.stroke == b.stroke &&
         a.innerShadow == b.innerShadow && a.innerGlow == b.innerGlow && a.bevel == b.bevel &&
         a.satin == b.satin && a.colorOverlay == b.colorOverlay && a.gradientOverlay == b.gradientOverlay &&
         a.cornerRadius == b.cornerRadius;
}

bool has_layer_effects(const Layer& layer) {
  if (layer.dropShadow.on || layer.outerGlow.on || layer.stroke.on || layer.innerShadow.on || layer.innerGlow.on ||
      layer.bevel.on || layer.satin.on || layer.colorOverlay.on || layer.gradientOverlay.on || layer.cornerRadius.on)
    return true;
  for (const FilterEffect& effect : layer.filters)
    if (effect.on && !effect.id.empty()) return true;
  return false;
}

bool blend_if_equal(const BlendIf& a, const BlendIf& b) { return a.channel == b.channel && a.ranges == b.ranges; }

}  // namespace photodoc
