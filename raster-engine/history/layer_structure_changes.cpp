/*
 * Undoes additions, removals and moves in the layer tree by handing the layer itself back and
 * forth between tree and record. put_in and take_out are the two directions, and LayerRemoveChange
 * runs the same pair the other way round through its insert member. A set layer pointer means the
 * record is the owner, which is how either direction notices that it has nothing to do. A reorder
 * owns no layer and works from parent ids and indexes alone.
 */
#include "raster-engine/history/layer_structure_changes.h"

#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/smart_object_layer.h"

namespace photodoc {

std::uint64_t layer_payload_bytes(const Layer& layer) {
  std::uint64_t bytes = sizeof(Layer);
  switch (layer.kind()) {
    case kPixelLayer: {
      const auto& pixels = static_cast<const PixelLayer&>(layer);
      for (const Plane8& plane : pixels.planes) bytes += plane.byte_size();
      if (pixels.alpha) bytes += pixels.alpha->byte_size();
      break;
    }
    case kGroupLayer:
      // Each child adds its own fixed cost as well. A group of two maskless pixel layers with 3000
      // bytes of planes each comes to 6000 plus three times sizeof(Layer).
      for (const auto& child : static_cast<const GroupLayer&>(layer).children) bytes += layer_payload_bytes(*child);
      break;
    case kSmartObjectLayer:
      bytes += static_cast<const SmartObjectLayer&>(layer).source_bytes.size();
      break;
    case kAdjustmentLayer:
      bytes += static_cast<const AdjustmentLayer&>(layer).params.size();
      break;
  }
  if (layer.mask) bytes += layer.mask->plane.byte_size();
  return bytes;
}

// Members are initialised in the order they are declared, and layer_id comes before layer, so the
// id is read before the pointer is moved from. Keep that order in the class.
LayerInsertChange::LayerInsertChange(std::unique_ptr<Layer> owned, std::uint64_t parent_id, std::int32_t index)
    : layer_id(owned ? owned->id : 0), parent_id(parent_id), index(index), layer(std::move(owned)) {}

std::unique_ptr<LayerInsertChange> LayerInsertChange::of_inserted(std::uint64_t layer_id, std::uint64_t parent_id,
                                                                  std::int32_t index) {
  // A null layer gives the record id 0, so the real id is set afterwards. The record starts as
  // already applied.
  auto record = std::make_unique<LayerInsertChange>(nullptr, parent_id, index);
  record->layer_id = layer_id;
  return record;
}

void LayerInsertChange::put_in(DivuzDocument& document) {
  if (!layer) return;
  // With last_id at 7 the layer becomes 8. This has to come before the lookup below, which
  // searches by the final id.
  if (layer->id == 0) layer->id = ++document.layers.last_id;
  layer_id = layer->id;
  if (document.layers.find(layer_id) != nullptr) return;
  // The tree leaves a refused layer with us: it would otherwise be lost for
  // every later undo and redo.
  document.layers.insert(layer, parent_id, index);
}

void LayerInsertChange::take_out(DivuzDocument& document) {
  if (layer) return;
  // The place is read before the layer is taken, since it cannot be located afterwards. Reading it
  // each time lets put_in return the layer to where it last stood, not to where it was first
  // added.
  if (const LayerStack::Location at = document.layers.locate(layer_id)) {
    index = at.index;
    parent_id = at.parent != nullptr ? at.parent->id : 0;
  }
  layer = document.layers.take(layer_id);
  // put_in does not make the layer active again.
  if (layer && document.active_layer == layer_id) document.active_layer = 0;
}

std::uint64_t LayerInsertChange::payload_bytes() const {
  return sizeof(LayerInsertChange) + (layer ? layer_payload_bytes(*layer) : 0);
}

void LayerInsertChange::dirty_rects(DirtyList& out) const {
  IRect extent;
  // The extent is known only while the record owns the layer; otherwise the entry carries an empty
  // rectangle.
  if (layer && layer->kind() == kPixelLayer) extent = static_cast<const PixelLayer&>(*layer).bounds;
  if (layer && layer->kind() == kSmartObjectLayer) extent = static_cast<const SmartObjectLayer&>(*layer).placement_bounds;
  out.push_back({layer_id, extent});
  out.push_back({0, IRect{}});
}

LayerRemoveChange::LayerRemoveChange(DivuzDocument& document, std::uint64_t layer_id)
    : insert(nullptr, 0, -1) {
  insert.layer_id = layer_id;
  if (const LayerStack::Location at = document.layers.locate(layer_id)) {
    insert.index = at.index;
    insert.parent_id = at.parent != nullptr ? at.parent->id : 0;
  }
}

LayerRemoveChange::LayerRemoveChange(std::unique_ptr<Layer> layer, std::uint64_t parent_id, std::int32_t index)
    : insert(std::move(layer), parent_id, index) {}

LayerReorderChange::LayerReorderChange(DivuzDocument& document, std::uint64_t layer_id, std::uint64_t new_parent_id,
                                       std::int32_t new_index)
    : layer_id(layer_id), new_parent_id(new_parent_id), new_index(new_index) {
  if (const LayerStack::Location at = document.layers.locate(layer_id)) {
    old_index = at.index;
    old_parent_id = at.parent != nullptr ? at.parent->id : 0;
  }
}

void LayerReorderChange::apply(DivuzDocument& document) {
  // The old place is read again on each apply, so undo goes back to where the layer stood just
  // before this move.
  if (const LayerStack::Location at = document.layers.locate(layer_id)) {
    old_index = at.index;
    old_parent_id = at.parent != nullptr ? at.parent->id : 0;
  }
  document.layers.move(layer_id, new_parent_id, new_index);
  const std::int32_t now = document.layers.index_of(layer_id);
  // If index 10 was asked for and the layer landed at 3, then 3 is kept. A negative result means
  // it was not found, and the requested index stays.
  if (now >= 0) new_index = now;
}

void LayerReorderChange::unapply(DivuzDocument& document) {
  document.layers.move(layer_id, old_parent_id, old_index);
}

void LayerReorderChange::dirty_rects(DirtyList& out) const {
  out.push_back({layer_id, IRect{}});
  out.push_back({0, IRect{}});
}

}  // namespace photodoc
