/*
 * Copies a selected rectangle of a layer into a tile and repeats tiles across a new layer. A
 * stored tile passes through an adaptation step that either points at it directly or converts it
 * into storage owned by the caller, and the fill then reads whichever one it was given. Building a
 * fill does its checks, allocation and pixel work on objects outside the document, and opens the
 * history step only when the layer is ready to insert. Failures before that point therefore leave
 * the document and its history as they were.
 */
#include "raster-engine/edits/pattern.h"

#include <memory>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/paste.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/selection_change.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc {

namespace {

// Serves both as the name of the history step and as the prefix of this operation's own error
// messages.
const char* const kNewFillLayer = "New Fill Layer";

// How many colour planes a new layer needs, and so how many the tile must supply. Multichannel has
// no fixed number, so it follows the background layer and falls back to 1 when there is none or it
// has no planes.
std::int32_t pattern_channel_count(DivuzDocument& document) {
  switch (document.mode) {
    case Mode::RGB:
    case Mode::Lab:
      return 3;
    case Mode::CMYK:
      return 4;
    case Mode::Multichannel: {
      const PixelLayer* background = document.background_layer();
      return background != nullptr && !background->planes.empty() ? static_cast<std::int32_t>(background->planes.size())
                                                                   : 1;
    }
    default:
      return 1;
  }
}

// A plane larger than the tile is accepted, because readers stay within the first rows x cols
// samples; a smaller one would be read past its end.
bool tile_usable(const Plane8& plane, const Pattern& pattern) {
  return plane.has_data() && plane.rows >= pattern.rows && plane.cols >= pattern.cols;
}

}  // namespace

bool pattern_is_defined(const Pattern& pattern) {
  return !pattern.planes.empty() && pattern.rows >= 1 && pattern.cols >= 1;
}

bool define_pattern(DivuzDocument& document, std::uint64_t layer_id, Pattern& out, std::string* error) {
  PixelLayer* layer = pixel_layer_for_read(document, layer_id, error);
  if (layer == nullptr) return false;
  const Selection& selection = document.selection;
  if (selection.bounds.empty()) return refuse(error, "Define Pattern: no selection");
  // Mask data means the selection is more than its bounding rectangle, and a tile has no place for
  // partial coverage in its colour planes.
  if (selection.mask && selection.mask->has_data())
    return refuse(error, "Define Pattern needs a rectangular, un-feathered selection");
  const IRect rect = intersect(selection.bounds, layer->bounds);
  if (rect.empty()) return refuse(error, "Define Pattern: the selection does not touch '" + layer->name + "'");
  Pattern tile;
  tile.mode = document.mode;
  tile.rows = rect.height();
  tile.cols = rect.width();
  tile.color_table = document.color_table;
  // Planes are indexed from the layer's corner, not the canvas. With a selection of rows 10-30 and
  // columns 40-70 inside a layer starting at row 5, column 30, the tile is 20 x 30 and is read
  // from rows 5-25, columns 10-40.
  const IRect local{rect.top - layer->bounds.top, rect.left - layer->bounds.left, rect.bottom - layer->bounds.top,
                    rect.right - layer->bounds.left};
  for (const Plane8& plane : layer->planes) {
    Plane8 copy = Plane8::allocate(tile.rows, tile.cols, 0);
    if (!copy.has_data()) return refuse(error, "Define Pattern: plane allocation failed");
    copy.copy_rect(plane, local, 0, 0);
    tile.planes.push_back(std::move(copy));
  }
  out = std::move(tile);
  return true;
}

bool pattern_for_document(const DivuzDocument& document, const Pattern& pattern, std::int32_t channel_count,
                          Pattern& scratch, const Pattern*& out, std::string* error) {
  out = nullptr;
  if (!pattern_is_defined(pattern)) return refuse(error, "no pattern defined");
  // A tile of the right mode with too few planes also goes on to conversion. Plane sizes are not
  // checked on this shortcut, so the caller has to check them.
  if (pattern.mode == document.mode && static_cast<std::int32_t>(pattern.planes.size()) >= channel_count) {
    out = &pattern;
    return true;
  }
  Clipboard copy;
  copy.mode = pattern.mode;
  copy.rect = {0, 0, pattern.rows, pattern.cols};
  copy.color_table = pattern.color_table;
  for (const Plane8& plane : pattern.planes) {
    // Planes may be larger than the tile, so each is cut to the size given in the clipboard
    // rectangle.
    Plane8 cropped = plane.crop({0, 0, pattern.rows, pattern.cols});
    if (!cropped.has_data()) return refuse(error, "paste: plane clone failed");
    copy.planes.push_back(std::move(cropped));
  }
  std::vector<Plane8> converted;
  if (!convert_clipboard_planes(copy, document.mode, converted, error)) return false;
  // Assembled apart from `scratch`, which is overwritten only once nothing more can fail; until
  // then `out` stays null.
  Pattern adapted;
  adapted.mode = document.mode;
  adapted.rows = pattern.rows;
  adapted.cols = pattern.cols;
  adapted.planes = std::move(converted);
  adapted.color_table = document.color_table;
  // Opacity needs no colour conversion, so it is cloned as it is. Alpha that is missing data or
  // too small is dropped without an error.
  if (pattern.alpha && tile_usable(*pattern.alpha, pattern)) {
    adapted.alpha = pattern.alpha->clone();
    if (!adapted.alpha->has_data()) return refuse(error, "paste: plane clone failed");
  }
  scratch = std::move(adapted);
  out = &scratch;
  return true;
}

