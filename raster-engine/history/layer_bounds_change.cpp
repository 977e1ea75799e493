/*
 * Undo and redo are one operation here: exchange swaps the parked state with the layer's, so a
 * second call puts back what the first one took. A record is either built from two rectangles
 * alone, or made by capture before an edit and completed by finish after it, which may discard the
 * plane copies again. Spilling writes the held copies out and frees their storage; until unspill
 * has read them back, exchange does nothing.
 */
#include "raster-engine/history/layer_bounds_change.h"

#include <cstring>
#include <utility>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/spill_blocks.h"

namespace photodoc {

namespace {

bool same_size(const IRect& a, const IRect& b) { return a.height() == b.height() && a.width() == b.width(); }

// The 10-byte block ahead of the planes: u32 colour copies, u8 alpha present,
// u32 16-bit copies, u8 16-bit alpha present; packed.
struct ShapeBlock {
  std::uint8_t bytes[10] = {};

  static ShapeBlock of(const LayerPlaneCopies& copies) {
    ShapeBlock b;
    const auto colour = static_cast<std::uint32_t>(copies.planes.size());
    const auto deep = static_cast<std::uint32_t>(copies.deep_planes.size());
    // Copied with memcpy because the second count starts at offset 5, where a u32 is not aligned.
    std::memcpy(b.bytes, &colour, 4);
    b.bytes[4] = copies.alpha ? 1 : 0;
    std::memcpy(b.bytes + 5, &deep, 4);
    b.bytes[9] = copies.deep_alpha ? 1 : 0;
    return b;
  }
  bool operator==(const ShapeBlock& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

}  // namespace

LayerBoundsChange::LayerBoundsChange(std::uint64_t layer_id, const IRect& before, const IRect& after)
    : layer_id(layer_id), before(before), after(after), parked(before), made_as_move(true) {}

std::unique_ptr<LayerBoundsChange> LayerBoundsChange::capture(const PixelLayer& layer) {
  std::unique_ptr<LayerBoundsChange> record(new LayerBoundsChange());
  record->layer_id = layer.id;
  record->before = record->after = record->parked = layer.bounds;
  record->incomplete = !record->copies.copy_from(layer);
  record->holds_planes = !record->incomplete;
  return record;
}

bool LayerBoundsChange::finish(const PixelLayer& layer, bool allow_drop) {
  after = layer.bounds;
  // Succeeds even after a failed capture, since the bounds alone are enough to go back. A 100x50
  // layer shifted by 20 pixels qualifies; one grown to 120x50 keeps its copies.
  if (same_size(before, after) && allow_drop && layer.planes.size() == copies.planes.size() &&
      layer.alpha.has_value() == copies.alpha.has_value()) {
    copies = LayerPlaneCopies();
    holds_planes = false;
    return true;
  }
  return !incomplete;
}

void LayerBoundsChange::exchange(DivuzDocument& document) {
  if (spilled) return;
  Layer* found = document.layers.find(layer_id);
  if (found == nullptr || !found->is_pixel()) return;
  auto& layer = static_cast<PixelLayer&>(*found);
  std::swap(layer.bounds, parked);
  if (!holds_planes) return;
  copies.exchange_with(layer, document.depth);
  // Reached only when planes were traded, so a record of bounds alone leaves the document size as
  // it is.
  if (layer.background) {
    document.height = layer.bounds.height();
    document.width = layer.bounds.width();
  }
}

std::uint64_t LayerBoundsChange::payload_bytes() const {
  return sizeof(LayerBoundsChange) + copies.proxy_bytes() + copies.twin_bytes();
}

void LayerBoundsChange::dirty_rects(DirtyList& out) const { out.push_back({layer_id, unite(before, after)}); }

bool LayerBoundsChange::pure_translation() const {
  return made_as_move && !holds_planes && !spilled && same_size(before, after);
}

bool LayerBoundsChange::spill(SpillSink& sink) {
  if (spilled || !holds_planes || copies.proxy_bytes() == 0) return false;
  const ShapeBlock shape = ShapeBlock::of(copies);
  if (!spill_write_block(sink, shape.bytes, sizeof shape.bytes) || !copies.write_proxies(sink) ||
      !copies.write_twins(sink)) {
    return false;
  }
  // Freed only after each write succeeded, so a failed spill leaves the record usable. The counts
  // stay for unspill to check against.
  copies.release();
  spilled = true;
  return true;
}

bool LayerBoundsChange::unspill(SpillSource& source) {
  if (!spilled) return false;
  ShapeBlock shape;
  if (!unspill_read_exact(source, shape.bytes, sizeof shape.bytes) || !(shape == ShapeBlock::of(copies))) return false;
  // Read into a separate object: a short read then leaves the record still spilled, with its shape
  // intact.
  LayerPlaneCopies fresh;
  if (!copies.read_proxies(source, fresh) || !copies.read_twins(source, fresh)) return false;
  copies = std::move(fresh);
  spilled = false;
  return true;
}

}  // namespace photodoc
