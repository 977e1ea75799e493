// Layer properties: name, visibility, lock, opacity, blend mode, clipping,
// the combined Layer Properties and the Blending Options with Blend If.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/engine_command.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/layers/layer_properties.h"

namespace skiabridge {

namespace {

// A Blend If number read as an integer and held in [0, hi].
std::int32_t blend_if_number(double v, std::int32_t hi) {
  // Handled apart because casting these values to an integer is undefined. Positive infinity
  // becomes hi; negative infinity and NaN, which fails the comparison, become 0.
  if (!std::isfinite(v)) return v > 0 ? hi : 0;
  // Truncates, then clamps while still a double, so the cast is in range. With hi at 255, 12.9
  // gives 12, 300.7 gives 255 and -3 gives 0.
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), 0.0, static_cast<double>(hi)));
}

}  // namespace

// Passes the name on as given, even when empty. The combined properties step below treats an empty
// name as no change.
bool WexoDivuzModel::renameLayer(std::uint64_t layerId, const std::string& name, std::string* error) {
  return runLayerCommand("The layer could not be renamed.", error, [&](std::string* why) {
    return photodoc::layer_ops::rename_layer(*doc_, *history_, layerId, name, why);
  });
}

bool WexoDivuzModel::setLayerVisible(std::uint64_t layerId, bool visible, std::string* error) {
  return runLayerCommand("Layer visibility failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::set_visible(*doc_, *history_, layerId, visible, why);
  });
}

bool WexoDivuzModel::setLayerLocked(std::uint64_t layerId, bool locked, std::string* error) {
  return runLayerCommand("Lock Layer failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::set_locked(*doc_, *history_, layerId, locked, why);
  });
}

bool WexoDivuzModel::setLayerOpacity(std::uint64_t layerId, std::int64_t opacity, std::string* error) {
  if (!requireDocument(error)) return false;
  std::string why;
  // Out-of-range input is held to the nearest end: -5 becomes 0 and 300 becomes 255. Here a
  // negative number means fully transparent, while in setBlendingOptionsStep() it means leave the
  // opacity alone.
  const auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(opacity, 0, 255));
  const bool ok = photodoc::layer_ops::set_opacity(*doc_, *history_, layerId, value, &why);
  return engine_command_result(ok, why, "Layer Opacity failed.", error);
}

bool WexoDivuzModel::setLayerBlendKey(std::uint64_t layerId, const std::string* blendKey, std::string* error) {
  if (!requireDocument(error)) return false;
  std::uint8_t code = 0;
  // A null or unknown key is refused here because the blend mode is the whole command. The
  // combined step ignores such a key, since its other values may still apply.
  if (blendKey == nullptr || !photodoc::blend_mode_from_key(*blendKey, &code))
    return platform::refuse(error, "Unknown blend mode.");
  std::string why;
  const bool ok = photodoc::layer_ops::set_blend(*doc_, *history_, layerId, code, &why);
  return engine_command_result(ok, why, "Blending Change failed.", error);
}

bool WexoDivuzModel::setLayerClipToBelow(std::uint64_t layerId, bool clip, std::string* error) {
  return runLayerCommand("Clipping Mask failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::set_clip_to_below(*doc_, *history_, layerId, clip, why);
  });
}

// Passes null for Blend If, so those ranges are kept. It shares its step with setBlendingOptions()
// and differs in label, error text and the fields it can change.
bool WexoDivuzModel::setLayerProperties(std::uint64_t layerId, const std::string* name, const std::string* blendKey,
                                        std::int64_t opacity, std::string* error) {
  return setBlendingOptionsStep(layerId, name, blendKey, opacity, nullptr, "Layer Properties",
                                "Layer Properties failed.", error);
}

// Passes null for the name, so this command can't rename the layer.
bool WexoDivuzModel::setBlendingOptions(std::uint64_t layerId, const std::string* blendKey, std::int64_t opacity,
                                        const std::vector<double>* blendIfValues, std::string* error) {
  return setBlendingOptionsStep(layerId, nullptr, blendKey, opacity, blendIfValues, "Blending Options",
                                "Blending Options failed.", error);
}

