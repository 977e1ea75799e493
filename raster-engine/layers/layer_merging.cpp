/*
 * Merges layers into a single pixel layer: one layer into its lower neighbour, a chosen set, the
 * visible layers, or the whole document. A merge checks its input, prepares a backdrop in
 * MergeBuffers and lets composite_buffers draw the layers over it, trying 16 bits first in a
 * 16-bit document. The result is then either written into a surviving layer by
 * install_merged_planes or wrapped in a new layer by make_result_layer, and the merged layers are
 * removed. The PixelTx is opened after the drawing has succeeded, so earlier failures leave the
 * layers untouched, while later ones roll the step back.
 */
#include "raster-engine/layers/layer_merging.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/history/active_layer_change.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/layer_structure_changes.h"
#include "raster-engine/compositor/layer_composite.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc::layer_ops {

namespace {

bool plane_fits(const Plane8& plane, const IRect& rect) {
  return plane.has_data() && plane.rows == rect.height() && plane.cols == rect.width();
}

// The 16-bit backdrop: the 8-bit one widened, then `source`'s own twins
// (the layer the result replaces) copied over its area so their low bytes
// survive. False when memory runs out.
bool make_deep_backdrop(const MergeBuffers& buffers, const IRect& rect, const PixelLayer* source, DeepPlanes& deep) {
  // composite_buffers passes buffers.deep here, which is part of buffers itself. The loops below
  // read just the 8-bit planes and alpha, so clearing it first loses nothing.
  deep.planes.clear();
  deep.alpha.reset();
  const IRect whole{0, 0, rect.height(), rect.width()};
  for (const Plane8& plane : buffers.planes) {
    Plane16 twin = Plane16::allocate(rect.height(), rect.width());
    if (!twin.has_data()) return false;
    widen_rect(plane, twin, whole);
    deep.planes.push_back(std::move(twin));
  }
  if (buffers.alpha) {
    Plane16 twin = Plane16::allocate(rect.height(), rect.width());
    if (!twin.has_data()) return false;
    widen_rect(*buffers.alpha, twin, whole);
    deep.alpha = std::move(twin);
  }
  // Without a source, or when its twins do not match its 8-bit planes, the widened backdrop is
  // used as it is.
  if (source == nullptr || !source->deep_planes_consistent()) return true;
  const IRect& b = source->bounds;
  const IRect area{std::max(b.top, rect.top), std::max(b.left, rect.left), std::min(b.bottom, rect.bottom),
                   std::min(b.right, rect.right)};
  if (area.empty()) return true;
  // The shared area is kept in document coordinates, then shifted once for the source plane and
  // once for the target. A source over rows 10 to 50 and columns 20 to 80, in a rect that starts
  // at row 5 and column 0, is read from {0, 0, 40, 60} and written at row 5, column 20.
  const IRect from{area.top - b.top, area.left - b.left, area.bottom - b.top, area.right - b.left};
  for (std::size_t k = 0; k < deep.planes.size() && k < source->deep_planes.size(); ++k)
    deep.planes[k].copy_rect(source->deep_planes[k], from, area.top - rect.top, area.left - rect.left);
  // If the source has no 16-bit alpha, the widened 8-bit alpha stays in place.
  if (deep.alpha && source->deep_alpha && source->deep_alpha->has_data())
    deep.alpha->copy_rect(*source->deep_alpha, from, area.top - rect.top, area.left - rect.left);
  return true;
}

// A plane without data or rows is not opaque, so it can never be the reason to take an alpha for a
// solid one.
bool all_opaque(const Plane8& plane) {
  if (!plane.has_data() || plane.rows == 0) return false;
  for (std::int32_t r = 0; r < plane.rows; ++r) {
    const std::uint8_t* row = plane.row(r);
    for (std::int32_t c = 0; c < plane.cols; ++c)
      if (row[c] != 255) return false;
  }
  return true;
}

// Only 65535 counts as opaque here, so a pixel at 65534 is enough to keep the alpha. A plane
// without rows gives true; merge_down rules that case out on the 8-bit alpha first.
bool all_opaque(const Plane16& plane) {
  for (std::int32_t r = 0; r < plane.rows; ++r) {
    const std::uint16_t* row = plane.row(r);
    for (std::int32_t c = 0; c < plane.cols; ++c)
      if (row[c] != 65535) return false;
  }
  return true;
}

// Both alphas must go together: install_merged_planes ignores the 16-bit planes when just one of
// the two sides has an alpha.
void drop_alpha(MergeBuffers& buffers) {
  buffers.alpha.reset();
  buffers.deep.alpha.reset();
}

// The new pixel layer of a result; its twins are the result's or are made
// from the 8-bit planes in a 16-bit document. Null with `failure` when the
// twins cannot be made.
std::unique_ptr<PixelLayer> make_result_layer(const DivuzDocument& document, const std::string& name,
                                              const IRect& rect, MergeBuffers& buffers, bool background,
                                              const char* failure, std::string* error) {
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name;
  layer->bounds = rect;
  // The planes are moved and not copied, so the buffers are spent after this call even when it
  // returns null.
  layer->planes = std::move(buffers.planes);
  if (buffers.alpha) layer->alpha = std::move(buffers.alpha);
  layer->background = background;
  if (document.depth == 16) {
    // Planes drawn at 16 bits are taken as they are. After a merge at 8 bits the layer has to
    // build its twins from the planes it was just given, which can fail.
    if (buffers.has_deep) {
      layer->deep_planes = std::move(buffers.deep.planes);
      if (layer->alpha) layer->deep_alpha = std::move(buffers.deep.alpha);
      layer->refresh_plane_cache();
    } else if (!layer->promote_to_deep()) {
      set_error(error, failure);
      return nullptr;
    }
  }
  return layer;
}

void remove_in_tx(PixelTx& tx, DivuzDocument& document, const std::vector<std::uint64_t>& bottom_first) {
  // Going from the top down, a removal does not shift the layers below it in the same list. Each
  // change is made when its turn comes, so it is built from the tree as the earlier removals left
  // it.
  for (auto it = bottom_first.rbegin(); it != bottom_first.rend(); ++it) tx.apply(make_remove_change(document, *it));
}

// One step `label`: no active layer, the root layers `consumed` (bottom
// first) removed, `result` inserted at the root at `index` and made active.
bool replace_roots(DivuzDocument& document, History& history, const std::string& label,
                   const std::vector<std::uint64_t>& consumed, std::unique_ptr<PixelLayer> result, std::int32_t index,
                   std::string* error) {
  PixelTx tx(history, document, label, error);
  // Clearing the active layer first means that it never names a layer that has been removed. The
  // new one is made active once it is in the tree.
  activate_in_tx(tx, document, 0);
  remove_in_tx(tx, document, consumed);
  // The index counts positions after the removal. With roots hidden, A, hidden, B and the two
  // visible ones consumed, index 1 puts the result between the two hidden layers.
  const std::uint64_t id = insert_in_tx(tx, std::move(result), 0, index);
  // An id of 0 means the insertion failed. The removals have already been applied by then, so the
  // step is rolled back before the refusal.
  if (id == 0) {
    tx.rollback();
    return refuse(error, "could not capture the undo state");
  }
  activate_in_tx(tx, document, id);
  tx.commit();
  return true;
}

// A result of 0 stands for the root level, the same meaning insert_in_tx gives to its parent
// argument.
std::uint64_t parent_of(DivuzDocument& document, std::uint64_t id) {
  const GroupLayer* parent = document.layers.parent_of(id);
  return parent != nullptr ? parent->id : 0;
}

}  // namespace

