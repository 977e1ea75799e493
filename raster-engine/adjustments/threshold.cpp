/*
 * Turns a layer black and white at a level, taking one of three routes by document mode. RGB
 * layers compute a luminance per pixel and write one decision to three planes, in a history step
 * opened here; Indexed documents hand the row function to the colour-table road; the other modes
 * build threshold tables for the shared tables road. In RGB the checks and the scope come first,
 * then the step opens, the planes are touched, the row bands run, the 8-bit planes are rebuilt if
 * the 16-bit ones were edited, and the step commits.
 */
#include "raster-engine/adjustments/threshold.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/function_roads.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::pixel_ops {

namespace {

// Decides the pixels of rows [first, last) of `area` (document coordinates)
// by luminance; T is the sample type, `cut` the first full-intensity
// luminance and `full` the full intensity.
template <class T, class Planes>
void threshold_rows(Planes& planes, const PixelLayer& layer, const IRect& area, const Selection* masked,
                    std::uint32_t cut, T full, int first, int last) {
  // Planes are indexed from the layer's own corner, so the area is shifted by the layer's origin;
  // the mask lookup below keeps document coordinates.
  const std::int32_t top = area.top - layer.bounds.top;
  const std::int32_t left = area.left - layer.bounds.left;
  const auto width = static_cast<std::size_t>(area.width());
  // One buffer per call, so parallel bands never share it.
  std::vector<T> luma(width);
  for (int y = first; y < last; ++y) {
    T* rows[3] = {planes[0].row(top + y) + left, planes[1].row(top + y) + left, planes[2].row(top + y) + left};
    for (std::size_t x = 0; x < width; ++x) luma[x] = static_cast<T>(color::luminance(rows[0][x], rows[1][x], rows[2][x]));
    // The whole row is decided before a plane is written. Writing red first would change the
    // luminance that decides green and blue.
    for (std::size_t x = 0; x < width; ++x) luma[x] = luma[x] >= cut ? full : T{0};
    if (masked == nullptr) {
      for (T* row : rows) std::memcpy(row, luma.data(), width * sizeof(T));
      continue;
    }
    // With a mask the decided row is blended in, so partly selected pixels can end between black
    // and white.
    const std::uint8_t* mask = selection_mask_at(*masked, area.top + y, area.left);
    for (T* row : rows) {
      if constexpr (sizeof(T) == 1)
        blend_row_u8(row, luma.data(), mask, width);
      else
        blend_row_u16(row, luma.data(), mask, width);
    }
  }
}

bool threshold_rgb(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t level,
                   std::string* err) {
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  if (layer == nullptr) return false;
  if (layer->planes.size() < 3) {
    set_error(err, "Threshold needs the three colour planes of an RGB layer");
    return false;
  }
  if (!history_is_free(history, err)) return false;
  const EditScope scope = selection_scope(document, *layer);
  // An empty scope counts as success and leaves before the transaction exists, so no history step
  // is made.
  if (scope.empty) return true;
  // Null means plain copying: either the scope is whole or the selection has no mask, and the
  // rectangle alone limits the edit.
  const Selection* masked = !scope.whole && selection_has_mask(document.selection) ? &document.selection : nullptr;
  const bool deep = deep_pass_usable(document, *layer);
  const std::int32_t cut = std::clamp(level, 1, 255);

  PixelTx tx(history, document, "Threshold");
  for (std::int32_t c = 0; c < 3; ++c)
    tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, c), scope.rect, blend_coverage(document, scope));
  const IRect& area = scope.rect;
  platform::parallel_bands(area.height(), std::max(1, 262144 / std::max(1, area.width())), 0, [&](int first, int last) {
    // The byte level is moved to the 16-bit scale at the lowest value that rounds to it: level 128
    // gives 128 * 257 - 128 = 32768, and 32768 / 257 is about 127.502. Both depths therefore cut
    // at the same tone.
    if (deep)
      threshold_rows<std::uint16_t>(layer->deep_planes, *layer, area, masked, static_cast<std::uint32_t>(cut * 257 - 128),
                                    65535, first, last);
    else
      threshold_rows<std::uint8_t>(layer->planes, *layer, area, masked, static_cast<std::uint32_t>(cut), 255, first,
                                   last);
  });
  if (deep) {
    // Runs after the bands have finished, since it derives the 8-bit planes from the 16-bit
    // samples they wrote. The rectangle is in plane coordinates.
    layer->proxy_from_deep({area.top - layer->bounds.top, area.left - layer->bounds.left,
                            area.bottom - layer->bounds.top, area.right - layer->bounds.left});
    tx.deep_written = true;
  }
  tx.mark_dirty(layer_id, area);
  tx.commit();
  return true;
}

}  // namespace

TableSet threshold_table(std::int32_t level) {
  std::uint8_t table[256];
  threshold_table_u8(level, table);
  return uniform_tables(table);
}

void threshold_row_u8(std::int32_t level, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
  const auto cut = static_cast<std::uint32_t>(std::clamp(level, 1, 255));
  // The stack block holds the decisions for up to 1,024 pixels, so all three channels are read
  // before they are overwritten. The last round takes the remainder: 2,500 pixels run as 1,024,
  // 1,024 and 452.
  std::uint8_t block[1024];
  for (std::size_t at = 0; at < n; at += sizeof block) {
    const std::size_t len = std::min(sizeof block, n - at);
    for (std::size_t k = 0; k < len; ++k)
      block[k] = color::luminance(r[at + k], g[at + k], b[at + k]) >= cut ? 255 : 0;
    std::memcpy(r + at, block, len);
    std::memcpy(g + at, block, len);
    std::memcpy(b + at, block, len);
  }
}

bool threshold(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t level,
               std::string* err) {
  if (document.mode == Mode::RGB) return threshold_rgb(document, history, layer_id, level, err);
  if (document.mode == Mode::Indexed) {
    return apply_to_color_table(
        document, history, layer_id,
        [level](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { threshold_row_u8(level, r, g, b, n); },
        "Threshold", err);
  }
  // Stays empty unless the document is 16 bits deep, which makes the call below pass no deep
  // tables. The vector must outlive that call because DeepTables only borrows its pointer.
  std::vector<std::uint16_t> deep;
  if (document.depth == 16) {
    deep.resize(kTable16Size);
    threshold_table_u16(level, deep.data());
  }
  return apply_tables(document, history, layer_id, threshold_table(level), "Threshold", err,
                      tonal_plane_for_mode(document.mode), false, deep.empty() ? DeepTables() : DeepTables(deep.data()));
}

}  // namespace photodoc::pixel_ops
