/*
 * Turns a fill or a stroke request into a target rect, a coverage plane and a paint source, and
 * hands all three to paint_mask_impl inside one history step. A fill settles its source first,
 * then opens the step, grows the layer and builds the coverage, so each failure after the opening
 * rolls back. A stroke builds its whole band before the step opens and rolls back only when
 * nothing was painted. Both refuse to start while another step is open, and commit only when the
 * painter reports a non-empty area.
 */
#include "raster-engine/edits/fill_and_stroke.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/content_aware_fill.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/kernels/alternating_min_max.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc {

namespace {

// One byte per colour plane; planes past the fourth repeat the fourth byte.
std::vector<std::uint8_t> spread_colour(const std::uint8_t colour[4], std::size_t planes) {
  // Holds at least four bytes even for a one-plane layer. With five planes the result is c0, c1,
  // c2, c3, c3.
  std::vector<std::uint8_t> out(std::max<std::size_t>(planes, 4));
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = colour[std::min<std::size_t>(k, 3)];
  return out;
}

}  // namespace

// Must agree with what grow_layer_to_canvas does later, since the rect is worked out before the
// layer grows. A layer at rows 10 to 20 on a 100-row canvas gives rows 0 to 100; one reaching from
// -5 to 20 gives -5 to 100.
IRect fill_rect_for(const DivuzDocument& document, const PixelLayer& layer) {
  if (layer.background) return layer.bounds;
  if (document.height <= 0 || document.width <= 0) return layer.bounds;
  const IRect canvas{0, 0, document.height, document.width};
  return layer.bounds.empty() ? canvas : unite(layer.bounds, canvas);
}

bool grow_layer_to_canvas(DivuzDocument& document, PixelTx& tx, PixelLayer& layer) {
  if (document.height <= 0 || document.width <= 0 || layer.background) return true;
  const IRect& b = layer.bounds;
  // A layer that already reaches past the canvas on each side needs no change record.
  if (b.top <= 0 && b.left <= 0 && b.bottom >= document.height && b.right >= document.width) return true;
  // The old state is captured before ensure_covers alters the layer, and finish completes the
  // record afterwards. Only a finished record joins the step, which needs it to take the growth
  // back on undo.
  std::unique_ptr<LayerBoundsChange> change = LayerBoundsChange::capture(layer);
  if (!change || change->incomplete) return false;
  if (!layer.ensure_covers({0, 0, document.height, document.width}, document.mode)) return false;
  if (!change->finish(layer, false)) return false;
  tx.add(std::move(change));
  return true;
}

bool fill_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, const FillOptions& options,
                    std::string* err) {
  PixelLayer* layer = pixel_layer_for_edit(document, layer_id, err, true);
  if (layer == nullptr) return false;
  const bool selected = !document.selection.bounds.empty();
  IRect rect = fill_rect_for(document, *layer);
  if (selected) rect = intersect(rect, document.selection.bounds);
  if (rect.empty()) return refuse(err, "Fill: the selection does not touch '" + layer->name + "'");
  if (!layer_ops::require_no_open_step(history, err)) return false;

  const std::size_t n = layer->planes.size();
  std::uint8_t colour[4] = {0, 0, 0, 0};
  Pattern scratch;
  const Pattern* pattern = nullptr;
  // The source is settled before the step opens, so these refusals can return without a rollback.
  switch (options.source) {
    case kFillForeground:
      std::copy_n(options.color_a, 4, colour);
      break;
    case kFillBackground:
      std::copy_n(options.color_b, 4, colour);
      break;
    case kFillPattern: {
      if (options.pattern == nullptr) return refuse(err, "Fill: no pattern defined");
      // `pattern` receives the pattern to paint with and `scratch` gives room for a converted one,
      // so `scratch` is declared outside the switch to live until the painting is done.
      std::string message;
      if (!pattern_for_document(document, *options.pattern, static_cast<std::int32_t>(n), scratch, pattern,
                                &message)) {
        return refuse(err, message == "no pattern defined" ? "Fill: no pattern defined" : message);
      }
      if (pattern->planes.size() < n) return refuse(err, "Fill: the pattern has too few planes for this document");
      break;
    }
    case kFillContentAware:
      if (document.mode == Mode::Bitmap || document.mode == Mode::Indexed)
        return refuse(err, "Fill: Content-Aware is not available in Bitmap or Indexed Color mode");
      if (!selected) return refuse(err, "Fill: Content-Aware needs a selection");
      break;
    default:
      // Black, white and 50% grey end here, as does any source value outside the enum.
      plane_color_for_fill_kind(document.mode, document.color_table, options.source, colour);
      break;
  }

  PixelTx tx(history, document, "Fill", err);
  if (!tx.is_open()) return false;
  // Growth comes before the coverage and the painting because `rect` may reach beyond the layer's
  // present bounds.
  if (!grow_layer_to_canvas(document, tx, *layer)) {
    tx.rollback();
    return refuse(err, "Fill: the layer could not be grown to the canvas");
  }
  Plane8 coverage;
  bool any = true;
  if (selected && !selection_mask_for_rect(document.selection, rect, coverage, &any)) {
    tx.rollback();
    return refuse(err, "Fill: coverage allocation failed");
  }
  // A pattern is left out of this test: with no selected pixel in the rect it goes on to the
  // painter, and an empty painted area refuses it there.
  const bool colour_source = options.source != kFillPattern && options.source != kFillContentAware;
  if (colour_source && !any) {
    tx.rollback();
    return refuse(err, "Fill: the selection does not touch the layer");
  }

  // The paint source only points at these bytes, so they have to outlive the paint call; the same
  // holds for `synthesized`.
  const std::vector<std::uint8_t> spread = spread_colour(colour, n);
  std::vector<Plane8> synthesized;
  PaintSource source;
  if (options.source == kFillContentAware) {
    if (!any) {
      tx.rollback();
      return refuse(err, "Fill: the selection does not touch '" + layer->name + "'");
    }
    // Gathered after the growth, so that the planes match the bounds passed with them.
    std::vector<const Plane8*> planes;
    for (const Plane8& p : layer->planes) planes.push_back(&p);
    const Plane8* alpha = layer->alpha && layer->alpha->has_data() ? &*layer->alpha : nullptr;
    std::string message;
    if (!synthesize_fill(planes, alpha, layer->bounds, rect, coverage, synthesized, &message)) {
      tx.rollback();
      return refuse(err, "Fill: Content-Aware \u2014 " + message);
    }
    source.planes = &synthesized;
    source.planes_rect = rect;
  } else if (pattern != nullptr) {
    source.pattern = pattern;
  } else {
    source.color = spread.data();
  }
  const IRect painted = paint_mask_impl(document, tx, *layer, rect, selected ? &coverage : nullptr, source,
                                        options.opacity, options.mode, options.preserve_transparency != 0);
  // Rolling back also drops the growth that was added to the step.
  if (painted.empty()) {
    tx.rollback();
    return refuse(err, "Fill: nothing written");
  }
  tx.commit();
  return true;
}

