#pragma once

// A layer style as the flat dictionary the Layer Style dialog exchanges: 80
// fixed keys for the ten effects ("ds.on", "be.hi.r", ...), the stacking
// order ("ord.n", "ord.0", ...) and the filter effects ("flt.n", "flt.0.on",
// "flt.0.ps", "flt.0.id", "flt.0.v.radius", "flt.0.s.lut", ...). Reading a
// dictionary changes only what it holds and clamps what is out of range.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "raster-engine/document/layer.h"
#include "raster-engine/document/layer_style.h"

namespace skiabridge {

// The number types keep what the dialog binds a key to: switches, colour
// bytes, enumerations, sizes and angles, filter parameters, texts.
using WexoEffectValue = std::variant<bool, std::uint8_t, std::int32_t, float, double, std::string>;
using WexoLayerEffectsDictionary = std::map<std::string, WexoEffectValue>;

// A layer keeps at most this many filter effects.
inline constexpr std::int32_t kMaxFilterEffects = 32;

// Everything of a layer's style: the ten effects, the order and the filter
// effects.
struct LayerStyleRecord {
  photodoc::LayerEffects effects;
  std::vector<std::int32_t> order;
  std::vector<photodoc::FilterEffect> filters;
};
bool layer_style_equal(const LayerStyleRecord& a, const LayerStyleRecord& b);
LayerStyleRecord layer_style_of(const photodoc::Layer& layer);
void set_layer_style(const LayerStyleRecord& style, photodoc::Layer& layer);

// Every fixed key, the normalised order and the filter effects (numeric
// parameters only; texts stay on the layer).
WexoLayerEffectsDictionary layer_effects_dictionary(const LayerStyleRecord& style);
// Applies `dictionary` to `style`: present fixed keys are read and clamped,
// sizes and ranges are clamped whether present or not; "flt.n" replaces the
// filter effects (at most 32), "ord.n" the order (normalised).
void apply_layer_effects_dictionary(const WexoLayerEffectsDictionary& dictionary, LayerStyleRecord& style);

// The number under `key` as an integer (truncated, within 32 bits); none
// when the key is missing or holds a text.
std::optional<std::int64_t> effect_integer(const WexoLayerEffectsDictionary& dictionary, const std::string& key);

// The 80 fixed keys in table order.
std::vector<std::string> layer_effect_keys();

struct WexoFilterEffectParam {
  std::string key;
  std::string label;
  double min = 0;
  double max = 0;
  double def = 0;
  double step = 1;
  std::string unit;
  bool angle = false;
};

// One filter that can serve as a filter effect: numeric parameters only.
struct WexoFilterEffectEntry {
  std::int32_t ps = 0;
  std::string id;
  std::string title;
  std::vector<WexoFilterEffectParam> params;
};

std::vector<WexoFilterEffectEntry> filter_effect_entries();

}  // namespace skiabridge