PixelLayer* find_pixel_layer(DivuzDocument& document, std::uint64_t id, std::string* error) {
  Layer* layer = require_layer(document, id, error);
  if (layer == nullptr) return nullptr;
  if (!layer->is_pixel()) {
    set_error(error, "'" + layer->name + "' is not a pixel layer");
    return nullptr;
  }
  // The cast relies on the is_pixel test above.
  return static_cast<PixelLayer*>(layer);
}

// It is all or nothing: when one allocation fails, the planes already made are dropped and the
// list is left empty. The planes start at 0, so whatever a backdrop does not cover stays 0.
bool allocate_merge_planes(const IRect& rect, std::int32_t count, std::vector<Plane8>& planes) {
  planes.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    Plane8 plane = Plane8::allocate(rect.height(), rect.width(), 0);
    if (!plane.has_data()) {
      planes.clear();
      return false;
    }
    planes.push_back(std::move(plane));
  }
  return true;
}

// Draws at 8 bits with the caller's function when there is one, else with composite_into. The
// planes and alpha are passed by reference and may come back with another count or size, so both
// are checked before later code copies them by the size of rect.
bool run_composite(const CompositeFn& composite, const DivuzDocument& document, const std::vector<std::uint64_t>& ids,
                   const IRect& rect, std::vector<Plane8>& planes, std::optional<Plane8>& alpha, std::string* error) {
  std::string why;
  const bool drawn = composite ? composite(document, ids, rect, planes, alpha, &why)
                               : composite_into(document, ids, rect, planes, alpha, &why);
  if (!drawn) {
    set_error(error, why.empty() ? "composite failed" : why);
    return false;
  }
  const std::int32_t modal = mode_plane_count(document.mode);
  // Where mode_plane_count gives no positive number, the count cannot be checked and one plane or
  // more is accepted.
  if (planes.empty() || (modal > 0 && static_cast<std::int32_t>(planes.size()) != modal))
    return refuse(error, "composite returned the wrong number of colour planes");
  for (const Plane8& plane : planes)
    if (!plane_fits(plane, rect)) return refuse(error, "composite returned a plane of the wrong size");
  if (alpha && !plane_fits(*alpha, rect)) return refuse(error, "composite returned an alpha plane of the wrong size");
  return true;
}

