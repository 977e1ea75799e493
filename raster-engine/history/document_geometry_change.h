#pragma once

// Undo of an edit that reallocates the whole document (crop, canvas size,
// rotation, mode and colour-table changes, profile conversion). Captured
// before the edit, it holds everything such an edit may replace and
// exchanges it with the document; apply and unapply are the same exchange.
// The dpi, depth, tree structure, active layer and last selection are not
// part of it. A 16-bit layer whose proxies are its twins narrowed is held
// by its twins alone. An edit that rewrites only some planes (Crop and
// Canvas Size move every layer but the Background) captures a scope: the
// record keeps the bounds of everything and the planes of what the scope
// names, the rest staying in the document untouched.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "raster-engine/document/color_table.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/history/layer_plane_copies.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

// What an edit rewrites; everything else it only moves.
struct GeometryScope {
  std::vector<std::uint64_t> pixel_layers;  // layers whose planes are replaced
  bool masks = false;                       // layer masks' planes
  bool channels = false;                    // alpha channels' planes
  bool selection = false;                   // the selection (bounds, mask, hidden)

  bool holds_layer(std::uint64_t id) const;
};

struct LayerGeometrySnapshot {
  std::uint64_t layer_id = 0;
  IRect bounds;             // pixel layers; empty for others
  LayerPlaneCopies copies;  // pixel layers
  bool has_mask = false;
  IRect mask_bounds;
  Plane8 mask_plane;
  // take_before moved the layer's planes here: the layer holds none until
  // the edit makes new ones.
  bool taken = false;
  // Outside the scope the planes stay in the document; only bounds move.
  bool planes_held = true;
  bool mask_held = true;
};

class DocumentGeometryChange : public RasterChange {
 public:
  // Never null; commands check `complete` and give up when it is clear.
  static std::unique_ptr<DocumentGeometryChange> capture_before(const DivuzDocument& document);
  // As capture_before, holding only the planes `scope` names.
  static std::unique_ptr<DocumentGeometryChange> capture_scope(const DivuzDocument& document,
                                                               const GeometryScope& scope);
  // As capture_before, but the planes move into the record instead of being
  // copied: every pixel layer's (LayerPlaneCopies::take_from), every mask,
  // every alpha channel and the selection's mask. The document keeps empty
  // planes in their places, for an edit that reads the state before from
  // the record and makes every plane anew; `unapply` puts it all back. Null,
  // the document untouched, when a layer cannot be taken or the selection
  // has a mask without bounds.
  static std::unique_ptr<DocumentGeometryChange> take_before(DivuzDocument& document);
  // The snapshot of layer `id`, or null.
  const LayerGeometrySnapshot* layer_snapshot(std::uint64_t id) const;

  void recount();
  void swap(DivuzDocument& document);

  void apply(DivuzDocument& document) override { swap(document); }
  void unapply(DivuzDocument& document) override { swap(document); }
  std::uint64_t payload_bytes() const override { return payload; }
  // The document over its extent in both states.
  void dirty_rects(DirtyList& out) const override;
  // Every layer it holds: their contents change as a whole.
  void touched_layers(std::vector<std::uint64_t>& out) const override {
    for (const LayerGeometrySnapshot& layer : layers) out.push_back(layer.layer_id);
  }
  const char* kind() const override { return "DocumentGeometry"; }
  bool spill(SpillSink& sink) override;
  bool unspill(SpillSource& source) override;
  bool is_spilled() const override { return spilled; }

  // All of these hold the state that is not in the document now.
  bool complete = false;  // every copy at capture succeeded
  bool spilled = false;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  Mode mode = Mode::RGB;
  ColorTable color_table;
  std::vector<LayerGeometrySnapshot> layers;
  std::vector<Plane8> channels;  // the plane of each alpha channel, in order
  bool channels_held = true;
  bool selection_held = true;
  IRect selection_bounds;
  std::optional<Plane8> selection_mask;
  bool selection_hidden = false;
  IRect previous_extent;  // the document's {0, 0, height, width} before the latest exchange
  std::uint64_t payload = 0;

 private:
  DocumentGeometryChange() = default;
  // A complete record of the document's size, mode and colour table, with
  // no layer in it yet.
  static std::unique_ptr<DocumentGeometryChange> of_document(const DivuzDocument& document);
};

}  // namespace photodoc
