/*
 * Reshapes a selection as pixels: coverage over the grown bounds, cut to the canvas, is copied
 * into a plane, a kernel or an inversion changes it, and a new selection is built from the result.
 * The caller's selection is replaced only after the last step that can fail. Moving the outline
 * needs no plane and shifts the bounds alone.
 */
#include "raster-engine/selection/selection_modifiers.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/subject_masks.h"
#include "raster-engine/kernels/mask_kernels.h"
#include "raster-engine/selection/selection_state.h"

namespace photodoc {

namespace {

IRect grown(const IRect& r, std::int32_t margin) {
  return {r.top - margin, r.left - margin, r.bottom + margin, r.right + margin};
}

// The selection's coverage over `area`, as a new plane; empty when the
// allocation fails.
Plane8 coverage_plane(const Selection& selection, const IRect& area) {
  // Plane row 0 is document row area.top, an offset the callers hand back to selection_from_plane.
  // They rule out an empty area first, so missing data means a failed allocation.
  Plane8 plane = Plane8::allocate(area.height(), area.width(), 0);
  if (!plane.has_data()) return plane;
  for (std::int32_t r = 0; r < area.height(); ++r)
    selection_row_coverage(selection, area.top + r, area.left, area.width(), plane.row(r));
  return plane;
}

void invert_plane(Plane8& plane) {
  for (std::int32_t r = 0; r < plane.rows; ++r) {
    std::uint8_t* row = plane.row(r);
    for (std::int32_t c = 0; c < plane.cols; ++c) row[c] = static_cast<std::uint8_t>(255 - row[c]);
  }
}

void replace_keeping_hidden(Selection& selection, Selection replacement) {
  replacement.hidden = selection.hidden;
  selection = std::move(replacement);
}

}  // namespace

std::int32_t feather_tenths(float radius) {
  // Written as a negated test so that NaN gives 0 too. 2.34 becomes 23 tenths, a sigma of 2.3;
  // 0.04 becomes 0; the cap comes before lround, so even infinity gives 2500.
  if (!(radius > 0)) return 0;
  return static_cast<std::int32_t>(std::lround(std::min(static_cast<double>(radius), 250.0) * 10.0));
}

bool feather_selection(Selection& selection, const IRect& canvas, std::string* error, float radius) {
  if (selection.bounds.empty()) {
    set_error(error, "feather: no selection");
    return false;
  }
  const std::int32_t tenths = feather_tenths(radius);
  if (tenths == 0) {
    selection = clip_selection(std::move(selection), canvas);
    return true;
  }
  const double sigma = tenths / 10.0;
  const IRect area = intersect(grown(selection.bounds, fast::feather_margin(sigma)), canvas);
  // The selection lies too far outside the canvas to reach it: success with nothing selected, not
  // an error.
  if (area.empty()) {
    replace_keeping_hidden(selection, {});
    return true;
  }
  Plane8 plane = coverage_plane(selection, area);
  if (!plane.has_data()) {
    set_error(error, "feather: allocation failed");
    return false;
  }
  if (!fast::feather_coverage(plane, sigma, error)) return false;
  replace_keeping_hidden(selection, selection_from_plane(plane, area.top, area.left, canvas));
  return true;
}

bool border_selection(Selection& selection, std::int32_t width, const IRect& canvas, std::string* error) {
  if (selection.bounds.empty()) {
    set_error(error, "border: no selection");
    return false;
  }
  if (width <= 0) {
    set_error(error, "border: width must be ≥ 1");
    return false;
  }
  const IRect area = intersect(grown(selection.bounds, fast::fringe_margin(width)), canvas);
  if (area.empty()) {
    replace_keeping_hidden(selection, {});
    return true;
  }
  Plane8 plane = coverage_plane(selection, area);
  if (!plane.has_data()) {
    set_error(error, "border: allocation failed");
    return false;
  }
  Plane8 band;
  if (!fast::fringe_plane(plane, width, band, error)) return false;
  replace_keeping_hidden(selection, selection_from_plane(band, area.top, area.left, canvas));
  return true;
}

bool modify_selection(Selection& selection, std::int32_t width, bool grow, const IRect& canvas, std::string* error) {
  if (selection.bounds.empty()) {
    set_error(error, "modify: no selection");
    return false;
  }
  if (width < 1 || width > kMaxModifyWidth) {
    set_error(error, "modify: width must be 1…500");
    return false;
  }
  // Contract needs the margin as well, to have unselected pixels around the bounds. Columns 10 to
  // 19 contracted by 2 are read as 8 to 21; the unselected 8, 9, 20 and 21 spread inwards and 12
  // to 17 remain. At the canvas edge the margin is cut, so a side lying there stays put.
  const IRect area = intersect(grown(selection.bounds, width), canvas);
  if (area.empty()) {
    replace_keeping_hidden(selection, {});
    return true;
  }
  Plane8 plane = coverage_plane(selection, area);
  if (!plane.has_data()) {
    set_error(error, "modify: allocation failed");
    return false;
  }
  // Contracting grows what is not selected.
  if (!grow) invert_plane(plane);
  // Euclidean discs add up: a wide reach is taken in steps the kernel allows.
  constexpr std::int32_t kStep = 50;
  // A width of 120 runs as 50, 50 and 20. Pixels reached in one pass are fully set and so seed the
  // next.
  for (std::int32_t left = width; left > 0; left -= kStep) {
    if (!fast::dilate_mask(plane.data, plane.cols, plane.rows, plane.stride, std::min(left, kStep), plane.data,
                           plane.stride, error)) {
      return false;
    }
  }
  if (!grow) invert_plane(plane);
  replace_keeping_hidden(selection, selection_from_plane(plane, area.top, area.left, canvas));
  return true;
}

bool invert_selection(Selection& selection, const IRect& canvas, std::string* error) {
  if (canvas.empty()) {
    set_error(error, "inverse: empty canvas");
    return false;
  }
  // Covers the whole canvas, not just the bounds, as pixels far from the selection become
  // selected. Partial coverage flips too: 64 turns into 191.
  Plane8 plane = coverage_plane(selection, canvas);
  if (!plane.has_data()) {
    set_error(error, "inverse: allocation failed");
    return false;
  }
  invert_plane(plane);
  replace_keeping_hidden(selection, selection_from_plane(plane, canvas.top, canvas.left, canvas));
  return true;
}

Selection translate_selection(const Selection& selection, std::int32_t row_offset, std::int32_t col_offset,
                              const IRect& canvas, std::string* /*error*/) {
  Selection copy = selection.clone();
  if (copy.bounds.empty()) {
    Selection empty;
    empty.hidden = selection.hidden;
    return empty;
  }
  // Offsets far past any canvas still land off it without overflowing.
  auto shift = [](std::int32_t v, std::int32_t d) {
    // Summed in 64 bits, then clamped. Edges 100 and 200 moved by 2147483647 both end at
    // 1073741824, leaving an empty box for the clip to drop.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(v) + d, -(1 << 30), 1 << 30));
  };
  // The mask needs no change: its samples are placed relative to the top left corner of the
  // bounds.
  copy.bounds = {shift(copy.bounds.top, row_offset), shift(copy.bounds.left, col_offset),
                 shift(copy.bounds.bottom, row_offset), shift(copy.bounds.right, col_offset)};
  return clip_selection(std::move(copy), canvas);
}

}  // namespace photodoc