// On entry the 8-bit buffers hold the backdrop, on success the result. The caller's composite
// function is used on the 8-bit path only; at 16 bits composite_deep_into does the drawing.
bool composite_buffers(const CompositeFn& composite, const DivuzDocument& document,
                       const std::vector<std::uint64_t>& ids, const IRect& rect, MergeBuffers& buffers,
                       const PixelLayer* source, std::string* notice, std::string* error) {
  if (document.depth == 16) {
    std::string why;
    // Running out of memory here refuses the merge; it does not fall back to 8 bits.
    if (!make_deep_backdrop(buffers, rect, source, buffers.deep)) {
      set_error(error, "could not allocate the merge planes");
      return false;
    }
    if (composite_deep_into(document, ids, rect, buffers.deep.planes, buffers.deep.alpha, &why)) {
      const IRect whole{0, 0, rect.height(), rect.width()};
      // The 8-bit planes are written only after the deep drawing has succeeded. Until then they
      // still hold the backdrop, which the fallback below needs.
      for (std::size_t k = 0; k < buffers.planes.size(); ++k) narrow_rect(buffers.deep.planes[k], buffers.planes[k], whole);
      if (buffers.alpha) narrow_rect(*buffers.deep.alpha, *buffers.alpha, whole);
      buffers.has_deep = true;
      return true;
    }
    // The half-drawn 16-bit planes are thrown away and has_deep is not set, so the callers do not
    // install them.
    buffers.deep = {};
    if (why.empty()) why = "a layer cannot be drawn at 16 bits";
    // The notice adds its own ending, so a matching one is cut off first. A reason such as "X,
    // which this composite cannot draw" becomes "X, which 16-bit merging cannot draw yet", with
    // the rest of the notice after it.
    if (why.ends_with(", which this composite cannot draw"))
      why.resize(why.size() - std::string_view(", which this composite cannot draw").size());
    set_error(notice, why + ", which 16-bit merging cannot draw yet; this merge was made at 8 bits");
  }
  return run_composite(composite, document, ids, rect, buffers.planes, buffers.alpha, error);
}

