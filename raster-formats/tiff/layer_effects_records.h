#pragma once

// The layer style of a layer record in the private document block: the
// "fx" object with the ten effects, the filter effects and the effect
// order. Writing is byte-stable (keys in a fixed order, every effect with
// every field); reading changes only what the object names, refuses
// non-finite numbers, keeps each value inside the Layer Style dialog's
// range and checks filter parameters against the filter catalogue.

#include <cstdint>

#include "raster-engine/document/layer.h"
#include "raster-formats/bytes/json_value.h"

namespace phototiff {

JsonValue rgb_json(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The "fx" object of a layer's style.
JsonValue layer_effects_json(const photodoc::Layer& layer);

// Applies an "fx" object onto the layer; a value that is not an object
// changes nothing. Never fails.
void apply_layer_effects_json(const JsonValue& fx, photodoc::Layer& layer);

}  // namespace phototiff
