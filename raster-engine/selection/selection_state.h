#pragma once

// The selection in canonical form and how selections combine. Canonical: the
// bounds lie inside the clip rectangle (the canvas for a document) and are
// the tightest around every pixel of non-zero coverage; some pixel reaches
// 128, else the selection is empty ({0, 0, 0, 0}, no mask); a mask exists
// exactly when some pixel inside the bounds is below 255, and then has the
// bounds' size. Builders return canonical selections with `hidden` false
// unless they say otherwise.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/selection.h"

namespace photodoc {

enum class CombineMode : std::int32_t {
  Replace = 0,
  Add = 1,
  Subtract = 2,
  Intersect = 3,
};

// The bounds (zero when empty) and the mask plane (null when empty or
// without a mask).
struct SelectionView {
  IRect bounds;
  const Plane8* mask = nullptr;
};
SelectionView selection_view(const Selection& selection);

// True when the rectangle or the selection is empty, or when every pixel of
// the rectangle is fully selected.
bool selection_covers(const Selection& selection, const IRect& rect);
// Both empty, or equal bounds and equal coverage bytes; `hidden` is ignored.
bool selections_equal(const Selection& a, const Selection& b);

// The canonical selection of `region` (plane coordinates) of a coverage
// plane whose pixel (0, 0) lies at document (origin_row, origin_col).
Selection normalize_mask_region(const Plane8& plane, std::int32_t origin_row, std::int32_t origin_col,
                                const IRect& region);
// The selection cut to `clip` and made canonical; keeps `hidden`.
Selection clip_selection(Selection selection, const IRect& clip);
// The canonical selection of a coverage plane placed at the origin, cut to
// `clip`; empty when the plane holds no data.
Selection selection_from_plane(const Plane8& plane, std::int32_t origin_row, std::int32_t origin_col,
                               const IRect& clip);
// `out` becomes a rows x cols plane of the selection's coverage; false, `out`
// empty, when it cannot be allocated.
bool selection_to_plane(const Selection& selection, std::int32_t rows, std::int32_t cols, Plane8& out);
// `region` combined into `current` by `mode`, cut to the canvas; keeps the
// current selection's `hidden`. An empty current selection combines as
// Replace.
Selection combine_selections(const Selection& current, const Selection& region, CombineMode mode,
                             const IRect& canvas);

// The selection's coverage of every pixel of one row segment [left, left +
// count) of document row `row`.
void selection_row_coverage(const Selection& selection, std::int32_t row, std::int32_t left, std::int32_t count,
                            std::uint8_t* out);

namespace selection_ops {

// "Add", "Subtract", "Intersect"; "Replace" for anything else.
const char* combine_mode_name(std::int32_t mode);
bool is_hidden(const DivuzDocument& document);
// Shows or hides the outline; nothing is recorded.
void set_hidden(DivuzDocument& document, bool hidden);

}  // namespace selection_ops

}  // namespace photodoc