// Puts the merged planes into an existing layer, which keeps its id and name. If size, plane count
// and alpha presence match, the pixels are copied in place; otherwise the planes are replaced and
// the change is recorded as a LayerBoundsChange. That second path moves the caller's planes away.
bool install_merged_planes(PixelTx& tx, PixelLayer& layer, const IRect& rect, std::vector<Plane8>& planes,
                           std::optional<Plane8>& alpha, DeepPlanes* deep) {
  const bool layer_alpha = layer.alpha && layer.alpha->has_data();
  // The 16-bit result is used only when it has the same plane count and alpha presence as the
  // 8-bit one; a null pointer means there is none.
  const bool deep_usable = deep != nullptr && deep->planes.size() == planes.size() &&
                           deep->alpha.has_value() == alpha.has_value();
  if (rect == layer.bounds && planes.size() == layer.planes.size() && layer_alpha == alpha.has_value()) {
    // The layer is touched before the copies below overwrite its pixels.
    tx.touch_layer(layer.id, rect);
    const IRect whole{0, 0, rect.height(), rect.width()};
    for (std::size_t k = 0; k < planes.size(); ++k) layer.planes[k].copy_rect(planes[k], whole, 0, 0);
    if (alpha) layer.alpha->copy_rect(*alpha, whole, 0, 0);
    if (deep_usable && layer.deep_planes_consistent() && layer.deep_alpha.has_value() == alpha.has_value()) {
      for (std::size_t k = 0; k < planes.size(); ++k) layer.deep_planes[k].copy_rect(deep->planes[k], whole, 0, 0);
      if (alpha) layer.deep_alpha->copy_rect(*deep->alpha, whole, 0, 0);
      layer.refresh_plane_cache();
      tx.deep_written = true;
    }
    tx.mark_dirty(layer.id, rect);
    return true;
  }
  // The old state is captured before the bounds and planes change, and finish is called after the
  // new ones are in place. Neither call can be moved across the assignments between them.
  std::unique_ptr<LayerBoundsChange> change = LayerBoundsChange::capture(layer);
  if (!change || change->incomplete) return false;
  // This must be read before drop_deep_planes below, since the layer's own twins are one of the
  // two signs that it needs new ones.
  const bool deep_document = !layer.deep_planes.empty() || deep_usable;
  layer.bounds = rect;
  layer.planes = std::move(planes);
  if (alpha)
    layer.alpha = std::move(alpha);
  else
    layer.alpha.reset();
  // The old twins belong to the replaced planes, so they are dropped before the merged twins are
  // moved in or new ones are made.
  layer.drop_deep_planes();
  if (deep_document) {
    if (deep_usable) {
      layer.deep_planes = std::move(deep->planes);
      if (layer.alpha) layer.deep_alpha = std::move(deep->alpha);
      layer.refresh_plane_cache();
      tx.deep_written = true;
    } else {
      layer.promote_to_deep();
    }
  }
  if (!change->finish(layer, false)) return false;
  tx.add(std::move(change));
  tx.mark_dirty(layer.id, rect);
  return true;
}

// A hidden layer or group adds nothing at any depth, and neither does a layer that is neither
// pixel nor group. A group with a visible child 10 px wide and a hidden one 100 px wide at the
// same corner counts as 10 px wide.
IRect visible_extent(const Layer& layer) {
  if (!layer.visible) return {};
  if (layer.is_pixel()) return static_cast<const PixelLayer&>(layer).bounds;
  if (!layer.is_group()) return {};
  IRect extent;
  for (const auto& child : static_cast<const GroupLayer&>(layer).children) extent = unite(extent, visible_extent(*child));
  return extent;
}

bool effectively_visible(const DivuzDocument& document, std::uint64_t id) {
  // The cast is there for the lookups alone; nothing is changed through this reference.
  auto& layers = const_cast<LayerStack&>(document.layers);
  const Layer* layer = layers.find(id);
  if (layer == nullptr || !layer->visible) return false;
  // A layer can be switched on and still not show, so the walk goes up to the root and stops at
  // the first hidden group.
  for (const GroupLayer* p = layers.parent_of(id); p != nullptr; p = layers.parent_of(p->id))
    if (!p->visible) return false;
  return true;
}

