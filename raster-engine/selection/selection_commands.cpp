/*
 * Runs the selection commands on a document: each one that changes the outline builds a new
 * selection beside the current one and hands it to set_selection, which stores it as one history
 * step. Refusals and work that can fail come before that step opens, so a failed command leaves
 * the document as it was. deselect opens its own step, because it also replaces the remembered
 * outline that reselect reads. Bounds without a mask stand for a fully selected rectangle.
 */
#include "raster-engine/selection/selection_commands.h"

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/selection_change.h"
#include "raster-engine/selection/selection_modifiers.h"

namespace photodoc::selection_ops {

namespace {

// Edges run top, left, bottom, right, so height comes before width: a document 3000 wide and 2000
// high gives {0, 0, 2000, 3000}.
IRect canvas_of(const DivuzDocument& document) { return {0, 0, document.height, document.width}; }

// Combines a rasterised shape into the selection; a rasteriser's sentence
// ends the command.
bool store_shape(DivuzDocument& document, History& history, const char* label, const Selection& shape,
                 const std::string& shape_error, CombineMode mode, std::string* error) {
  // Tested before combining, so that the shape left by a failed rasteriser never reaches the
  // document's selection.
  if (!shape_error.empty()) {
    set_error(error, shape_error);
    return false;
  }
  return set_selection(document, history, label,
                       combine_selections(document.selection, shape, mode, canvas_of(document)), error);
}

}  // namespace

bool set_selection(DivuzDocument& document, History& history, const std::string& label, Selection selection,
                   std::string* error) {
  // Has to precede the PixelTx, which would otherwise start a second step inside the open one.
  if (history.open) return refuse(error, "a history step is already open");
  PixelTx tx(history, document, label);
  store_selection_in_tx(tx, document, std::move(selection));
  tx.commit();
  return true;
}

void store_selection_in_tx(PixelTx& tx, DivuzDocument& document, Selection selection) {
  // Captured before the assignments below, since undo needs the outline they overwrite.
  auto change = SelectionChange::capture(document);
  // The record reports the old outline; the new one must redraw too.
  tx.mark_dirty(0, selection.bounds);
  // Bounds and mask are assigned one by one because assigning the whole Selection would also
  // overwrite the hidden flag.
  document.selection.bounds = selection.bounds;
  document.selection.mask = std::move(selection.mask);
  tx.add(std::move(change));
}

bool select_all(DivuzDocument& document, History& history, std::string* error) {
  if (document.height <= 0 || document.width <= 0) return refuse(error, "empty document");
  Selection all;
  all.bounds = canvas_of(document);
  return set_selection(document, history, "Select All", std::move(all), error);
}

bool deselect(DivuzDocument& document, History& history, std::string* error) {
  // Comes before the history check, so deselecting nothing succeeds even while another step is
  // open.
  if (document.selection.bounds.empty()) return true;
  if (history.open) return refuse(error, "a history step is already open");
  PixelTx tx(history, document, "Deselect");
  auto change = SelectionChange::capture(document);
  // The step also holds what Reselect gave back before, so that undo
  // brings that back.
  change->remembered = std::move(document.last_selection);
  // Runs after the old last_selection has moved into the record and before the selection is
  // cleared; in another order either the earlier remembered outline or the current one would be
  // lost.
  document.last_selection = document.selection.clone();
  document.selection.bounds = {};
  document.selection.mask.reset();
  tx.add(std::move(change));
  tx.commit();
  return true;
}

bool can_reselect(const DivuzDocument& document) { return !document.last_selection.bounds.empty(); }

bool reselect(DivuzDocument& document, History& history, std::string* error) {
  if (!can_reselect(document)) return refuse(error, "nothing has been deselected yet");
  // The canvas can differ from the one the outline was remembered on. Clipping a clone leaves
  // last_selection whole, so it can be reselected again.
  Selection clipped = clip_selection(document.last_selection.clone(), canvas_of(document));
  if (clipped.bounds.empty()) return refuse(error, "the deselected area lies outside the canvas");
  return set_selection(document, history, "Reselect", std::move(clipped), error);
}

// anti_alias is accepted but not passed on; the rectangle's edges are whole pixel coordinates.
bool select_rect(DivuzDocument& document, History& history, const IRect& rect, CombineMode mode, bool /*anti_alias*/,
                 std::string* error, float feather) {
  std::string shape_error;
  const Selection shape = rect_selection(rect, canvas_of(document), &shape_error, feather);
  return store_shape(document, history, "Rectangular Marquee", shape, shape_error, mode, error);
}

bool select_ellipse(DivuzDocument& document, History& history, const IRect& bounds, CombineMode mode,
                    bool anti_alias, std::string* error, float feather) {
  std::string shape_error;
  const Selection shape = ellipse_selection(bounds, canvas_of(document), anti_alias, &shape_error, feather);
  return store_shape(document, history, "Elliptical Marquee", shape, shape_error, mode, error);
}

bool select_lasso(DivuzDocument& document, History& history, const std::vector<SelectionPoint>& points,
                  CombineMode mode, bool anti_alias, std::string* error, float feather) {
  std::string shape_error;
  const Selection shape = polygon_selection(points, canvas_of(document), anti_alias, &shape_error, feather);
  return store_shape(document, history, "Lasso", shape, shape_error, mode, error);
}

bool inverse(DivuzDocument& document, History& history, std::string* error) {
  // An empty selection is not refused here, unlike in feather or border: its inverse is the whole
  // canvas.
  Selection copy = document.selection.clone();
  if (!invert_selection(copy, canvas_of(document), error)) return false;
  return set_selection(document, history, "Inverse", std::move(copy), error);
}

bool feather(DivuzDocument& document, History& history, std::string* error, float radius) {
  if (document.selection.bounds.empty()) return refuse(error, "feather: no selection");
  // The modifier rewrites its argument, so it gets a clone and the document changes only in
  // set_selection. A radius that rounds to zero tenths still succeeds and records a Feather step.
  Selection copy = document.selection.clone();
  if (!feather_selection(copy, canvas_of(document), error, radius)) return false;
  return set_selection(document, history, "Feather", std::move(copy), error);
}

bool border(DivuzDocument& document, History& history, std::int32_t width, std::string* error) {
  if (document.selection.bounds.empty()) return refuse(error, "border: no selection");
  Selection copy = document.selection.clone();
  if (!border_selection(copy, width, canvas_of(document), error)) return false;
  return set_selection(document, history, "Fringe", std::move(copy), error);
}

bool expand(DivuzDocument& document, History& history, std::int32_t width, std::string* error) {
  if (document.selection.bounds.empty()) return refuse(error, "expand: no selection");
  Selection copy = document.selection.clone();
  if (!modify_selection(copy, width, true, canvas_of(document), error)) return false;
  return set_selection(document, history, "Expand", std::move(copy), error);
}

bool contract(DivuzDocument& document, History& history, std::int32_t width, std::string* error) {
  if (document.selection.bounds.empty()) return refuse(error, "contract: no selection");
  Selection copy = document.selection.clone();
  // A selection contracted away entirely is stored as an empty one, not refused, and
  // last_selection keeps its earlier value, so Reselect does not bring it back.
  if (!modify_selection(copy, width, false, canvas_of(document), error)) return false;
  return set_selection(document, history, "Contract", std::move(copy), error);
}

bool move_outline(DivuzDocument& document, History& history, std::int32_t row_offset, std::int32_t col_offset,
                  std::string* error) {
  if (document.selection.bounds.empty()) return refuse(error, "move selection: no selection");
  if (row_offset == 0 && col_offset == 0) return refuse(error, "move selection: zero offset");
  // Whatever is pushed over the canvas edge is cut for good. On a canvas 100 wide, columns 90 to
  // 99 moved right by 5 become 95 to 99, and moving back by 5 gives 90 to 94.
  Selection moved = translate_selection(document.selection, row_offset, col_offset, canvas_of(document), error);
  if (moved.bounds.empty()) return refuse(error, "move selection: the selection would leave the canvas");
  return set_selection(document, history, "Move Selection", std::move(moved), error);
}

bool replace_selection(DivuzDocument& document, History& history, const Selection& selection, const char* label,
                       std::string* error) {
  // If clipping leaves nothing, the step stores an empty selection, where reselect would refuse.
  return set_selection(document, history, label != nullptr ? label : "Load Selection",
                       clip_selection(selection.clone(), canvas_of(document)), error);
}

}  // namespace photodoc::selection_ops