bool stroke_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t width,
                      std::int32_t location, const std::uint8_t* color, std::int32_t opacity, std::int32_t mode,
                      std::string* err) {
  PixelLayer* layer = pixel_layer_for_edit(document, layer_id, err, true);
  if (layer == nullptr) return false;
  if (document.selection.bounds.empty()) return refuse(err, "Stroke: no selection");
  if (color == nullptr) return refuse(err, "Stroke: no colour");
  if (!layer_ops::require_no_open_step(history, err)) return false;
  const std::int32_t w = std::clamp(width, 1, 250);
  const IRect& sb = document.selection.bounds;
  // The margin of w + 1 leaves room for the widest outward band and one pixel more. With w 3,
  // selection rows 10 to 20 give a rect of rows 6 to 24, while the band reaches 7 to 23.
  const IRect rect{sb.top - w - 1, sb.left - w - 1, sb.bottom + w + 1, sb.right + w + 1};
  Plane8 coverage;
  if (!selection_mask_for_rect(document.selection, rect, coverage, nullptr))
    return refuse(err, "Stroke: coverage allocation failed");

  std::int32_t outward = 0;
  std::int32_t inward = 0;
  switch (location) {
    case 0:
      inward = w;
      break;
    case 1:
      // Width 5 gives 3 outward and 2 inward; width 1 gives 1 and 0, so it lies wholly outside.
      outward = (w + 1) / 2;
      inward = w / 2;
      break;
    case 2:
      outward = w;
      break;
    default:
      break;
  }
  Plane8 dilated;
  Plane8 eroded;
  if (outward > 0 && !fast::alternating_min_max(coverage, outward, true, dilated, err)) return false;
  if (inward > 0 && !fast::alternating_min_max(coverage, inward, false, eroded, err)) return false;
  // A side with radius 0 uses the selection coverage itself, so an inside band is coverage minus
  // eroded and an outside band is dilated minus coverage.
  const Plane8& d = outward > 0 ? dilated : coverage;
  const Plane8& e = inward > 0 ? eroded : coverage;
  // Neither radius: an unknown location, whose band is empty.
  const bool empty_band = outward == 0 && inward == 0;
  Plane8 band = Plane8::allocate(rect.height(), rect.width(), 0);
  if (!band.has_data()) return refuse(err, "Stroke: band allocation failed");
  if (!empty_band) {
    for (std::int32_t r = 0; r < band.rows; ++r) {
      const std::uint8_t* dr = d.row(r);
      const std::uint8_t* er = e.row(r);
      std::uint8_t* out = band.row(r);
      // The difference keeps soft edges: 200 against 50 leaves 150. The comparison stops a larger
      // eroded value from wrapping round to a high byte.
      for (std::int32_t c = 0; c < band.cols; ++c) out[c] = dr[c] > er[c] ? static_cast<std::uint8_t>(dr[c] - er[c]) : 0;
    }
  }

  const std::vector<std::uint8_t> spread = spread_colour(color, layer->planes.size());
  PaintSource source;
  source.color = spread.data();
  PixelTx tx(history, document, "Stroke", err);
  if (!tx.is_open()) return false;
  // The band is passed as the coverage, so the selection is not applied again. A mode outside 0 to
  // 5 falls back to 0.
  const IRect painted = paint_mask_impl(document, tx, *layer, rect, &band, source, std::clamp(opacity, 0, 255),
                                        mode >= 0 && mode <= 5 ? mode : 0, false);
  if (painted.empty()) {
    tx.rollback();
    return refuse(err, "Stroke: the band does not touch '" + layer->name + "'");
  }
  tx.commit();
  return true;
}

}  // namespace photodoc