bool fill_path_forward(const DivuzDocument& document, const Pattern& pattern, std::int32_t channel_count,
                       Pattern& scratch, const Pattern*& out, std::string* error) {
  return pattern_for_document(document, pattern, channel_count, scratch, out, error);
}

std::uint64_t new_pattern_fill_layer(DivuzDocument& document, History& history, const Pattern& pattern,
                                     const std::string& name, std::uint64_t target_layer_id, std::string* error,
                                     LayerBlend blend, std::uint8_t opacity) {
  const std::string prefix = kNewFillLayer;
  if (!layer_ops::require_layered_mode(document, error)) return 0;
  if (!pattern_is_defined(pattern)) {
    set_error(error, prefix + ": no pattern defined");
    return 0;
  }
  if (!layer_ops::require_no_open_step(history, error)) return 0;
  const std::int32_t count = pattern_channel_count(document);
  Pattern scratch;
  const Pattern* tile = nullptr;
  if (!pattern_for_document(document, pattern, count, scratch, tile, error)) return 0;
  if (static_cast<std::int32_t>(tile->planes.size()) < count) {
    set_error(error, prefix + ": the pattern has too few planes for this document");
    return 0;
  }
  for (std::int32_t k = 0; k < count; ++k) {
    // Needed even after a successful adaptation, since a tile used directly has not had its plane
    // sizes checked. Planes beyond `count` are ignored.
    if (!tile_usable(tile->planes[static_cast<std::size_t>(k)], *tile)) {
      set_error(error, prefix + ": the pattern has too few planes for this document");
      return 0;
    }
  }
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name.empty() ? layer_ops::unique_layer_name(document, "Pattern Fill") : name;
  layer->blend = blend;
  layer->opacity = opacity;
  const IRect canvas{0, 0, document.height, document.width};
  if (!layer->allocate_planes(canvas, count, true, 0, 255)) {
    set_error(error, prefix + ": could not allocate the layer planes");
    return 0;
  }
  // When null, the layer keeps the alpha it was allocated with.
  const Plane8* tile_alpha = tile->alpha && tile_usable(*tile->alpha, *tile) ? &*tile->alpha : nullptr;
  for (std::int32_t y = 0; y < document.height; ++y) {
    const std::int32_t ty = y % tile->rows;
    for (std::int32_t k = 0; k < count; ++k) {
      const std::uint8_t* src = tile->planes[static_cast<std::size_t>(k)].row(ty);
      std::uint8_t* dst = layer->planes[static_cast<std::size_t>(k)].row(y);
      // The remainder wraps the column: with a tile 4 wide, canvas column 9 reads tile column 1.
      for (std::int32_t x = 0; x < document.width; ++x) dst[x] = src[x % tile->cols];
    }
    if (tile_alpha != nullptr) {
      const std::uint8_t* src = tile_alpha->row(ty);
      std::uint8_t* dst = layer->alpha->row(y);
      for (std::int32_t x = 0; x < document.width; ++x) dst[x] = src[x % tile->cols];
    }
  }
  // Comes after the tiling because the loops above write only the 8-bit planes.
  if (document.depth == 16 && !layer->promote_to_deep()) {
    set_error(error, prefix + ": could not allocate the 16-bit planes of the new layer");
    return 0;
  }
  const Selection& selection = document.selection;
  const bool masked = !selection.bounds.empty();
  if (masked) {
    LayerMask mask;
    mask.plane = Plane8::allocate(document.height, document.width, 0);
    if (!mask.plane.has_data()) {
      set_error(error, prefix + ": could not allocate the mask plane");
      return 0;
    }
    mask.bounds = canvas;
    mask.default_value = 0;
    // The selection may reach past the canvas, and the mask plane has no samples there. Pixels
    // outside the clipped area keep the 0 they were allocated with.
    const IRect inside = intersect(selection.bounds, canvas);
    for (std::int32_t y = inside.top; y < inside.bottom; ++y) {
      std::uint8_t* dst = mask.plane.row(y);
      for (std::int32_t x = inside.left; x < inside.right; ++x) dst[x] = selection_value_at(selection, y, x);
    }
    layer->mask = std::move(mask);
  }
  std::uint64_t parent = 0;
  std::int32_t index = -1;
  layer_ops::insertion_point(document, target_layer_id, parent, index);
  PixelTx tx(history, document, kNewFillLayer, error);
  if (!tx.is_open()) return 0;
  const std::uint64_t id = layer_ops::insert_in_tx(tx, std::move(layer), parent, index);
  if (id == 0) {
    tx.rollback();
    set_error(error, prefix + ": the layer could not be inserted");
    return 0;
  }
  // Activation joins the same step, and is skipped if the new layer is already active.
  if (id != document.active_layer) layer_ops::activate_in_tx(tx, document, id);
  if (masked) {
    // Captured before the selection is cleared, so the step holds the old selection that now lives
    // on as the layer's mask.
    auto change = SelectionChange::capture(document);
    document.selection.bounds = {};
    document.selection.mask.reset();
    tx.mark_dirty(0, canvas);
    tx.add(std::move(change));
  }
  tx.commit();
  return id;
}

}  // namespace photodoc