// The lower layer is copied into the buffers as the backdrop, the upper one is drawn over it, and
// the result goes back into the lower layer, which keeps its place in the tree. The upper layer is
// then removed.
bool merge_down(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error,
                const CompositeFn& composite, std::string* notice) {
  // An adjustment layer merges too: the layer below takes what it draws
  // over that layer, as Merge Visible would draw the pair.
  Layer* upper = document.layers.find(layer_id);
  // A null upper also goes through find_pixel_layer, which then fails with the lookup's own error.
  if (upper == nullptr || upper->kind() != kAdjustmentLayer) {
    upper = find_pixel_layer(document, layer_id, error);
    if (upper == nullptr) return false;
  }
  const bool adjustment = upper->kind() == kAdjustmentLayer;
  // The neighbour is taken from the list that holds the layer, so a merge never crosses a group's
  // edge; the lowest child of a group has nothing to merge with.
  const LayerStack::Location at = document.layers.locate(layer_id);
  if (at.index <= 0) return refuse(error, "there is no layer below '" + upper->name + "'");
  Layer* below = (*at.list)[static_cast<std::size_t>(at.index - 1)].get();
  if (!below->is_pixel()) return refuse(error, "the layer below is not a pixel layer");
  auto& lower = static_cast<PixelLayer&>(*below);
  if (!upper->visible || !lower.visible) return refuse(error, "both layers must be visible to merge");
  if (upper->locked || lower.locked) return refuse(error, "a locked layer cannot be merged");
  if (!require_no_open_step(history, error)) return false;

  // A Background result covers the canvas. An adjustment layer brings no pixels of its own, so the
  // lower bounds are enough. Two pixel layers need both areas: {0, 0, 10, 10} and {5, 5, 20, 20}
  // give {0, 0, 20, 20}.
  const IRect rect = lower.background ? IRect{0, 0, document.height, document.width}
                     : adjustment       ? lower.bounds
                                        : unite(static_cast<PixelLayer*>(upper)->bounds, lower.bounds);
  MergeBuffers buffers;
  if (!allocate_merge_planes(rect, static_cast<std::int32_t>(lower.planes.size()), buffers.planes))
    return refuse(error, "could not allocate the merge planes");
  const IRect& lb = lower.bounds;
  const IRect from{0, 0, lb.height(), lb.width()};
  const std::int32_t dy = lb.top - rect.top, dx = lb.left - rect.left;
  for (std::size_t k = 0; k < buffers.planes.size(); ++k) buffers.planes[k].copy_rect(lower.planes[k], from, dy, dx);
  const bool lower_alpha = lower.alpha && lower.alpha->has_data();
  // An opaque lower layer also needs an alpha once the result is larger than it. It gets 255 over
  // its own area and 0 around it, so that the added area starts out transparent.
  if (lower_alpha || rect != lb) {
    buffers.alpha = Plane8::allocate(rect.height(), rect.width(), 0);
    if (!buffers.alpha->has_data()) return refuse(error, "could not allocate the merge planes");
    if (lower_alpha)
      buffers.alpha->copy_rect(*lower.alpha, from, dy, dx);
    else
      buffers.alpha->fill_rect({dy, dx, dy + lb.height(), dx + lb.width()}, 255);
  }
  // Only the upper layer is listed, because the lower one is already in the buffers as the
  // backdrop.
  if (!composite_buffers(composite, document, {layer_id}, rect, buffers, &lower, notice, error)) return false;
  // The Background keeps no alpha. A lower layer that had none gets rid of the temporary plane if
  // the result is solid; an uncovered corner keeps it. The 16-bit alpha decides when there is one,
  // being the finer of the two.
  if (lower.background) {
    drop_alpha(buffers);
  } else if (!lower_alpha && buffers.alpha &&
             (!buffers.alpha->has_data() || buffers.alpha->rows == 0 ||
              (buffers.has_deep ? all_opaque(*buffers.deep.alpha) : all_opaque(*buffers.alpha)))) {
    drop_alpha(buffers);
  }

  PixelTx tx(history, document, "Merge Down", error);
  if (!install_merged_planes(tx, lower, rect, buffers.planes, buffers.alpha, buffers.has_deep ? &buffers.deep : nullptr)) {
    tx.rollback();
    return refuse(error, "could not capture the undo state");
  }
  // The active layer moves to the lower one before the upper is removed. If some other layer is
  // active, it stays so.
  if (document.active_layer == layer_id) activate_in_tx(tx, document, lower.id);
  tx.apply(make_remove_change(document, layer_id));
  tx.commit();
  return true;
}