// A group switched into or out of Pass Through changes its flag in the same
// step as its other properties, so one undo puts all of it back.
bool WexoDivuzModel::setBlendingOptionsStep(std::uint64_t layerId, const std::string* name, const std::string* blendKey,
                                            std::int64_t opacity, const std::vector<double>* blendIfValues,
                                            const char* label, const char* fallback, std::string* error) {
  if (!requireDocument(error)) return false;
  photodoc::Layer* layer = doc_->layers.find(layerId);
  if (layer == nullptr) return platform::refuse(error, "Unknown layer.");
  // Starts from the layer's present values, so whatever the caller leaves out is written back
  // unchanged.
  photodoc::LayerProps props = photodoc::layer_props_of(*layer);
  if (name != nullptr && !name->empty()) props.name = *name;
  // Three states: empty leaves the group's flag alone, true turns Pass Through on and false turns
  // it off.
  std::optional<bool> passThrough;
  std::uint8_t code = 0;
  if (blendKey != nullptr && photodoc::blend_mode_from_key(*blendKey, &code)) {
    // Set for groups with any recognised key, so choosing an ordinary mode also switches Pass
    // Through off.
    if (layer->is_group()) passThrough = code == photodoc::kBlendPassThrough;
    // Pass Through isn't stored as a blend mode. A group keeps its earlier mode beneath the flag,
    // and for a layer that isn't a group the key changes nothing.
    if (code != photodoc::kBlendPassThrough) props.blend = static_cast<photodoc::LayerBlend>(code);
  }
  // A negative opacity, such as -1, means no change. Larger values stop at 255 before the cast,
  // where 256 would otherwise wrap to 0.
  if (opacity >= 0) props.opacity = static_cast<std::uint8_t>(std::min<std::int64_t>(opacity, 255));
  // The list is one channel followed by eight range stops. A shorter list is ignored as a whole,
  // so a partial one can't mix new stops with old, and entries past the ninth aren't read.
  if (blendIfValues != nullptr && blendIfValues->size() >= 9) {
    props.blend_if.channel = blend_if_number((*blendIfValues)[0], 3);
    // The offset of one skips the channel: entry 1 fills ranges[0] and entry 8 fills ranges[7].
    // The stops are clamped one by one and their order isn't checked here.
    for (std::size_t i = 0; i < 8; ++i)
      props.blend_if.ranges[i] = static_cast<std::uint8_t>(blend_if_number((*blendIfValues)[i + 1], 255));
  }
  std::string why;
  // All the changes go to the engine in one call under the given label, so they don't become
  // separate undo steps.
  const bool ok = photodoc::layer_ops::set_layer_props(*doc_, *history_, layerId, props, label, &why, passThrough);
  return engine_command_result(ok, why, fallback, error);
}

// Returns the channel first and then the stops, the same layout setBlendingOptions() reads, so a
// dialog can load the values, edit them and send them back. An empty optional means no document or
// no such layer.
std::optional<std::vector<std::int64_t>> WexoDivuzModel::blendIfValues(std::uint64_t layerId) const {
  const photodoc::Layer* layer = doc_ ? doc_->layers.find(layerId) : nullptr;
  if (layer == nullptr) return std::nullopt;
  std::vector<std::int64_t> values{layer->blend_if.channel};
  for (std::uint8_t stop : layer->blend_if.ranges) values.push_back(stop);
  return values;
}

// A missing document or layer counts as not active, so callers can ask without checking first. The
// answer depends on Blend If alone, not on opacity or blend mode.
bool WexoDivuzModel::hasActiveBlendingOptions(std::uint64_t layerId) const {
  const photodoc::Layer* layer = doc_ ? doc_->layers.find(layerId) : nullptr;
  return layer != nullptr && layer->blend_if.active();
}

}  // namespace skiabridge
