/*
 * Turns a canvas-sized mask into one of three layer results inside a single history step.
 * isolate_with_mask checks the request first, builds any new layers through make_isolated_layer,
 * and only then opens a PixelTx to insert, hide and activate. The plane copies that can run out of
 * memory are made before the step opens, so a refusal there leaves nothing to undo; a failed
 * insertion rolls the step back. The layer mask output returns before the picture planes are
 * looked at.
 */
#include "raster-engine/layers/subject_isolation.h"

#include <utility>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc::layer_ops {

// Only layers already in the document count. Names given to layers not yet inserted are not seen,
// so the caller keeps those apart by suffix.
std::string fresh_layer_name(const DivuzDocument& document, const std::string& name) {
  return name_in_use(document, name) ? unique_layer_name(document, name) : name;
}

// Clones the colour planes unchanged and puts the cut entirely into the alpha, so masked-out
// pixels keep their colour. Planes and alpha must already be bounds-sized: alpha rows are read by
// layer coordinates with no check here, while the mask is looked up in canvas coordinates.
std::unique_ptr<PixelLayer> make_isolated_layer(const DivuzDocument& document, const std::string& name,
                                                const std::vector<Plane8>& planes,
                                                const std::optional<Plane8>& alpha, const IRect& bounds,
                                                const Plane8& mask, bool subject) {
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name;
  layer->bounds = bounds;
  for (const Plane8& plane : planes) {
    Plane8 copy = plane.clone();
    if (!copy.has_data()) return nullptr;
    layer->planes.push_back(std::move(copy));
  }
  Plane8 out = Plane8::allocate_unwritten(bounds.height(), bounds.width());
  if (!out.has_data()) return nullptr;
  const bool has_alpha = alpha.has_value() && alpha->has_data();
  platform::parallel_for(0, bounds.height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      std::uint8_t* row = out.row_to_write(y);
      const std::int32_t doc_row = bounds.top + y;
      const bool row_inside = doc_row >= 0 && doc_row < mask.rows;
      // The bounds may reach past the canvas, where the mask has no pixels. Those count as 0, so
      // the subject is transparent there and the background keeps the picture's full alpha.
      const std::uint8_t* m = row_inside ? mask.row(doc_row) : nullptr;
      const std::uint8_t* s = has_alpha ? alpha->row(y) : nullptr;
      for (std::int32_t x = 0; x < bounds.width(); ++x) {
        const std::int32_t doc_col = bounds.left + x;
        const std::uint32_t mv = (m != nullptr && doc_col >= 0 && doc_col < mask.cols) ? m[doc_col] : 0;
        const std::uint32_t v = subject ? mv : 255 - mv;
        const std::uint32_t a = s != nullptr ? s[x] : 255;
        // Adding 127 rounds to nearest. With alpha 128 and mask 64 the subject gets (8192 + 127) /
        // 255 = 32 and the background, using 191, gets (24448 + 127) / 255 = 96; the two add up to
        // 128 again.
        row[x] = static_cast<std::uint8_t>((a * v + 127) / 255);
      }
    }
  }, 16);
  layer->alpha = std::move(out);
  if (document.depth == 16 && !layer->promote_to_deep()) return nullptr;
  return layer;
}

