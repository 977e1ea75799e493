/*
 * Moves or duplicates the selected pixels within one layer, and composes a preview of such a move
 * without changing the document. Both commands take a Clipboard copy, clear the source (unless
 * duplicating), paint the copy at its new place and then shift the selection; the copy must
 * precede the clearing, and the selection must stay put until the clearing is done. They differ at
 * the edges: move_selection_pixels grows a layer that has alpha, while commit_float_selection
 * clips to the layer's bounds. float_preview does its own blending on fresh 8-bit planes, reading
 * the colours from the untouched layer.
 */
#include "raster-engine/edits/move_selected_pixels.h"

#include <memory>

#include "platform/worker_pool.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/layer_via_copy.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/selection_change.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc {

namespace {

// Divides by 255 to the nearest integer: 25627 gives 100, and 25628 gives 101.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 127) / 255; }

IRect moved(const IRect& r, std::int32_t dx, std::int32_t dy) {
  return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

// Expresses `r` relative to the top left of `frame`: {12, 30, 20, 40} in a frame starting at row
// 10, column 25 becomes {2, 5, 10, 15}. Nothing is clamped, so `r` should lie inside the frame
// when the result is used for a crop.
IRect local_to(const IRect& r, const IRect& frame) {
  return {r.top - frame.top, r.left - frame.left, r.bottom - frame.top, r.right - frame.left};
}

// The selection part of Move: the mask is cropped only when the canvas cut
// something off, and a crop that cannot be allocated leaves a plain
// rectangle rather than failing the move.
void follow_with_selection(PixelTx& tx, DivuzDocument& document, std::int32_t dx, std::int32_t dy) {
  Selection& selection = document.selection;
  const IRect shifted = moved(selection.bounds, dx, dy);
  const IRect kept = intersect(shifted, {0, 0, document.height, document.width});
  auto change = SelectionChange::capture(document);
  tx.mark_dirty(0, kept);
  if (kept.empty()) {
    selection.bounds = {};
    selection.mask.reset();
  } else {
    // The mask is stored relative to the bounds, so a selection still wholly on the canvas needs
    // only new bounds.
    if (kept != shifted && selection.mask && selection.mask->has_data()) {
      Plane8 cropped;
      if (crop_plane(*selection.mask, local_to(kept, shifted), cropped))
        selection.mask = std::move(cropped);
      else
        selection.mask.reset();
    }
    selection.bounds = kept;
  }
  tx.add(std::move(change));
}

// The selected part of the layer, or a refusal with "<label>: ..." texts.
bool selected_area(DivuzDocument& document, const PixelLayer& layer, const std::string& label, IRect& area,
                   std::string* error) {
  if (document.selection.bounds.empty()) return refuse(error, label + ": no selection");
  area = intersect(document.selection.bounds, layer.bounds);
  if (area.empty()) return refuse(error, label + ": the selection does not touch '" + layer.name + "'");
  return true;
}

}  // namespace

bool move_selection_pixels(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t dx,
                           std::int32_t dy, std::string* error, const std::vector<std::uint8_t>* fill) {
  PixelLayer* layer = pixel_layer_for_edit(document, layer_id, error, true);
  if (layer == nullptr) return false;
  IRect source;
  if (!selected_area(document, *layer, "Move", source, error)) return false;
  if (!layer_ops::require_no_open_step(history, error)) return false;
  // A zero offset succeeds without a History step, though only after the layer, selection and
  // open-step checks have passed.
  if (dx == 0 && dy == 0) return true;
  Clipboard copy;
  if (!copy_selection(document, layer_id, copy, false, error)) return false;
  const IRect destination = moved(copy.rect, dx, dy);
  PixelTx tx(history, document, "Move");
  const bool has_alpha = layer->alpha && layer->alpha->has_data();
  // Only a layer with alpha can grow, because the added area can be transparent. The test asks
  // whether any part of the destination falls outside the present bounds.
  if (has_alpha && intersect(destination, layer->bounds) != destination) {
    // The capture must come before ensure_covers and finish after it, so that the change spans
    // both sizes. Growing precedes the clearing and painting, which then work on the final planes.
    auto grow = LayerBoundsChange::capture(*layer);
    if (!grow || !layer->ensure_covers(destination, document.mode) || !grow->finish(*layer, false)) {
      tx.rollback();
      return refuse(error, "Move: could not grow '" + layer->name + "'");
    }
    tx.add(std::move(grow));
  }
  // Clears the whole source, even where the destination overlaps it; the paint below puts the
  // moved pixels back over that overlap.
  if (clear_selected_pixels(document, &tx, *layer, fill).empty()) {
    tx.rollback();
    return refuse(error, "Move: allocation failed");
  }
  PaintSource paint;
  paint.planes = &copy.planes;
  // The copy is moved simply by declaring its planes to lie at the destination: with dx 5, a pixel
  // copied from column 20 is painted at column 25.
  paint.planes_rect = destination;
  paint_mask_impl(document, tx, *layer, destination, copy.alpha ? &*copy.alpha : nullptr, paint, 255, kPaintNormal,
                  false);
  // Comes last because the clearing above still needs the selection at its old place.
  follow_with_selection(tx, document, dx, dy);
  tx.commit();
  return true;
}

// A duplicate goes the same way but leaves the source uncleared. Unlike move_selection_pixels, a
// zero offset is refused here.
bool commit_float_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t dx,
                            std::int32_t dy, bool duplicate, std::string* error,
                            const std::vector<std::uint8_t>* fill) {
  const std::string label = duplicate ? "Duplicate Selection" : "Move Selection";
  PixelLayer* layer = pixel_layer_for_edit(document, layer_id, error, true);
  if (layer == nullptr) return false;
  IRect source;
  if (!selected_area(document, *layer, label, source, error)) return false;
  if (dx == 0 && dy == 0) return refuse(error, label + ": nothing to move");
  if (!layer_ops::require_no_open_step(history, error)) return false;
  Clipboard copy;
  if (!copy_selection(document, layer_id, copy, false, error)) return false;
  const IRect destination = moved(copy.rect, dx, dy);
  // The part of the destination that the layer can hold. When it is empty nothing is painted, yet
  // the source is still cleared and the selection still moves.
  const IRect landing = intersect(destination, layer->bounds);
  PixelTx tx(history, document, label);
  if (!duplicate && clear_selected_pixels(document, &tx, *layer, fill).empty()) {
    tx.rollback();
    return refuse(error, label + ": the source could not be cleared");
  }
  if (!landing.empty()) {
    Plane8 coverage;
    // The coverage has to match the landing rectangle, while the colour planes may stay whole
    // because planes_rect says where they lie. With a destination of columns 90…120 and a layer
    // ending at 100, coverage columns 0…10 are kept.
    if (copy.alpha && !crop_plane(*copy.alpha, local_to(landing, destination), coverage)) {
      tx.rollback();
      return refuse(error, label + ": coverage allocation failed");
    }
    PaintSource paint;
    paint.planes = &copy.planes;
    paint.planes_rect = destination;
    paint_mask_impl(document, tx, *layer, landing, copy.alpha ? &coverage : nullptr, paint, 255, kPaintNormal,
                    false);
  }
  // Here a selection mask that cannot be cropped undoes the whole step, where
  // follow_with_selection would fall back to a rectangle.
  if (!offset_selection_in_tx(tx, document, dx, dy, label, error)) {
    tx.rollback();
    return false;
  }
  tx.commit();
  return true;
}

