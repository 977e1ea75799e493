/*
 * Changes layer properties by copying the current record, editing the copy and recording the pair
 * as one undo step. Every command starts with layer_for_command, which finds the layer and makes
 * sure no History step is open. Simple commands then hand the edited copy to apply_layer_props,
 * which drops a change without effect. set_blend on a group and set_layer_props open the step
 * themselves, because a group's Pass Through flag lives outside the property record and has to
 * change in the same step.
 */
#include "raster-engine/layers/layer_properties.h"

#include <memory>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/pass_through_change.h"

namespace photodoc::layer_ops {

namespace {

// The layer, once found and with no step open.
Layer* layer_for_command(DivuzDocument& document, History& history, std::uint64_t id, std::string* error) {
  // A missing layer is reported before an open step, and either one gives null with `error`
  // already set, so callers just return false.
  Layer* layer = require_layer(document, id, error);
  if (layer == nullptr || !require_no_open_step(history, error)) return nullptr;
  return layer;
}

}  // namespace

bool rename_layer(DivuzDocument& document, History& history, std::uint64_t id, const std::string& name,
                  std::string* error) {
  Layer* layer = layer_for_command(document, history, id, error);
  if (layer == nullptr) return false;
  // Starting from the full current record keeps every other property as it is; only the name
  // differs in the recorded pair.
  LayerProps wanted = layer_props_of(*layer);
  wanted.name = name;
  apply_layer_props(document, history, *layer, wanted, "Layer Properties");
  return true;
}

bool set_visible(DivuzDocument& document, History& history, std::uint64_t id, bool visible, std::string* error) {
  Layer* layer = layer_for_command(document, history, id, error);
  if (layer == nullptr) return false;
  LayerProps wanted = layer_props_of(*layer);
  wanted.visible = visible;
  apply_layer_props(document, history, *layer, wanted, "Layer Visibility");
  return true;
}

bool set_locked(DivuzDocument& document, History& history, std::uint64_t id, bool locked, std::string* error) {
  Layer* layer = layer_for_command(document, history, id, error);
  if (layer == nullptr) return false;
  LayerProps wanted = layer_props_of(*layer);
  wanted.locked = locked;
  // The label follows the requested state, but locking a layer that is already locked leaves no
  // step under either label.
  apply_layer_props(document, history, *layer, wanted, locked ? "Lock Layer" : "Unlock Layer");
  return true;
}

bool set_opacity(DivuzDocument& document, History& history, std::uint64_t id, std::int32_t opacity,
                 std::string* error) {
  Layer* layer = layer_for_command(document, history, id, error);
  if (layer == nullptr) return false;
  // Values wrap instead of being clamped: 256 becomes 0, 300 becomes 44 and -1 becomes 255. The
  // Background test below sees the wrapped value, so -1 passes there.
  const auto value = static_cast<std::uint8_t>(opacity & 0xFF);
  if (is_background_layer(*layer) && value != 255) return refuse(error, "the Background is always opaque");
  LayerProps wanted = layer_props_of(*layer);
  wanted.opacity = value;
  apply_layer_props(document, history, *layer, wanted, "Layer Opacity");
  return true;
}

bool set_blend(DivuzDocument& document, History& history, std::uint64_t id, std::int32_t code, std::string* error) {
  Layer* layer = layer_for_command(document, history, id, error);
  if (layer == nullptr) return false;
  const LayerProps current = layer_props_of(*layer);
  LayerProps wanted = current;
  if (layer->is_group()) {
    auto& group = static_cast<GroupLayer&>(*layer);
    // Pass Through is kept as a flag beside a Normal blend, not as a blend code. Sending code 27
    // to a group that is not passing through and has another blend therefore changes two things,
    // the blend to Normal and the flag to true, and one undo must restore both.
    const bool through = code == kBlendPassThrough;
    wanted.blend = static_cast<LayerBlend>(through ? kBlendNormal : code);
    const bool props_change = !layer_props_equal(current, wanted);
    const bool flag_change = group.passThrough != through;
    // Must be decided before the PixelTx is made, so that repeating the current mode leaves no
    // step.
    if (!props_change && !flag_change) return true;
    PixelTx tx(history, document, "Blending Change");
    if (props_change) tx.apply(make_props_change(id, current, wanted));
    if (flag_change) tx.apply(std::make_unique<PassThroughChange>(id, group.passThrough, through));
    tx.commit();
    return true;
  }
  // The remaining cases are layers without a Pass Through flag, so code 27 is refused instead of
  // being stored as a blend.
  if (code == kBlendPassThrough) return refuse(error, "Pass Through is a group blend mode");
  if (is_background_layer(*layer) && code != kBlendNormal) return refuse(error, "the Background is always Normal");
  wanted.blend = static_cast<LayerBlend>(code);
  apply_layer_props(document, history, *layer, wanted, "Blending Change");
  return true;
}

bool set_clip_to_below(DivuzDocument& document, History& history, std::uint64_t id, bool clip, std::string* error) {
  Layer* layer = layer_for_command(document, history, id, error);
  if (layer == nullptr) return false;
  if (clip) {
    if (is_background_layer(*layer)) return refuse(error, "the Background cannot be clipped");
    // The index counts among siblings from the bottom, so 0 means nothing lies beneath the layer
    // in its group or at the root. Releasing a clip skips these tests and works at any position.
    if (document.layers.index_of(id) < 1) return refuse(error, "there is no layer below to clip to");
  }
  LayerProps wanted = layer_props_of(*layer);
  wanted.clipToBelow = clip;
  apply_layer_props(document, history, *layer, wanted, clip ? "Create Clipping Mask" : "Release Clipping Mask");
  return true;
}

bool set_layer_props(DivuzDocument& document, History& history, std::uint64_t id, const LayerProps& wanted,
                     const std::string& label, std::string* error, std::optional<bool> pass_through) {
  Layer* layer = layer_for_command(document, history, id, error);
  if (layer == nullptr) return false;
  const auto code = static_cast<std::uint8_t>(wanted.blend);
  // The record is checked as a whole before anything is written, so one forbidden value refuses
  // the other changes too.
  if (is_background_layer(*layer) && (wanted.opacity != 255 || code != kBlendNormal || wanted.clipToBelow))
    return refuse(error, "the Background is always opaque, Normal and unclipped");
  if (code == kBlendPassThrough && !layer->is_group()) return refuse(error, "Pass Through is a group blend mode");
  LayerProps stored = wanted;
  // Code 27 alone does not switch Pass Through on: without `pass_through` the group's blend
  // becomes Normal and its flag stays as it was.
  if (code == kBlendPassThrough) stored.blend = kBlendNormal;
  const LayerProps current = layer_props_of(*layer);
  auto* group = layer->is_group() ? static_cast<GroupLayer*>(layer) : nullptr;
  // `pass_through` is ignored for a layer that is not a group.
  const bool flag_change = group != nullptr && pass_through.has_value() && group->passThrough != *pass_through;
  // Order and filters are compared on their own, so a change in just one of them still makes a
  // step.
  const bool props_change =
      !layer_props_equal(current, stored) || current.order != stored.order || current.filters != stored.filters;
  if (!props_change && !flag_change) return true;
  PixelTx tx(history, document, label);
  if (flag_change) tx.apply(std::make_unique<PassThroughChange>(id, group->passThrough, *pass_through));
  if (props_change) tx.apply(make_props_change(id, current, stored));
  tx.commit();
  return true;
}

}  // namespace photodoc::layer_ops
