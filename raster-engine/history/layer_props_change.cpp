/*
 * Carries the shared properties between a layer and a value snapshot, and undoes or redoes a
 * change by writing one of two snapshots back whole. layer_props_of and apply_layer_props mirror
 * each other field by field, so a property added to one belongs in the other too. Because a
 * snapshot is a full state and not a difference, applying the same one twice gives the same result
 * as once.
 */
#include "raster-engine/history/layer_props_change.h"

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

LayerProps layer_props_of(const Layer& layer) {
  LayerProps p;
  p.name = layer.name;
  p.visible = layer.visible;
  p.locked = layer.locked;
  p.clipToBelow = layer.clipToBelow;
  p.opacity = layer.opacity;
  p.fill = layer.fill;
  p.blend = layer.blend;
  p.blend_if = layer.blend_if;
  p.effects = layer_effects_of(layer);
  p.order = layer.order;
  p.filters = layer.filters;
  // Without a mask the snapshot keeps its defaults, so two snapshots of maskless layers agree on
  // these fields.
  if (layer.mask) {
    p.mask_enabled = layer.mask->enabled;
    p.mask_linked = layer.mask->linked;
  }
  p.has_vector_mask = layer.vectorMaskPathId.has_value();
  if (layer.vectorMaskPathId) p.vectorMaskPathId = *layer.vectorMaskPathId;
  p.vectorMaskEnabled = layer.vectorMaskEnabled;
  return p;
}

void apply_layer_props(const LayerProps& props, Layer& layer) {
  layer.name = props.name;
  layer.visible = props.visible;
  layer.locked = props.locked;
  layer.clipToBelow = props.clipToBelow;
  layer.opacity = props.opacity;
  layer.fill = props.fill;
  layer.blend = props.blend;
  layer.blend_if = props.blend_if;
  set_layer_effects(props.effects, layer);
  layer.order = props.order;
  layer.filters = props.filters;
  if (layer.mask) {
    layer.mask->enabled = props.mask_enabled;
    layer.mask->linked = props.mask_linked;
  }
  // Absence is restored by resetting the optional; writing the empty string instead would leave
  // the layer with a vector mask id.
  if (props.has_vector_mask) {
    layer.vectorMaskPathId = props.vectorMaskPathId;
  } else {
    layer.vectorMaskPathId.reset();
  }
  layer.vectorMaskEnabled = props.vectorMaskEnabled;
}

bool layer_props_equal(const LayerProps& a, const LayerProps& b) {
  return a.name == b.name && a.visible == b.visible && a.locked == b.locked && a.clipToBelow == b.clipToBelow &&
         a.opacity == b.opacity && a.fill == b.fill && a.blend == b.blend && blend_if_equal(a.blend_if, b.blend_if) &&
         layer_effects_equal(a.effects, b.effects) && a.mask_enabled == b.mask_enabled &&
         a.mask_linked == b.mask_linked && a.has_vector_mask == b.has_vector_mask &&
         a.vectorMaskPathId == b.vectorMaskPathId && a.vectorMaskEnabled == b.vectorMaskEnabled;
}

void LayerPropsChange::apply(DivuzDocument& document) {
  // A layer no longer in the tree is passed over silently.
  if (Layer* layer = document.layers.find(layer_id)) apply_layer_props(after, *layer);
}

void LayerPropsChange::unapply(DivuzDocument& document) {
  if (Layer* layer = document.layers.find(layer_id)) apply_layer_props(before, *layer);
}

std::uint64_t LayerPropsChange::payload_bytes() const {
  // Names of 5 and 8 bytes add 13 to the size of the record itself.
  return sizeof(LayerPropsChange) + before.name.size() + after.name.size();
}

}  // namespace photodoc
