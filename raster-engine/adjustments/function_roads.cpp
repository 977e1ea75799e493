/*
 * Runs a colour function over three planes of a layer, or once over the document's colour table,
 * as one undoable step. apply_rgb_triple chooses between three passes: the float function on the
 * 16-bit twins, the byte function in place when the scope is whole, or the byte function on copies
 * that are then written back. Both entry points resolve the layer and check the history before
 * they open a transaction, and they commit last, so an early return leaves the step uncommitted.
 */
#include "raster-engine/adjustments/function_roads.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/color_table_swap.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::pixel_ops {

namespace {

// Rows per piece of a function pass: about 16 Ki pixels.
int function_grain(std::int32_t width) { return std::max(1, 16384 / std::max(1, width)); }

// The 16-bit pass: the float function on the twins inside `area` (document
// coordinates), blended by the mask when `masked`.
void run_on_twins(const DivuzDocument& document, PixelLayer& layer, const fast::ColorRowFn& fn, const IRect& area,
                  bool masked) {
  // Areas are in document coordinates but plane rows count from the layer's corner: an area top of
  // 130 in a layer whose top is 100 starts at row 30.
  const std::int32_t top = area.top - layer.bounds.top;
  const std::int32_t left = area.left - layer.bounds.left;
  const std::int32_t width = area.width();
  Plane16* twins = layer.deep_planes.data();
  // Without a mask the area holds exactly the pixels to change, so the function can overwrite the
  // twins directly.
  if (!masked) {
    fast::map_rows_u16(
        fn, area.height(), width,
        [&](int y) {
          return fast::RowPtrs16{twins[0].row(top + y) + left, twins[1].row(top + y) + left,
                                 twins[2].row(top + y) + left};
        },
        0);
    return;
  }
  const Selection& selection = document.selection;
  const auto n = static_cast<std::size_t>(width);
  // The grain keeps a piece near 16384 pixels: a width of 1000 gives 16 rows, and a width of 20000
  // divides to 0 and is raised to 1.
  platform::parallel_bands(area.height(), function_grain(width), 0, [&](int first, int last) {
    // Each band owns its scratch, so parallel bands never share it. It holds one row of the three
    // planes end to end, plane c starting at c * n.
    std::vector<std::uint16_t> scratch(3 * n);
    for (int y = first; y < last; ++y) {
      std::uint16_t* rows[3];
      for (int c = 0; c < 3; ++c) {
        rows[c] = twins[c].row(top + y) + left;
        std::memcpy(scratch.data() + c * n, rows[c], n * sizeof(std::uint16_t));
      }
      // The function overwrites its input, so it works on the scratch while the twins still hold
      // the old values that the blend needs.
      map_rgb_planes_u16(fn, scratch.data(), scratch.data() + n, scratch.data() + 2 * n, n);
      const std::uint8_t* mask = selection_mask_at(selection, area.top + y, area.left);
      for (int c = 0; c < 3; ++c) blend_row_u16(rows[c], scratch.data() + c * n, mask, n);
    }
  });
}

// The 8-bit pass outside a whole scope: the function runs on copies of the
// area, which are then written back (blended where a mask exists).
bool run_on_copies(const DivuzDocument& document, PixelLayer& layer, const fast::ByteRowFn& fn, const IRect& area) {
  const std::int32_t top = area.top - layer.bounds.top;
  const std::int32_t left = area.left - layer.bounds.left;
  Plane8 copies[3];
  for (int c = 0; c < 3; ++c) {
    copies[c] = Plane8::allocate(area.height(), area.width());
    // Allocation can fail only before the layer is written, because the write-back starts after
    // all three copies exist.
    if (!copies[c].has_data()) return false;
    // The source rectangle is relative to the layer and lands at 0, 0, so row y of a copy matches
    // row top + y of the plane.
    copies[c].copy_rect(layer.planes[static_cast<std::size_t>(c)], {top, left, top + area.height(), left + area.width()},
                        0, 0);
  }
  fast::map_rows_bytes(
      fn, area.height(), area.width(),
      [&](int y) { return fast::RowPtrs8{copies[0].row(y), copies[1].row(y), copies[2].row(y)}; }, 0);
  const Selection& selection = document.selection;
  // A rectangular selection without a mask takes each pixel of the area fully, so its rows are
  // copied back instead of blended.
  const bool masked = selection_has_mask(selection);
  const auto n = static_cast<std::size_t>(area.width());
  platform::parallel_bands(area.height(), function_grain(area.width()), 0, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      for (int c = 0; c < 3; ++c) {
        std::uint8_t* row = layer.planes[static_cast<std::size_t>(c)].row(top + y) + left;
        if (masked)
          blend_row_u8(row, copies[c].row(y), selection_mask_at(selection, area.top + y, area.left), n);
        else
          std::memcpy(row, copies[c].row(y), n);
      }
    }
  });
  return true;
}

}  // namespace

