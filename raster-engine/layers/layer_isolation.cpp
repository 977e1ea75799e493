/*
 * Changes layers in place so that those outside the chosen ones do not show, and puts the old
 * settings back on restore. The constructor finds the groups around chosen layers, then visits the
 * tree, saving each layer it is about to change. Chosen layers and whatever lies inside them keep
 * their settings, so a chosen hidden layer stays hidden. saved_ holds plain pointers, so the
 * layers must still exist when restore runs.
 */
#include "raster-engine/layers/layer_isolation.h"

#include "raster-engine/document/group_layer.h"

namespace photodoc {

namespace {

// Collects the groups on the way down to every chosen layer; true when
// `layers` holds a chosen layer at any depth.
bool collect_ancestors(const LayerList& layers, const std::set<std::uint64_t>& chosen,
                       std::set<std::uint64_t>& ancestors) {
  bool any = false;
  for (const std::unique_ptr<Layer>& layer : layers) {
    if (!layer) continue;
    if (chosen.count(layer->id)) any = true;
    if (layer->is_group() &&
        collect_ancestors(static_cast<const GroupLayer&>(*layer).children, chosen, ancestors)) {
      ancestors.insert(layer->id);
      any = true;
    }
  }
  return any;
}

}  // namespace

LayerIsolation::LayerIsolation(LayerList& roots, const std::set<std::uint64_t>& chosen) : chosen_(chosen) {
  // visit uses ancestors_ to tell a group to keep from a layer to hide, so the set must be
  // complete first.
  collect_ancestors(roots, chosen_, ancestors_);
  visit(roots, false);
}

void LayerIsolation::visit(LayerList& layers, bool inside_chosen) {
  for (const std::unique_ptr<Layer>& owned : layers) {
    if (!owned) continue;
    Layer& layer = *owned;
    const bool chosen = chosen_.count(layer.id) != 0;
    GroupLayer* group = layer.is_group() ? static_cast<GroupLayer*>(&layer) : nullptr;
    if (!chosen && !inside_chosen) {
      saved_.push_back({&layer, layer.visible, layer.opacity, layer.clipToBelow, layer.blend,
                        layer.mask ? layer.mask->enabled : true, group ? group->passThrough : true});
      if (ancestors_.count(layer.id)) {
        // A group on the way to a chosen layer is made neutral; otherwise its opacity, mask or
        // blend mode would still affect that layer.
        layer.clipToBelow = false;
        layer.blend = kBlendNormal;
        layer.opacity = 255;
        if (layer.mask) layer.mask->enabled = false;
        if (group) group->passThrough = true;
      } else {
        layer.visible = false;
      }
    }
    if (group) visit(group->children, inside_chosen || chosen);
  }
}

void LayerIsolation::restore() {
  for (const Saved& s : saved_) {
    Layer& layer = *s.layer;
    layer.visible = s.visible;
    layer.opacity = s.opacity;
    layer.clipToBelow = s.clipped;
    layer.blend = s.blend;
    if (layer.mask) layer.mask->enabled = s.mask_enabled;
    if (layer.is_group()) static_cast<GroupLayer&>(layer).passThrough = s.pass_through;
  }
  // With the list empty, a second restore does nothing and cannot overwrite later edits.
  saved_.clear();
}

}  // namespace photodoc
