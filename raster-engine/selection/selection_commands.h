#pragma once

// The selection commands of a raster document, each one History step with
// a fixed label: Select All, Deselect, Reselect, the marquees, the lasso,
// Inverse, Feather, Border ("Fringe"), Move Selection and Load Selection.
// Checks that need no History run first, so a command still reports its
// own refusal while another step is open; then "a history step is already
// open". On false the document is unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/selection/selection_state.h"
#include "raster-engine/selection/shape_selections.h"

namespace photodoc::selection_ops {

// The step every command ends in: stores the bounds and mask of
// `selection` (canonical, cut to the canvas) as step `label`; the outline's
// hidden flag stays as it is.
bool set_selection(DivuzDocument& document, History& history, const std::string& label, Selection selection,
                   std::string* error);
// Inside another command's open step: stores the bounds and mask of
// `selection` and records the change, old and new outline marked dirty.
void store_selection_in_tx(PixelTx& tx, DivuzDocument& document, Selection selection);

bool select_all(DivuzDocument& document, History& history, std::string* error);
// Nothing selected: true without a step. Otherwise the selection is
// remembered for Reselect (not part of the History).
bool deselect(DivuzDocument& document, History& history, std::string* error);
bool can_reselect(const DivuzDocument& document);
bool reselect(DivuzDocument& document, History& history, std::string* error);

bool select_rect(DivuzDocument& document, History& history, const IRect& rect, CombineMode mode, bool anti_alias,
                 std::string* error, float feather);
bool select_ellipse(DivuzDocument& document, History& history, const IRect& bounds, CombineMode mode,
                    bool anti_alias, std::string* error, float feather);
bool select_lasso(DivuzDocument& document, History& history, const std::vector<SelectionPoint>& points,
                  CombineMode mode, bool anti_alias, std::string* error, float feather);

bool inverse(DivuzDocument& document, History& history, std::string* error);
bool feather(DivuzDocument& document, History& history, std::string* error, float radius);
bool border(DivuzDocument& document, History& history, std::int32_t width, std::string* error);
// Select > Modify > Expand ("Expand") and Contract ("Contract").
bool expand(DivuzDocument& document, History& history, std::int32_t width, std::string* error);
bool contract(DivuzDocument& document, History& history, std::int32_t width, std::string* error);
// Moves only the outline.
bool move_outline(DivuzDocument& document, History& history, std::int32_t row_offset, std::int32_t col_offset,
                  std::string* error);
// Stores `selection` cut to the canvas under `label` ("Load Selection" when
// null), without combining.
bool replace_selection(DivuzDocument& document, History& history, const Selection& selection, const char* label,
                       std::string* error);

}  // namespace photodoc::selection_ops