// Settles layer, plane count, history and scope first, so that a refusal or an empty scope returns
// before a step is opened. The undo data is registered next, then one pass writes the pixels, and
// the dirty mark and commit follow.
bool apply_rgb_triple(DivuzDocument& document, History& history, std::uint64_t layer_id, const fast::ByteRowFn& fn,
                      const std::string& label, std::string* err, const fast::ColorRowFn* float_fn) {
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  if (layer == nullptr) return false;
  if (layer->planes.size() < 3) {
    set_error(err, label + " needs the three colour planes of an RGB layer");
    return false;
  }
  if (!history_is_free(history, err)) return false;
  const EditScope scope = selection_scope(document, *layer);
  if (scope.empty) return true;

  PixelTx tx(history, document, label);
  // The three planes are touched before any pass writes, because the undo has to save the old
  // values. The coverage lets it skip tiles in which nothing is selected.
  for (std::int32_t c = 0; c < 3; ++c)
    tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, c), scope.rect, blend_coverage(document, scope));
  const IRect& area = scope.rect;
  // run_on_twins indexes twins 0 to 2 without a check, so the count is tested here. If any
  // condition fails, the byte function does the work.
  if (float_fn != nullptr && deep_pass_usable(document, *layer) && layer->deep_planes.size() >= 3) {
    run_on_twins(document, *layer, *float_fn, area, !scope.whole && selection_has_mask(document.selection));
    // The 8-bit planes follow from the twins, so this must come after the twins are written. It
    // takes the rectangle relative to the layer, unlike mark_dirty below.
    layer->proxy_from_deep({area.top - layer->bounds.top, area.left - layer->bounds.left,
                            area.bottom - layer->bounds.top, area.right - layer->bounds.left});
    tx.deep_written = true;
  } else if (scope.whole) {
    // A whole scope has the layer's own bounds as its rectangle, so both offsets come out as 0 and
    // no old values are needed for blending.
    const std::int32_t top = area.top - layer->bounds.top;
    const std::int32_t left = area.left - layer->bounds.left;
    Plane8* planes = layer->planes.data();
    fast::map_rows_bytes(
        fn, area.height(), area.width(),
        [&](int y) {
          return fast::RowPtrs8{planes[0].row(top + y) + left, planes[1].row(top + y) + left,
                                planes[2].row(top + y) + left};
        },
        0);
  } else if (!run_on_copies(document, *layer, fn, area)) {
    set_error(err, "could not allocate the float planes");
    return false;
  }
  tx.mark_dirty(layer_id, area);
  tx.commit();
  return true;
}

// Recolours through the table alone: the layer's pixels keep their indices and the selection is
// not consulted. The layer has to resolve all the same, and its bounds are what gets marked dirty.
bool apply_to_color_table(DivuzDocument& document, History& history, std::uint64_t layer_id,
                          const fast::ByteRowFn& fn, const std::string& label, std::string* err) {
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  if (layer == nullptr || !history_is_free(history, err)) return false;
  PixelTx tx(history, document, label);
  // The copy must precede the call to `fn`, which overwrites the table in place; the undo entry is
  // built from this copy.
  const ColorTable before = document.color_table;
  fn(document.color_table.r, document.color_table.g, document.color_table.b, 256);
  tx.add(std::make_unique<ColorTableSwap>(before));
  tx.mark_dirty(layer_id, layer->bounds);
  tx.commit();
  return true;
}

}  // namespace photodoc::pixel_ops