// The result is written only on success, so after a false return the caller's struct keeps its
// former content.
bool isolate_with_mask(DivuzDocument& document, History& history, const Plane8& mask,
                       const std::vector<Plane8>& planes, const std::optional<Plane8>& alpha, const IRect& bounds,
                       std::uint64_t source_layer, std::int32_t output, const std::string& label,
                       IsolateResult* result, std::string* error) {
  if (!require_layered_mode(document, error)) return false;
  if (!require_no_open_step(history, error)) return false;
  if (!mask.has_data() || mask.rows != document.height || mask.cols != document.width)
    return refuse(error, "the mask is not the size of the canvas");
  // Id 0 passes as "no source"; any other id must name a layer, which the find further down relies
  // on.
  if (source_layer != 0 && require_layer(document, source_layer, error) == nullptr) return false;
  if (output != kIsolateSubject && output != kIsolateLayerMask) output = kIsolateGroup;
  const IRect canvas{0, 0, document.height, document.width};

  if (output == kIsolateLayerMask) {
    // Without a source layer the mask goes to the active layer.
    Layer* target = require_layer(document, source_layer != 0 ? source_layer : document.active_layer, error);
    if (target == nullptr) return false;
    if (is_background_layer(*target))
      return refuse(error, "the Background cannot have a layer mask; convert it to a layer first");
    if (target->locked) return refuse(error, "a locked layer cannot take a mask");
    LayerMask replacement;
    replacement.plane = mask.clone();
    if (!replacement.plane.has_data()) return refuse(error, "could not allocate the mask plane");
    replacement.bounds = canvas;
    replacement.enabled = true;
    // Has to be read before the old mask is moved out below. A layer that had no mask gets a
    // linked one.
    replacement.linked = target->mask ? target->mask->linked : true;
    replacement.default_value = 0;
    PixelTx tx(history, document, label, error);
    if (!tx.is_open()) return false;
    // The old mask, or its absence, moves into the change record, which needs it to restore the
    // layer on undo.
    std::optional<LayerMask> old = std::move(target->mask);
    target->mask = std::move(replacement);
    tx.add(std::make_unique<MaskSwapChange>(target->id, std::move(old)));
    tx.mark_dirty(target->id, canvas);
    tx.commit();
    if (result != nullptr) *result = IsolateResult{0, 0, 0, target->id};
    return true;
  }

  if (bounds.empty()) return refuse(error, "empty layer bounds");
  if (document.mode != Mode::Grayscale && document.mode != Mode::RGB && document.mode != Mode::Lab)
    return refuse(error, "Isolate Background works on an RGB or Grayscale document");
  const std::size_t wanted = document.mode == Mode::Grayscale ? 1 : 3;
  if (planes.size() != wanted)
    return refuse(error, std::string("wrong number of colour planes for a ") + mode_name(document.mode) + " document");
  for (const Plane8& plane : planes)
    if (!plane.has_data() || plane.rows != bounds.height() || plane.cols != bounds.width())
      return refuse(error, "colour plane size does not match the bounds");
  if (alpha && (!alpha->has_data() || alpha->rows != bounds.height() || alpha->cols != bounds.width()))
    return refuse(error, "alpha plane size does not match the bounds");

  Layer* source = source_layer != 0 ? document.layers.find(source_layer) : nullptr;
  // A source named Cat gives Cat Subject, Cat Background and Cat Isolated; with no source, or one
  // without a name, the base is Isolate.
  const std::string base = source != nullptr && !source->name.empty() ? source->name : "Isolate";
  std::unique_ptr<PixelLayer> subject =
      make_isolated_layer(document, fresh_layer_name(document, base + " Subject"), planes, alpha, bounds, mask, true);
  if (!subject) return refuse(error, "could not allocate the subject layer");
  std::unique_ptr<PixelLayer> background;
  std::unique_ptr<GroupLayer> group;
  if (output == kIsolateGroup) {
    background = make_isolated_layer(document, fresh_layer_name(document, base + " Background"), planes, alpha,
                                     bounds, mask, false);
    if (!background) return refuse(error, "could not allocate the background layer");
    group = std::make_unique<GroupLayer>();
    group->name = fresh_layer_name(document, base + " Isolated");
  }
  std::uint64_t parent = 0;
  std::int32_t index = -1;
  insertion_point(document, source_layer, parent, index);

  PixelTx tx(history, document, label, error);
  if (!tx.is_open()) return false;
  IsolateResult made;
  if (output == kIsolateSubject) {
    made.subject = insert_in_tx(tx, std::move(subject), parent, index);
    if (made.subject == 0) {
      tx.rollback();
      return refuse(error, "could not allocate the subject layer");
    }
  } else {
    made.group = insert_in_tx(tx, std::move(group), parent, index);
    // An id of 0 means the insertion failed, and the chain then skips the inserts after it, so
    // testing made.subject alone covers all three. The background goes in before the subject,
    // which places it underneath.
    made.background = made.group != 0 ? insert_in_tx(tx, std::move(background), made.group, -1) : 0;
    made.subject = made.background != 0 ? insert_in_tx(tx, std::move(subject), made.group, -1) : 0;
    if (made.subject == 0) {
      tx.rollback();
      return refuse(error, "could not allocate the subject layer");
    }
    // Only the group output hides the source, and only when it is visible, so no change that
    // alters nothing is recorded.
    if (source != nullptr && source->visible) {
      LayerProps hidden = layer_props_of(*source);
      hidden.visible = false;
      tx.apply(make_props_change(source->id, layer_props_of(*source), hidden));
    }
  }
  activate_in_tx(tx, document, made.subject);
  tx.mark_dirty(0, canvas);
  tx.commit();
  if (result != nullptr) *result = made;
  return true;
}

}  // namespace photodoc::layer_ops
