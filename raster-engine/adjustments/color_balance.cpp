/*
 * Shifts the colour balance of a layer through one table per channel built from the shadow,
 * midtone and highlight amounts. The document's mode picks the route: plain tables, a function
 * over whole RGB rows, or a plane-by-plane edit for CMYK. The row route exists because keeping
 * luminosity needs all three channels of a pixel together.
 */
#include "raster-engine/adjustments/color_balance.h"

#include <algorithm>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/function_roads.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::pixel_ops {

namespace {

const char* const kLabel = "Color Balance";

bool all_shifts_zero(const ColorBalanceParams& p) {
  for (int c = 0; c < 3; ++c)
    if (p.shadows[c] != 0 || p.midtones[c] != 0 || p.highlights[c] != 0) return false;
  return true;
}

void balance_rows(const TableSet& t, bool preserve, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t nr = t.r[r[i]], ng = t.g[g[i]], nb = t.b[b[i]];
    if (preserve) {
      const int d =
          static_cast<int>(color::luminance(r[i], g[i], b[i])) - static_cast<int>(color::luminance(nr, ng, nb));
      r[i] = static_cast<std::uint8_t>(std::clamp(nr + d, 0, 255));
      g[i] = static_cast<std::uint8_t>(std::clamp(ng + d, 0, 255));
      b[i] = static_cast<std::uint8_t>(std::clamp(nb + d, 0, 255));
    } else {
      r[i] = nr;
      g[i] = ng;
      b[i] = nb;
    }
  }
}

// C, M and Y through the red, green and blue curves; K untouched.
bool balance_cmyk(DivuzDocument& document, History& history, std::uint64_t layer_id, const TableSet& tables,
                  std::string* err) {
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  if (layer == nullptr) return false;
  // The loops below use planes 0 to 2, so fewer cannot be edited.
  if (layer->planes.size() < 3) {
    set_error(err, "Color Balance needs the C, M and Y planes");
    return false;
  }
  if (!history_is_free(history, err)) return false;
  const EditScope scope = selection_scope(document, *layer);
  // Nothing to change counts as success and leaves no history step.
  if (scope.empty) return true;
  PixelTx tx(history, document, kLabel);
  // All three planes are announced to the transaction before any of them is changed.
  for (std::int32_t c = 0; c < 3; ++c)
    tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, c), scope.rect,
                        blend_coverage(document, scope));
  const std::uint8_t* per_plane[3] = {tables.r, tables.g, tables.b};
  for (std::int32_t c = 0; c < 3; ++c) {
    // Each plane takes its own curve, repeated in all three tables, so the result does not depend
    // on which table is read for it.
    const TableSet set = uniform_tables(per_plane[c]);
    if (scope.whole) {
      if (!apply_unmasked(*layer, set, {c}, false, err)) return false;
    } else {
      apply_masked(document, *layer, set, {c}, false, scope.rect, err);
    }
  }
  tx.mark_dirty(layer_id, scope.rect);
  // Reached only after all three planes are done, which makes them a single step.
  tx.commit();
  return true;
}

}  // namespace

TableSet color_balance_tables(const ColorBalanceParams& params) {
  TableSet t;
  color_balance_tables_u8(params, t.r, t.g, t.b);
  return t;
}

void color_balance_row(const ColorBalanceParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                       std::size_t n) {
  balance_rows(color_balance_tables(params), params.preserve_luminosity, r, g, b, n);
}

bool color_balance(DivuzDocument& document, History& history, std::uint64_t layer_id, const ColorBalanceParams& params,
                   std::string* err) {
  // Comes before the mode check, so zero shifts succeed in every mode without an edit.
  if (all_shifts_zero(params)) return true;
  const TableSet tables = color_balance_tables(params);
  switch (document.mode) {
    case Mode::Indexed:
      return apply_tables(document, history, layer_id, tables, kLabel, err, -1, false);
    case Mode::CMYK:
      return balance_cmyk(document, history, layer_id, tables, err);
    case Mode::RGB:
      // A table sees one channel at a time, so preserving luminosity needs the row route. Depth 16
      // takes it too, to pass along the floating-point function.
      if (params.preserve_luminosity || document.depth == 16) {
        const bool preserve = params.preserve_luminosity;
        // The tables are captured by value, so the function carries its own copy.
        const fast::ByteRowFn rows = [tables, preserve](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                                                        std::size_t n) { balance_rows(tables, preserve, r, g, b, n); };
        const fast::ColorRowFn floats = fast::color_balance_fn(params);
        return apply_rgb_triple(document, history, layer_id, rows, kLabel, err, &floats);
      }
      return apply_tables(document, history, layer_id, tables, kLabel, err, -1, false);
    default:
      set_error(err, "Color Balance is available for RGB, CMYK and Indexed documents");
      return false;
  }
}

}  // namespace photodoc::pixel_ops
