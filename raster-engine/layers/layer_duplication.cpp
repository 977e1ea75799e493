/*
 * Makes deep copies of layers and either inserts them into the document or assembles them into a
 * second document. copy_layer picks the routine for the layer's kind, then copy_base adds what the
 * kinds share; a failure in either drops the copy and any group copy around it. The pointer
 * fresh_ids selects the mode: set, copies take new ids from the stack; null, they keep their ids
 * and Background for copy_document. The duplicate routines clone, name, insert and activate in
 * that order, and the History forms commit only when an id came back.
 */
#include "raster-engine/layers/layer_duplication.h"

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/layer_plane_copies.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc::layer_ops {

namespace {

// Every property and effect the base layer carries, the mask deep-copied;
// false when the mask plane cannot be copied.
bool copy_base(const Layer& from, Layer& to) {
  to.properties() = from.properties();
  to.effects() = from.effects();
  if (from.mask) {
    LayerMask mask;
    mask.plane = from.mask->plane.clone();
    // A failed clone shows as an empty plane, which is an error only if the source plane held
    // data. `to` is then half filled, and copy_layer discards it.
    if (from.mask->plane.has_data() && !mask.plane.has_data()) return false;
    mask.bounds = from.mask->bounds;
    mask.enabled = from.mask->enabled;
    mask.linked = from.mask->linked;
    mask.default_value = from.mask->default_value;
    to.mask = std::move(mask);
  }
  return true;
}

// `exact`: the Background stays the Background, without an alpha plane.
std::unique_ptr<Layer> clone_pixels(const PixelLayer& from, bool exact) {
  auto copy = std::make_unique<PixelLayer>();
  LayerPlaneCopies copies;
  if (!copies.copy_from(from)) return nullptr;
  copy->bounds = from.bounds;
  copy->planes = std::move(copies.planes);
  // An alpha plane without data becomes no alpha at all, and the 16-bit alpha is carried only
  // along with an 8-bit one.
  if (from.alpha && from.alpha->has_data()) copy->alpha = std::move(copies.alpha);
  copy->deep_planes = std::move(copies.deep_planes);
  if (copy->alpha) copy->deep_alpha = std::move(copies.deep_alpha);
  if (exact) {
    copy->background = from.background;
  } else if (!copy->alpha && from.background) {
    // Both depths must say full coverage, 255 here and 65535 in the 16-bit plane, or the two would
    // disagree. The 16-bit plane is made only when the layer has deep planes to go with it.
    copy->alpha = Plane8::allocate(from.bounds.height(), from.bounds.width(), 255);
    if (!copy->alpha->has_data()) return nullptr;
    if (!copy->deep_planes.empty()) {
      copy->deep_alpha = Plane16::allocate(from.bounds.height(), from.bounds.width(), 65535);
      if (!copy->deep_alpha->has_data()) return nullptr;
    }
  }
  // An exact copy keeps twins that are out of step out of step.
  if (!copy->deep_planes.empty() && (!exact || from.deep_planes_consistent())) copy->refresh_plane_cache();
  return copy;
}

// Declared early because clone_group and copy_layer call each other for nested groups.
std::unique_ptr<Layer> copy_layer(LayerStack* fresh_ids, const Layer& layer);

std::unique_ptr<Layer> clone_group(LayerStack* fresh_ids, const GroupLayer& from) {
  auto copy = std::make_unique<GroupLayer>();
  copy->groupOpen = from.groupOpen;
  copy->passThrough = from.passThrough;
  for (const auto& child : from.children) {
    std::unique_ptr<Layer> child_copy = copy_layer(fresh_ids, *child);
    // One failed child gives up the whole group, so no group comes out with layers missing. Ids
    // taken by children already copied are not returned to the counter.
    if (!child_copy) return nullptr;
    copy->children.push_back(std::move(child_copy));
  }
  return copy;
}

std::unique_ptr<Layer> clone_smart_object(const SmartObjectLayer& from) {
  auto copy = std::make_unique<SmartObjectLayer>();
  copy->source_bytes = from.source_bytes;
  copy->source_name = from.source_name;
  copy->source_path = from.source_path;
  copy->source_path_from_file = from.source_path_from_file;
  copy->source_kind = from.source_kind;
  copy->placement_matrix = from.placement_matrix;
  copy->placement_bounds = from.placement_bounds;
  return copy;
}

// A copy of the layer: with fresh ids from `fresh_ids`, or, when it is
// null, the very same ids and Background.
std::unique_ptr<Layer> copy_layer(LayerStack* fresh_ids, const Layer& layer) {
  std::unique_ptr<Layer> copy;
  switch (layer.kind()) {
    case kPixelLayer:
      copy = clone_pixels(static_cast<const PixelLayer&>(layer), fresh_ids == nullptr);
      break;
    case kGroupLayer:
      copy = clone_group(fresh_ids, static_cast<const GroupLayer&>(layer));
      break;
    case kSmartObjectLayer:
      copy = clone_smart_object(static_cast<const SmartObjectLayer&>(layer));
      break;
    case kAdjustmentLayer: {
      const auto& from = static_cast<const AdjustmentLayer&>(layer);
      auto adjustment = std::make_unique<AdjustmentLayer>();
      adjustment->adjustment_kind = from.adjustment_kind;
      adjustment->params = from.params;
      copy = std::move(adjustment);
      break;
    }
  }
  if (!copy || !copy_base(layer, *copy)) return nullptr;
  // The id is taken last, once the copy is complete: with last_id 10, a group of two layers gets
  // 11 and 12 inside and 13 for itself.
  copy->id = fresh_ids ? ++fresh_ids->last_id : layer.id;
  return copy;
}

IRect moved(const IRect& r, std::int32_t dx, std::int32_t dy) {
  // IRect lists top, left, bottom, right, so dy comes first. Moving {10, 20, 30, 50} by dx 5 and
  // dy -3 gives {7, 25, 27, 55}, with the size unchanged.
  return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

// A pixel layer's bounds, a smart object's placement and the mask of any
// kind follow the offset; a group's content and adjustments stay.
void move_copy(const DivuzDocument& document, Layer& copy, std::int32_t dx, std::int32_t dy) {
  if (copy.kind() == kPixelLayer) {
    auto& pixels = static_cast<PixelLayer&>(copy);
    pixels.bounds = moved(pixels.bounds, dx, dy);
  } else if (copy.kind() == kSmartObjectLayer) {
    auto& smart = static_cast<SmartObjectLayer&>(copy);
    // The matrix holds its shift in units of 1/72 inch, while dx and dy are pixels. At 144 dpi the
    // scale is 2, so 10 pixels add 5; without a positive dpi one unit counts as one pixel. The
    // bounds are in pixels and take the offset as it is.
    const double scale = document.dpi > 0 ? document.dpi / 72.0 : 1.0;
    smart.placement_matrix[4] += dx / scale;
    smart.placement_matrix[5] += dy / scale;
    smart.placement_bounds = moved(smart.placement_bounds, dx, dy);
  }
  if (copy.mask) copy.mask->bounds = moved(copy.mask->bounds, dx, dy);
}

}  // namespace

std::unique_ptr<Layer> clone_layer(LayerStack& stack, const Layer& layer) { return copy_layer(&stack, layer); }

std::unique_ptr<DivuzDocument> copy_document(const DivuzDocument& document) {
  auto copy = std::make_unique<DivuzDocument>();
  copy->mode = document.mode;
  copy->height = document.height;
  copy->width = document.width;
  copy->depth = document.depth;
  copy->dpi = document.dpi;
  copy->color_table = document.color_table;
  for (const auto& root : document.layers.roots) {
    std::unique_ptr<Layer> layer = copy_layer(nullptr, *root);
    if (!layer) return nullptr;
    copy->layers.roots.push_back(std::move(layer));
  }
  // Keeping the counter stops a layer later added to the copy from taking an id already in use.
  // active_layer can be copied as a plain id because the layers kept theirs.
  copy->layers.last_id = document.layers.last_id;
  copy->active_layer = document.active_layer;
  for (const AlphaChannel& channel : document.alpha_channels) {
    AlphaChannel& to = copy->alpha_channels.emplace_back();
    to.name = channel.name;
    to.plane = channel.plane.clone();
    if (channel.plane.has_data() && !to.plane.has_data()) return nullptr;
    to.overlayRGBA = channel.overlayRGBA;
    to.overlayOpacity = channel.overlayOpacity;
    to.quick_mask = channel.quick_mask;
  }
  copy->selection = document.selection.clone();
  copy->last_selection = document.last_selection.clone();
  copy->paths_svg = document.paths_svg;
  copy->clipping_path = document.clipping_path;
  copy->clipping_flatness = document.clipping_flatness;
  copy->guides = document.guides;
  copy->proof_preset = document.proof_preset;
  copy->proof_profile_path = document.proof_profile_path;
  copy->proof_enabled = document.proof_enabled;
  copy->icc_profile = document.icc_profile;
  copy->icc_name = document.icc_name;
  copy->raw_resources = document.raw_resources;
  return copy;
}

std::uint64_t duplicate_layer(DivuzDocument& document, PixelTx& tx, std::uint64_t id, const std::string& name,
                              std::int32_t dx, std::int32_t dy, std::string* error) {
  if (!require_layered_mode(document, error)) return 0;
  const Layer* source = require_layer(document, id, error);
  if (source == nullptr) return 0;
  std::unique_ptr<Layer> copy = clone_layer(document.layers, *source);
  if (!copy) {
    set_error(error, "could not allocate the duplicate");
    return 0;
  }
  copy->name = name.empty() ? unique_copy_name(document, source->name) : name;
  if (dx != 0 || dy != 0) move_copy(document, *copy, dx, dy);
  const LayerStack::Location at = document.layers.locate(id);
  const std::uint64_t copy_id =
      insert_in_tx(tx, std::move(copy), at.parent != nullptr ? at.parent->id : 0, at.index + 1);
  if (copy_id == 0) {
    set_error(error, "could not allocate the duplicate");
    return 0;
  }
  activate_in_tx(tx, document, copy_id);
  return copy_id;
}

std::uint64_t duplicate_all_layers(DivuzDocument& document, PixelTx& tx, std::vector<std::uint64_t>* new_ids,
                                   std::string* error) {
  if (!require_layered_mode(document, error)) return 0;
  // The ids are noted first because each insert changes the root list, and a loop over the list
  // itself would meet the new copies.
  std::vector<std::uint64_t> sources;
  for (const auto& root : document.layers.roots) sources.push_back(root->id);
  std::uint64_t last = 0;
  for (std::uint64_t id : sources) {
    const Layer* source = document.layers.find(id);
    if (source == nullptr) continue;
    std::unique_ptr<Layer> copy = clone_layer(document.layers, *source);
    if (!copy) {
      set_error(error, "could not allocate the duplicate");
      return 0;
    }
    copy->name = unique_copy_name(document, source->name);
    // The index is looked up again for each source because earlier copies shift it: with roots A
    // and B, the copy of A goes to 1, B moves to 2 and its copy goes to 3.
    last = insert_in_tx(tx, std::move(copy), 0, document.layers.index_of(id) + 1);
    // Copies made before a failure are already in `tx`, and their ids in `new_ids` when given, so
    // a caller that gets 0 must not commit.
    if (last == 0) {
      set_error(error, "could not allocate the duplicate");
      return 0;
    }
    if (new_ids) new_ids->push_back(last);
  }
  // A failed insert has already returned, so 0 here means that nothing was copied.
  if (last == 0) {
    set_error(error, "there are no layers to duplicate");
    return 0;
  }
  activate_in_tx(tx, document, last);
  return last;
}

std::uint64_t duplicate_layer(DivuzDocument& document, History& history, std::uint64_t id, const std::string& name,
                              std::string* error) {
  // The mode and layer checks run again in the PixelTx form; made here, they keep a step from
  // being opened for a request that cannot work.
  if (!require_layered_mode(document, error) || !require_layer(document, id, error) ||
      !require_no_open_step(history, error))
    return 0;
  PixelTx tx(history, document, "Duplicate Layer");
  const std::uint64_t copy = duplicate_layer(document, tx, id, name, 0, 0, error);
  if (copy != 0) tx.commit();
  return copy;
}

std::uint64_t duplicate_layer(DivuzDocument& document, History& history, std::uint64_t id, std::int32_t dx,
                              std::int32_t dy, std::string* error) {
  if (!require_layered_mode(document, error) || !require_layer(document, id, error) ||
      !require_no_open_step(history, error))
    return 0;
  PixelTx tx(history, document, "Duplicate Layer");
  const std::uint64_t copy = duplicate_layer(document, tx, id, std::string(), dx, dy, error);
  if (copy != 0) tx.commit();
  return copy;
}

std::uint64_t duplicate_all_layers(DivuzDocument& document, History& history, std::string* error) {
  if (!require_layered_mode(document, error) || !require_no_open_step(history, error)) return 0;
  PixelTx tx(history, document, "Duplicate All Layers");
  // The ids of the single copies are not collected here, so `new_ids` is null. A result of 0
  // leaves the step uncommitted.
  const std::uint64_t last = duplicate_all_layers(document, tx, nullptr, error);
  if (last != 0) tx.commit();
  return last;
}

}  // namespace photodoc::layer_ops