// With the Background among the chosen layers, the result goes into it. Otherwise a new layer
// takes the place of the top-most one, with its name and in its group.
bool merge_layers(DivuzDocument& document, History& history, const std::vector<std::uint64_t>& ids, std::string* error,
                  const CompositeFn& composite, std::string* notice) {
  if (!require_no_open_step(history, error)) return false;
  for (std::uint64_t id : ids)
    if (require_layer(document, id, error) == nullptr) return false;
  const std::vector<std::uint64_t> picked = listed_roots(document, ids);
  if (picked.size() < 2) return refuse(error, "select at least two layers to merge");
  for (std::uint64_t id : picked) {
    const Layer& layer = *document.layers.find(id);
    if (!layer.visible) return refuse(error, "every selected layer must be visible to merge");
    if (layer.locked) return refuse(error, "'" + layer.name + "' is locked; a locked layer cannot be merged");
    if (layer.kind() == kAdjustmentLayer)
      return refuse(error, "'" + layer.name + "' is an adjustment layer; it cannot be merged");
  }

  // The picked list runs from bottom to top, so its ends are the lowest and the highest layer.
  Layer* bottom = document.layers.find(picked.front());
  const std::uint64_t top_id = picked.back();
  MergeBuffers buffers;
  if (is_background_layer(*bottom)) {
    auto& background = static_cast<PixelLayer&>(*bottom);
    const IRect rect{0, 0, document.height, document.width};
    if (rect.width() > kMaxMergeWidth) return refuse(error, "the merged layer would be wider than 30720 px");
    if (!allocate_merge_planes(rect, static_cast<std::int32_t>(background.planes.size()), buffers.planes))
      return refuse(error, "could not allocate the merge planes");
    const IRect& bb = background.bounds;
    for (std::size_t k = 0; k < buffers.planes.size(); ++k)
      buffers.planes[k].copy_rect(background.planes[k], {0, 0, bb.height(), bb.width()}, bb.top, bb.left);
    // The Background has been copied in as the backdrop, so it is left out of both the drawing and
    // the removal.
    const std::vector<std::uint64_t> others(picked.begin() + 1, picked.end());
    if (!composite_buffers(composite, document, others, rect, buffers, &background, notice, error)) return false;
    drop_alpha(buffers);
    PixelTx tx(history, document, "Merge Layers", error);
    if (!install_merged_planes(tx, background, rect, buffers.planes, buffers.alpha,
                               buffers.has_deep ? &buffers.deep : nullptr)) {
      tx.rollback();
      return refuse(error, "could not capture the undo state");
    }
    activate_in_tx(tx, document, background.id);
    remove_in_tx(tx, document, others);
    tx.commit();
    return true;
  }

  IRect rect;
  // The result is as large as the layers together, not as the canvas, so parts outside the canvas
  // are kept.
  for (std::uint64_t id : picked) rect = unite(rect, photodoc::layer_extent(*document.layers.find(id)));
  if (rect.empty()) return refuse(error, "there is nothing to merge");
  if (rect.width() > kMaxMergeWidth) return refuse(error, "the merged layer would be wider than 30720 px");
  if (!allocate_merge_planes(rect, document_channels(document), buffers.planes))
    return refuse(error, "could not allocate the merge planes");
  // There is no layer to use as a backdrop here, so drawing starts from full transparency.
  buffers.alpha = Plane8::allocate(rect.height(), rect.width(), 0);
  if (!buffers.alpha->has_data()) return refuse(error, "could not allocate the merge planes");
  if (!composite_buffers(composite, document, picked, rect, buffers, nullptr, notice, error)) return false;
  const std::uint64_t parent = parent_of(document, top_id);
  // One above the top-most layer, counted in its parent's list. Merging A and C out of A, B, C
  // inserts at 3; once C and A are gone, the list is B and the result.
  const std::int32_t index = document.layers.index_of(top_id) + 1;
  std::unique_ptr<PixelLayer> merged =
      make_result_layer(document, document.layers.find(top_id)->name, rect, buffers, false,
                        "could not allocate the 16-bit planes of the merged layer", error);
  if (!merged) return false;
  PixelTx tx(history, document, "Merge Layers", error);
  activate_in_tx(tx, document, 0);
  // Inserted above the top-most merged layer before the merged layers go,
  // so the index stays valid; their removal then lowers it.
  const std::uint64_t id = insert_in_tx(tx, std::move(merged), parent, index);
  if (id == 0) {
    tx.rollback();
    return refuse(error, "could not capture the undo state");
  }
  remove_in_tx(tx, document, picked);
  activate_in_tx(tx, document, id);
  tx.commit();
  return true;
}

