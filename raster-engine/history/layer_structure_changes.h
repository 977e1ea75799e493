#pragma once

// Undo of changes to the layer tree: a layer added, taken out or moved.
// Whichever side does not hold the layer (document or record) keeps only
// its id. Layers are addressed by id; a parent id of 0 is the root level.

#include <cstdint>
#include <memory>

#include "raster-engine/document/layer.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

// Memory a layer costs in a record: the common layer fields, a pixel
// layer's planes and alpha, a group's children, a smart object's source
// bytes, an adjustment's parameter bytes, and the mask plane of any kind.
// 16-bit twins are not counted.
std::uint64_t layer_payload_bytes(const Layer& layer);

class LayerInsertChange : public RasterChange {
 public:
  // For a layer not yet in the tree; the record owns it until applied. The
  // layer's id (0 when it has none yet) becomes the record's.
  LayerInsertChange(std::unique_ptr<Layer> layer, std::uint64_t parent_id, std::int32_t index);
  // For a layer the command has already put into the tree.
  static std::unique_ptr<LayerInsertChange> of_inserted(std::uint64_t layer_id, std::uint64_t parent_id,
                                                        std::int32_t index);

  // A layer without an id gets the tree's next one, which it keeps through
  // later undo and redo. Nothing happens when a layer of that id is already
  // in the tree; a layer the tree refuses (parent missing or not a group)
  // stays with the record.
  void put_in(DivuzDocument& document);
  // Takes the layer out, remembering where it was; clears the active layer
  // when it was this one.
  void take_out(DivuzDocument& document);

  void apply(DivuzDocument& document) override { put_in(document); }
  void unapply(DivuzDocument& document) override { take_out(document); }
  std::uint64_t payload_bytes() const override;
  // The owned layer's extent (pixel bounds, placement bounds, else empty),
  // then the whole document.
  void dirty_rects(DirtyList& out) const override;
  const char* kind() const override { return "LayerInsert"; }

  std::uint64_t layer_id = 0;
  std::uint64_t parent_id = 0;
  std::int32_t index = -1;
  std::unique_ptr<Layer> layer;  // held exactly while the layer is not in the document
};

// An insert run backwards.
class LayerRemoveChange : public RasterChange {
 public:
  // For a layer still in the tree; the record owns nothing until applied.
  LayerRemoveChange(DivuzDocument& document, std::uint64_t layer_id);
  // For a layer the command has already taken out: starts as applied.
  LayerRemoveChange(std::unique_ptr<Layer> layer, std::uint64_t parent_id, std::int32_t index);

  void apply(DivuzDocument& document) override { insert.take_out(document); }
  void unapply(DivuzDocument& document) override { insert.put_in(document); }
  std::uint64_t payload_bytes() const override { return insert.payload_bytes(); }
  void dirty_rects(DirtyList& out) const override { insert.dirty_rects(out); }
  const char* kind() const override { return "LayerRemove"; }

  LayerInsertChange insert;
};

class LayerReorderChange : public RasterChange {
 public:
  // The old place is read from the tree (index -1 when the layer is missing).
  LayerReorderChange(DivuzDocument& document, std::uint64_t layer_id, std::uint64_t new_parent_id,
                     std::int32_t new_index);

  // Records the index the layer actually took, so an index past the end
  // still round-trips.
  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override { return sizeof(LayerReorderChange); }
  void dirty_rects(DirtyList& out) const override;
  const char* kind() const override { return "LayerReorder"; }

  std::uint64_t layer_id = 0;
  std::uint64_t old_parent_id = 0;
  std::int32_t old_index = -1;
  std::uint64_t new_parent_id = 0;
  std::int32_t new_index = -1;
};

}  // namespace photodoc