// The outputs are emptied at the start and filled only at the very end, so a failed call leaves no
// partial preview.
bool float_preview(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t dx, std::int32_t dy,
                   const std::vector<std::uint8_t>* fill, IRect& out_rect, std::vector<Plane8>& out_planes,
                   std::optional<Plane8>& out_alpha, std::string* error) {
  out_rect = {};
  out_planes.clear();
  out_alpha.reset();
  // Only read: the lookups take a mutable document but change nothing.
  auto& doc = const_cast<DivuzDocument&>(document);
  const PixelLayer* layer = pixel_layer_for_read(doc, layer_id, error);
  if (layer == nullptr) return false;
  IRect source;
  if (!selected_area(doc, *layer, "Move", source, error)) return false;
  const IRect destination = moved(source, dx, dy);
  const bool has_alpha = layer->alpha && layer->alpha->has_data();
  const IRect& lb = layer->bounds;
  // With alpha the preview spans the old and new places, even beyond the layer: source columns
  // 10…20 moved by 30 give 10…50. Without alpha it stays inside the layer, which still contains
  // the whole source.
  const IRect rect = has_alpha ? unite(source, destination) : intersect(unite(source, destination), lb);
  // In these modes the landing pixels are either replaced or left alone, never mixed.
  const bool two_level = document.mode == Mode::Bitmap || document.mode == Mode::Indexed;
  const std::size_t n = layer->planes.size();

  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  Plane8 opacity;
  const auto fail = [&] { return refuse(error, "Move: preview allocation failed"); };
  for (std::size_t k = 0; k < n; ++k) {
    planes.push_back(Plane8::allocate(rect.height(), rect.width(), 0));
    if (!planes.back().has_data()) return fail();
  }
  if (has_alpha) {
    // Starts at 0, so parts of the preview outside the layer stay transparent.
    alpha = Plane8::allocate(rect.height(), rect.width(), 0);
    if (!alpha->has_data()) return fail();
  }
  const IRect on_layer = intersect(rect, lb);
  const IRect from = local_to(on_layer, lb);
  for (std::size_t k = 0; k < n; ++k)
    planes[k].copy_rect(layer->planes[k], from, on_layer.top - rect.top, on_layer.left - rect.left);
  if (has_alpha) alpha->copy_rect(*layer->alpha, from, on_layer.top - rect.top, on_layer.left - rect.left);
  // Sized like the source, not like the preview; the loops below index it from the source's top
  // left.
  if (!selection_mask_for_rect(document.selection, source, opacity, nullptr))
    return refuse(error, "Move: coverage allocation failed");

  // The moving opacity over S: coverage times the layer alpha.
  const std::int32_t s_rows = source.height(), s_cols = source.width();
  const std::int32_t src_top = source.top - lb.top, src_left = source.left - lb.left;
  const std::int32_t clear_top = source.top - rect.top, clear_left = source.left - rect.left;
  std::vector<std::uint32_t> fills(n);
  for (std::size_t k = 0; k < n; ++k) fills[k] = clear_fill_byte(document, fill, k);
  // Workers take separate rows, so writing to `opacity` and the planes needs no locking.
  platform::parallel_for(0, s_rows, [&](int first, int last) {
    for (std::int32_t r = first; r < last; ++r) {
      std::uint8_t* c = opacity.row(r);
      if (has_alpha) {
        const std::uint8_t* a = layer->alpha->row(src_top + r) + src_left;
        std::uint8_t* out = alpha->row(clear_top + r) + clear_left;
        for (std::int32_t i = 0; i < s_cols; ++i) {
          // The alpha left behind must be worked out first, because the next line overwrites the
          // coverage. With coverage 128 and alpha 200, 100 stays and 100 moves. The colour planes
          // are not touched here.
          out[i] = static_cast<std::uint8_t>(div255((255u - c[i]) * out[i]));
          c[i] = static_cast<std::uint8_t>(div255(static_cast<std::uint32_t>(a[i]) * c[i]));
        }
        continue;
      }
      for (std::size_t k = 0; k < n; ++k) {
        std::uint8_t* v = planes[k].row(clear_top + r) + clear_left;
        // Without alpha the source fades towards the fill instead: coverage 64, value 100 and fill
        // 255 give 139. The coverage itself stays as it is and serves as the moving opacity.
        for (std::int32_t i = 0; i < s_cols; ++i)
          v[i] = static_cast<std::uint8_t>(div255((255u - c[i]) * v[i] + fills[k] * c[i]));
      }
    }
  });
  // Partial coverage can leave values between the two levels, so the cleared area is brought back
  // to two before anything lands on it.
  if (!has_alpha && document.mode == Mode::Bitmap)
    binarize_rect_u8(planes[0], {clear_top, clear_left, clear_top + s_rows, clear_left + s_cols});

  const IRect landing = intersect(destination, rect);
  platform::parallel_for(landing.top, landing.bottom, [&](int first, int last) {
    for (std::int32_t y = first; y < last; ++y) {
      // Maps a landing row back to its source row: with the source at row 10 and dy 5, row 17
      // reads source row 2. Colours come from the layer and not from `planes`, whose source area
      // may already have been cleared or painted over.
      const std::int32_t sr = y - dy - source.top;
      const std::uint8_t* c = opacity.row(sr);
      std::uint8_t* a_row = has_alpha ? alpha->row(y - rect.top) : nullptr;
      for (std::int32_t x = landing.left; x < landing.right; ++x) {
        const std::int32_t sc = x - dx - source.left;
        std::uint32_t a = c[sc];
        if (two_level) {
          // Half coverage decides: 127 leaves the pixel alone, 128 replaces it fully.
          if (a < 128) continue;
          a = 255;
        } else if (a == 0) {
          continue;
        }
        const std::int32_t px = x - rect.left;
        if (has_alpha) {
          // `k` is the weight of what lies below, scaled by 255. Opacity 128 over alpha 255 gives
          // k = 32385 and a new alpha of 255; colour 200 over 100 then becomes 150. The divisor
          // cannot be zero, since pixels with `a` equal to 0 were skipped above.
          const std::uint32_t k = (255 - a) * a_row[px];
          const std::uint32_t next = a + div255(k);
          const std::uint32_t half = next * 255 / 2;
          for (std::size_t p = 0; p < n; ++p) {
            std::uint8_t& dst = planes[p].row(y - rect.top)[px];
            const std::uint32_t s = layer->planes[p].row(src_top + sr)[src_left + sc];
            dst = static_cast<std::uint8_t>((half + a * 255 * s + k * dst) / (next * 255));
          }
          a_row[px] = static_cast<std::uint8_t>(next);
        } else {
          for (std::size_t p = 0; p < n; ++p) {
            std::uint8_t& dst = planes[p].row(y - rect.top)[px];
            const std::uint32_t s = layer->planes[p].row(src_top + sr)[src_left + sc];
            // With no alpha to update, this is a plain mix of the old and moved values by opacity.
            dst = static_cast<std::uint8_t>(div255((255 - a) * dst + a * s));
          }
        }
      }
    }
  });
  // A last pass over the whole preview, so a Bitmap result holds two levels beyond the source and
  // landing areas too.
  if (document.mode == Mode::Bitmap) binarize_rect_u8(planes[0], {0, 0, rect.height(), rect.width()});
  out_rect = rect;
  out_planes = std::move(planes);
  out_alpha = std::move(alpha);
  return true;
}

}  // namespace photodoc