bool merge_visible(DivuzDocument& document, History& history, std::string* error, const CompositeFn& composite,
                   std::string* notice) {
  if (document.layers.visible_count() <= 1) return refuse(error, "at least two visible layers are needed");
  if (!require_no_open_step(history, error)) return false;
  std::vector<std::uint64_t> visible;
  std::int32_t bottom_index = -1;
  for (std::size_t i = 0; i < document.layers.roots.size(); ++i) {
    const Layer& layer = *document.layers.roots[i];
    if (!layer.visible) continue;
    if (bottom_index < 0) bottom_index = static_cast<std::int32_t>(i);
    // Only root layers are listed, so a visible group is drawn and removed as a whole.
    visible.push_back(layer.id);
  }
  if (visible.empty()) return refuse(error, "no visible layer");
  const PixelLayer* background = document.background_layer();
  // A visible Background makes the result a new Background: canvas-sized, on white and without
  // alpha. Otherwise the result starts transparent and grows beyond the canvas where visible
  // layers reach outside it.
  const bool to_background = background != nullptr && background->visible;
  IRect rect{0, 0, document.height, document.width};
  if (!to_background)
    for (const auto& root : document.layers.roots) rect = unite(rect, visible_extent(*root));
  if (rect.width() > kMaxMergeWidth) return refuse(error, "the merged layer would be wider than 30720 px");
  MergeBuffers buffers;
  if (!allocate_merge_planes(rect, document_channels(document), buffers.planes))
    return refuse(error, "could not allocate the merge planes");
  if (to_background) {
    fill_planes_white(document, buffers.planes);
  } else {
    buffers.alpha = Plane8::allocate(rect.height(), rect.width(), 0);
    if (!buffers.alpha->has_data()) return refuse(error, "could not allocate the merge planes");
  }
  if (!composite_buffers(composite, document, visible, rect, buffers, nullptr, notice, error)) return false;
  if (to_background) drop_alpha(buffers);

  std::string name = "Background";
  if (!to_background) {
    // The active layer gives its name only if its groups show as well. Failing that, the top-most
    // visible root does.
    if (document.active_layer != 0 && effectively_visible(document, document.active_layer))
      name = document.layers.find(document.active_layer)->name;
    else if (const Layer* top = document.layers.find(visible.back()))
      name = top->name;
    else
      name = unique_layer_name(document, "Layer");
  }
  std::unique_ptr<PixelLayer> merged = make_result_layer(document, name, rect, buffers, to_background,
                                                         "could not allocate the 16-bit planes of the merged layer", error);
  if (!merged) return false;
  // The roots below bottom_index are hidden and stay, so the index is still right after the
  // visible ones have been removed.
  return replace_roots(document, history, "Merge Visible", visible, std::move(merged), bottom_index, error);
}

bool flatten(DivuzDocument& document, History& history, std::string* error, const CompositeFn& composite,
             std::string* notice) {
  if (!require_no_open_step(history, error)) return false;
  // A lone Background without alpha or mask is already flat: this succeeds without adding a step.
  if (document.layers.count() == 1) {
    const PixelLayer* only = document.background_layer();
    if (only != nullptr && !(only->alpha && only->alpha->has_data()) && !only->mask) return true;
  }
  const IRect rect{0, 0, document.height, document.width};
  MergeBuffers buffers;
  if (!allocate_merge_planes(rect, document_channels(document), buffers.planes))
    return refuse(error, "could not allocate the flatten planes");
  // The white backdrop is what shows wherever the visible layers leave the canvas uncovered.
  fill_planes_white(document, buffers.planes);
  std::vector<std::uint64_t> visible, all;
  for (const auto& root : document.layers.roots) {
    // Hidden roots are removed along with the rest but not drawn, so their content does not reach
    // the result.
    all.push_back(root->id);
    if (root->visible) visible.push_back(root->id);
  }
  if (!composite_buffers(composite, document, visible, rect, buffers, nullptr, notice, error)) return false;
  drop_alpha(buffers);
  std::unique_ptr<PixelLayer> flat = make_result_layer(document, "Background", rect, buffers, true,
                                                       "could not allocate the 16-bit planes of the flattened layer",
                                                       error);
  if (!flat) return false;
  // No root is left after the removal, so the flat layer goes in at index 0.
  return replace_roots(document, history, "Flatten Image", all, std::move(flat), 0, error);
}

}  // namespace photodoc::layer_ops
