#pragma once

// The layer style of a layer as one value: its ten effect records
// (LayerEffects, layer.h), and the comparisons commands use to skip
// recording a change that changes nothing.

#include "raster-engine/document/layer.h"

namespace photodoc {

LayerEffects layer_effects_of(const Layer& layer);
void set_layer_effects(const LayerEffects& effects, Layer& layer);

// True when every switch, colour, opacity, angle and size is equal.
bool layer_effects_equal(const LayerEffects& a, const LayerEffects& b);
// True when one of the ten effects is on, or an enabled filter effect names
// a filter.
bool has_layer_effects(const Layer& layer);
// True when the channel and all eight range bytes are equal.
bool blend_if_equal(const BlendIf& a, const BlendIf& b);

}  // namespace photodoc
