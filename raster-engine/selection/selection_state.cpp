/*
 * Turns 8-bit coverage planes into selections, reads selections back as row coverage, and compares
 * and combines them. Coverage runs from 0 to 255, and a selection without a mask counts as 255
 * throughout its bounds. Bounds are in document coordinates, while mask row 0 and column 0 sit at
 * the bounds' top left corner. Clipping and combining both lead into normalize_mask_region
 * whenever a mask is involved, so tight bounds and the dropping of needless masks are decided in
 * one place.
 */
#include "raster-engine/selection/selection_state.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"

namespace photodoc {

namespace {

// Normalising fans its rows out from this many rows on.
constexpr std::int32_t kParallelRows = 512;

// A mask object that holds no data counts as no mask, which means full coverage of the bounds, not
// none.
bool has_mask(const Selection& selection) { return selection.mask && selection.mask->has_data(); }

// Runs body(row) for every row of [0, rows): on the worker pool from
// kParallelRows rows on (serially when the serial switch is set), else in
// order on this thread.
template <class Body>
void for_rows(std::int32_t rows, const Body& body) {
  // Rows may run at the same time and in a varying order past this test, so a body may write only
  // to storage of its own row or to atomics.
  if (rows < kParallelRows) {
    for (std::int32_t r = 0; r < rows; ++r) body(r);
    return;
  }
  platform::parallel_for(0, rows, [&](int first, int last) {
    for (int r = first; r < last; ++r) body(r);
  });
}

// Both columns are inclusive and stay -1 for a row without coverage; `half` tells whether some
// byte reaches 128.
struct RowExtent {
  std::int32_t first = -1;
  std::int32_t last = -1;
  bool half = false;
};

// Finds the outermost non-zero bytes from both ends. The bytes 0, 40, 200, 0 give first 1, last 2
// and `half` true.
RowExtent scan_row(const std::uint8_t* row, std::int32_t count) {
  RowExtent e;
  std::int32_t i = 0;
  while (i < count && row[i] == 0) ++i;
  // A blank row must leave here: the backward scan below has no lower limit and relies on a
  // non-zero byte at `i` to stop it.
  if (i == count) return e;
  e.first = i;
  std::int32_t j = count - 1;
  while (row[j] == 0) --j;
  e.last = j;
  for (std::int32_t k = i; k <= j; ++k) {
    if (row[k] >= 128) {
      e.half = true;
      break;
    }
  }
  return e;
}

bool all_full(const std::uint8_t* row, std::int32_t count) {
  return std::all_of(row, row + count, [](std::uint8_t v) { return v == 255; });
}

}  // namespace

// The mask pointer is borrowed from `selection`, so the view must not outlive it or a change of
// its mask.
SelectionView selection_view(const Selection& selection) {
  if (selection.bounds.empty()) return {};
  return {selection.bounds, has_mask(selection) ? &*selection.mask : nullptr};
}

// `out` needs room for `count` bytes. With left 5, count 10 and bounds over columns 8 to 12, bytes
// 3 to 6 are filled from mask columns 0 to 3 and the others stay 0.
void selection_row_coverage(const Selection& selection, std::int32_t row, std::int32_t left, std::int32_t count,
                            std::uint8_t* out) {
  // A negative count is raised to 0 first, as the cast to an unsigned size would turn it into a
  // huge length.
  std::memset(out, 0, static_cast<std::size_t>(std::max(count, 0)));
  const IRect& b = selection.bounds;
  if (b.empty() || row < b.top || row >= b.bottom) return;
  const std::int32_t from = std::max(left, b.left);
  const std::int32_t to = std::min(left + count, b.right);
  if (from >= to) return;
  if (has_mask(selection)) {
    std::memcpy(out + (from - left), selection.mask->row(row - b.top) + (from - b.left),
                static_cast<std::size_t>(to - from));
  } else {
    std::memset(out + (from - left), 255, static_cast<std::size_t>(to - from));
  }
}

bool selection_covers(const Selection& selection, const IRect& rect) {
  if (rect.empty() || selection.bounds.empty()) return true;
  // Containment is settled before any mask access; it keeps the row and column offsets below
  // inside the mask.
  if (!selection.bounds.contains(rect)) return false;
  if (!has_mask(selection)) return true;
  const IRect& b = selection.bounds;
  for (std::int32_t r = rect.top; r < rect.bottom; ++r)
    if (!all_full(selection.mask->row(r - b.top) + (rect.left - b.left), rect.width())) return false;
  return true;
}

bool selections_equal(const Selection& a, const Selection& b) {
  const bool a_empty = a.bounds.empty(), b_empty = b.bounds.empty();
  if (a_empty || b_empty) return a_empty && b_empty;
  // A mask that is 255 everywhere differs from no mask here, so both sides must be canonical for a
  // meaningful answer.
  if (a.bounds != b.bounds || has_mask(a) != has_mask(b)) return false;
  if (!has_mask(a)) return true;
  const std::int32_t cols = a.bounds.width();
  for (std::int32_t r = 0; r < a.bounds.height(); ++r)
    if (std::memcmp(a.mask->row(r), b.mask->row(r), static_cast<std::size_t>(cols)) != 0) return false;
  return true;
}

// Works in two passes: the first finds the tight rectangle and whether any pixel reaches 128, the
// second whether that rectangle is full and needs no mask.
Selection normalize_mask_region(const Plane8& plane, std::int32_t origin_row, std::int32_t origin_col,
                                const IRect& region) {
  const IRect area = intersect(region, {0, 0, plane.rows, plane.cols});
  if (!plane.has_data() || area.empty()) return {};
  std::vector<RowExtent> extents(static_cast<std::size_t>(area.height()));
  // Each row writes only its own slot of `extents`, so the scan needs no lock; the slots are
  // merged afterwards on this thread.
  for_rows(area.height(), [&](std::int32_t r) {
    RowExtent e = scan_row(plane.row(area.top + r) + area.left, area.width());
    if (e.first >= 0) {
      // scan_row counts from `area.left`; the shift makes the columns plane coordinates.
      e.first += area.left;
      e.last += area.left;
    }
    extents[static_cast<std::size_t>(r)] = e;
  });
  IRect tight{0, 0, 0, 0};
  bool any = false, half = false;
  for (std::int32_t r = 0; r < area.height(); ++r) {
    const RowExtent& e = extents[static_cast<std::size_t>(r)];
    if (e.first < 0) continue;
    if (!any) {
      tight = {area.top + r, e.first, area.top + r + 1, e.last + 1};
      any = true;
    }
    // Rows come in ascending order, so the latest row with coverage sets the bottom, and blank
    // rows in between stay inside the rectangle.
    tight.bottom = area.top + r + 1;
    tight.left = std::min(tight.left, e.first);
    tight.right = std::max(tight.right, e.last + 1);
    half = half || e.half;
  }
  if (!any || !half) return {};

  // The flag only ever goes from true to false, so relaxed access is enough: a row that sees the
  // old value merely does a needless check.
  std::atomic<bool> full{true};
  for_rows(tight.height(), [&](std::int32_t r) {
    if (!full.load(std::memory_order_relaxed)) return;
    if (!all_full(plane.row(tight.top + r) + tight.left, tight.width())) full.store(false, std::memory_order_relaxed);
  });
  Selection result;
  // Moves plane coordinates to document coordinates: {2, 3, 5, 9} with origin (10, 20) becomes
  // {12, 23, 15, 29}.
  result.bounds = {tight.top + origin_row, tight.left + origin_col, tight.bottom + origin_row,
                   tight.right + origin_col};
  if (full.load()) return result;
  Plane8 mask = Plane8::allocate(tight.height(), tight.width(), 0);
  if (!mask.has_data()) return {};
  mask.copy_rect(plane, tight, 0, 0);
  result.mask = std::move(mask);
  return result;
}

Selection clip_selection(Selection selection, const IRect& clip) {
  const bool hidden = selection.hidden;
  Selection result;
  const IRect area = intersect(selection.bounds, clip);
  // Four outcomes: nothing left, a plain rectangle that stays one, a mask whose size disagrees
  // with the bounds and is given up as empty, and a mask that is normalised again.
  if (selection.bounds.empty() || clip.empty() || area.empty()) {
    result = {};
  } else if (!selection.mask || !selection.mask->has_data()) {
    result.bounds = area;
  } else if (selection.mask->rows != selection.bounds.height() || selection.mask->cols != selection.bounds.width()) {
    result = {};
  } else {
    const IRect& b = selection.bounds;
    // The region is given relative to the mask. Bounds {10, 10, 20, 20} cut to {0, 0, 15, 15} scan
    // {0, 0, 5, 5}, and the origin (10, 10) moves the result back. The scan runs even when nothing
    // is cut off, which combine_selections relies on.
    result = normalize_mask_region(*selection.mask, b.top, b.left,
                                   {area.top - b.top, area.left - b.left, area.bottom - b.top, area.right - b.left});
  }
  result.hidden = hidden;
  return result;
}

Selection selection_from_plane(const Plane8& plane, std::int32_t origin_row, std::int32_t origin_col,
                               const IRect& clip) {
  if (!plane.has_data()) return {};
  // The plane's rectangle in document coordinates; the origin is subtracted again below because
  // normalize_mask_region takes its region in plane coordinates.
  const IRect placed{origin_row, origin_col, origin_row + plane.rows, origin_col + plane.cols};
  const IRect area = intersect(placed, clip);
  if (area.empty()) return {};
  return normalize_mask_region(
      plane, origin_row, origin_col,
      {area.top - origin_row, area.left - origin_col, area.bottom - origin_row, area.right - origin_col});
}

bool selection_to_plane(const Selection& selection, std::int32_t rows, std::int32_t cols, Plane8& out) {
  Plane8 plane = Plane8::allocate(rows, cols, 0);
  if (!plane.has_data()) {
    out.reset();
    return false;
  }
  const IRect area = intersect(selection.bounds, {0, 0, rows, cols});
  for (std::int32_t r = area.top; r < area.bottom; ++r)
    selection_row_coverage(selection, r, area.left, area.width(), plane.row(r) + area.left);
  out = std::move(plane);
  return true;
}

// Writes the coverage of both selections over a common area row by row, merges the bytes by `mode`
// and lets clip_selection make the result canonical.
Selection combine_selections(const Selection& current, const Selection& region, CombineMode mode,
                             const IRect& canvas) {
  const bool hidden = current.hidden;
  auto finish = [hidden](Selection s) {
    s.hidden = hidden;
    return s;
  };
  // This holds for Subtract and Intersect too: with nothing selected they yield the region itself.
  // The clone is needed because clip_selection consumes its argument.
  if (current.bounds.empty() || mode == CombineMode::Replace) return finish(clip_selection(region.clone(), canvas));
  if (region.bounds.empty()) {
    if (mode == CombineMode::Intersect) return finish({});
    return finish(clip_selection(current.clone(), canvas));
  }
  IRect area;
  // Subtract cannot reach beyond the current bounds, so these suffice. Replace has returned above,
  // which leaves Intersect for the default.
  switch (mode) {
    case CombineMode::Add:
      area = unite(current.bounds, region.bounds);
      break;
    case CombineMode::Subtract:
      area = current.bounds;
      break;
    default:
      area = intersect(current.bounds, region.bounds);
      break;
  }
  if (area.empty()) return finish({});
  Plane8 plane = Plane8::allocate(area.height(), area.width(), 0);
  if (!plane.has_data()) return finish({});
  std::vector<std::uint8_t> other(static_cast<std::size_t>(area.width()));
  for (std::int32_t r = 0; r < area.height(); ++r) {
    std::uint8_t* row = plane.row(r);
    selection_row_coverage(current, area.top + r, area.left, area.width(), row);
    selection_row_coverage(region, area.top + r, area.left, area.width(), other.data());
    const std::int32_t w = area.width();
    // With current 200 and other 100, Add gives 200, Subtract min(200, 155) = 155 and Intersect
    // 100.
    switch (mode) {
      case CombineMode::Add:
        for (std::int32_t i = 0; i < w; ++i) row[i] = std::max(row[i], other[static_cast<std::size_t>(i)]);
        break;
      case CombineMode::Subtract:
        for (std::int32_t i = 0; i < w; ++i)
          row[i] = std::min<std::uint8_t>(row[i], static_cast<std::uint8_t>(255 - other[static_cast<std::size_t>(i)]));
        break;
      default:
        for (std::int32_t i = 0; i < w; ++i) row[i] = std::min(row[i], other[static_cast<std::size_t>(i)]);
        break;
    }
  }
  Selection combined;
  // Not canonical yet: the area may be too wide, the mask full or all coverage below 128. The clip
  // below settles each of these.
  combined.bounds = area;
  combined.mask = std::move(plane);
  return finish(clip_selection(std::move(combined), canvas));
}

namespace selection_ops {

// The numbers match the CombineMode enumerators.
const char* combine_mode_name(std::int32_t mode) {
  switch (mode) {
    case 1:
      return "Add";
    case 2:
      return "Subtract";
    case 3:
      return "Intersect";
    default:
      return "Replace";
  }
}

bool is_hidden(const DivuzDocument& document) { return document.selection.hidden; }

void set_hidden(DivuzDocument& document, bool hidden) { document.selection.hidden = hidden; }

}  // namespace selection_ops

}  // namespace photodoc
