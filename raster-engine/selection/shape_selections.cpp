/*
 * Rasterises ellipses and polygons into coverage masks and passes rectangles on without one. For
 * each pixel row the shape is cut at one or four sample heights, each cut yields horizontal spans,
 * and a RowAccumulator sums these into a row of mask bytes. The mask spans only the part of the
 * shape's bounding rectangle on the canvas. clip_selection then makes it canonical, and feathering
 * comes last.
 */
#include "raster-engine/selection/shape_selections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/selection/selection_modifiers.h"
#include "raster-engine/selection/selection_state.h"

namespace photodoc {

namespace {

// One pixel row of coverage, one float a column of the clipped rectangle.
class RowAccumulator {
 public:
  // One accumulator serves all rows of a shape, since write() leaves the cells at zero again.
  RowAccumulator(std::int32_t left, std::int32_t width, bool anti_alias)
      : left_(left), width_(width), anti_alias_(anti_alias), cells_(static_cast<std::size_t>(width), 0.0f) {}

  // The sample positions of pixel row `row`.
  int sample_count() const { return anti_alias_ ? 4 : 1; }
  // Samples sit in the middle of equal strips: row 10 gives 10.125, 10.375, 10.625 and 10.875 with
  // anti-aliasing, else 10.5.
  float sample_y(std::int32_t row, int i) const {
    return anti_alias_ ? static_cast<float>(row) + (static_cast<float>(i) + 0.5f) * 0.25f
                       : static_cast<float>(row) + 0.5f;
  }

  // Adds the span from x0 to x1, in document columns, at one sample height; parts outside the
  // row's columns are cut off.
  void add_span(float x0, float x1) {
    const float l = static_cast<float>(left_);
    const float r = static_cast<float>(left_ + width_);
    if (!anti_alias_) {
      // A pixel counts when its centre lies in [x0, x1). The span 2.3 to 4.5 takes pixels 2 and 3,
      // as the centre 4.5 is excluded. Clamping comes before the cast, so far-off values still fit
      // the integer.
      const auto from = static_cast<std::int64_t>(std::clamp(std::ceil(x0 - 0.5f), l, r));
      const auto to = static_cast<std::int64_t>(std::clamp(std::ceil(x1 - 0.5f), l, r));
      for (std::int64_t c = from; c < to; ++c) cells_[static_cast<std::size_t>(c - left_)] = 1.0f;
      return;
    }
    x0 = std::max(x0, l);
    x1 = std::min(x1, r);
    if (x1 <= x0) return;
    const float a = x0 - l, b = x1 - l;
    const auto i0 = static_cast<std::int32_t>(std::floor(a));
    const auto i1 = static_cast<std::int32_t>(std::floor(b));
    if (i0 == i1) {
      // One of four samples weighs a quarter, so a span inside a single pixel adds a quarter of
      // its width.
      cells_[static_cast<std::size_t>(i0)] += (b - a) * 0.25f;
      return;
    }
    // Partial first cell, whole cells, partial last cell. With a = 1.5 and b = 3.25, cell 1 gains
    // 0.125, cell 2 gains 0.25 and cell 3 gains 0.0625.
    cells_[static_cast<std::size_t>(i0)] += (static_cast<float>(i0 + 1) - a) * 0.25f;
    float* run = cells_.data() + i0 + 1;
    for (std::int32_t n = i1 - i0 - 1; n > 0; --n) *run++ += 0.25f;
    // A span that reaches the right edge has i1 equal to the width, one past the last cell, and
    // nothing left to add.
    if (i1 < width_) cells_[static_cast<std::size_t>(i1)] += (b - static_cast<float>(i1)) * 0.25f;
  }

  // Writes the row's bytes and clears it for the next.
  void write(std::uint8_t* out) {
    for (std::int32_t i = 0; i < width_; ++i) {
      // Overlapping spans can sum to more than 1, which would overflow the byte. Adding 0.5 rounds
      // to the nearest value: 0.4375 becomes 112.
      const float v = std::clamp(cells_[static_cast<std::size_t>(i)], 0.0f, 1.0f);
      out[i] = static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    }
    std::fill(cells_.begin(), cells_.end(), 0.0f);
  }

 private:
  // Document column of cells_[0].
  std::int32_t left_;
  std::int32_t width_;
  bool anti_alias_;
  std::vector<float> cells_;
};

// Returns the selection unchanged when it is empty or the radius is below a tenth; a failed
// feather drops it and passes the message on.
Selection feathered(Selection selection, const IRect& canvas, std::string* error, float feather) {
  if (selection.bounds.empty() || feather_tenths(feather) < 1) return selection;
  std::string message;
  if (!feather_selection(selection, canvas, &message, feather)) {
    set_error(error, message);
    return {};
  }
  return selection;
}

Plane8 allocate_mask(const IRect& area, std::string* error) {
  Plane8 plane = Plane8::allocate(area.height(), area.width(), 0);
  if (!plane.has_data()) set_error(error, "selection mask allocation failed");
  return plane;
}

// Stored from the smaller y to the larger, whichever way the outline ran; `direction` keeps that
// way, +1 for growing y and -1 for falling y.
struct Edge {
  float x_upper, y_upper, x_lower, y_lower;
  int direction;
};

// Where an edge meets the current sample height, with that edge's direction for the winding count.
struct Crossing {
  float x;
  int direction;
};

}  // namespace

// Whole-pixel edges mean full coverage throughout, so the cut bounds alone are canonical.
Selection rect_selection(const IRect& rect, const IRect& canvas, std::string* error, float feather) {
  Selection selection;
  selection.bounds = intersect(rect, canvas);
  return feathered(std::move(selection), canvas, error, feather);
}

Selection ellipse_selection(const IRect& bounds, const IRect& canvas, bool anti_alias, std::string* error,
                            float feather) {
  const IRect area = intersect(bounds, canvas);
  if (area.empty()) return {};
  Plane8 plane = allocate_mask(area, error);
  if (!plane.has_data()) return {};
  // Centre and radii come from the uncut bounds, so an ellipse partly off the canvas keeps its
  // shape.
  const float cx = (static_cast<float>(bounds.left) + static_cast<float>(bounds.right)) / 2;
  const float cy = (static_cast<float>(bounds.top) + static_cast<float>(bounds.bottom)) / 2;
  const float rx = (static_cast<float>(bounds.right) - static_cast<float>(bounds.left)) / 2;
  const float ry = (static_cast<float>(bounds.bottom) - static_cast<float>(bounds.top)) / 2;
  RowAccumulator row(area.left, area.width(), anti_alias);
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    for (int i = 0; i < row.sample_count(); ++i) {
      // `t` is the sample's height relative to the centre in units of the radius, and the chord's
      // half width is rx * sqrt(1 - t * t). In an ellipse 8 wide and 4 high at the origin, y = 0.5
      // gives t = -0.75 and a span of about 1.35 to 6.65, so pixels 1 to 6 without anti-aliasing.
      const float t = (row.sample_y(y, i) - cy) / ry;
      const float q = 1 - t * t;
      // Heights beyond the ellipse add no span, and the root never sees a negative number.
      if (q > 0) {
        const float half = rx * std::sqrt(q);
        row.add_span(cx - half, cx + half);
      }
    }
    row.write(plane.row(y - area.top));
  }
  Selection selection;
  selection.bounds = area;
  selection.mask = std::move(plane);
  return feathered(clip_selection(std::move(selection), canvas), canvas, error, feather);
}

Selection polygon_selection(const std::vector<SelectionPoint>& points, const IRect& canvas, bool anti_alias,
                            std::string* error, float feather) {
  if (points.size() < 3) return {};
  for (const auto& [x, y] : points)
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
  std::vector<Edge> edges;
  float min_x = points[0].first, max_x = min_x, min_y = points[0].second, max_y = min_y;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& [x0, y0] = points[i];
    // The index wraps, so the last point joins the first and the outline is closed without a
    // repeated point.
    const auto& [x1, y1] = points[(i + 1) % points.size()];
    min_x = std::min(min_x, x0);
    max_x = std::max(max_x, x0);
    min_y = std::min(min_y, y0);
    max_y = std::max(max_y, y0);
    // A horizontal edge crosses no sample height, and its zero height would be a divisor below.
    if (y0 == y1) continue;
    if (y0 < y1) {
      edges.push_back({x0, y0, x1, y1, +1});
    } else {
      edges.push_back({x1, y1, x0, y0, -1});
    }
  }
  // Points may lie anywhere; only their reach over the canvas (a pixel of
  // slack) becomes integer.
  auto to_int = [](float v, std::int32_t low, std::int32_t high, bool up) {
    const float clamped = std::clamp(v, static_cast<float>(low) - 1, static_cast<float>(high) + 1);
    return static_cast<std::int32_t>(up ? std::ceil(clamped) : std::floor(clamped));
  };
  // Minima round down and maxima up, so that partly touched pixels stay inside: y from 3.7 to 8.2
  // gives rows 3 to 9, the end exclusive.
  const IRect reach{to_int(min_y, canvas.top, canvas.bottom, false), to_int(min_x, canvas.left, canvas.right, false),
                    to_int(max_y, canvas.top, canvas.bottom, true), to_int(max_x, canvas.left, canvas.right, true)};
  const IRect area = intersect(reach, canvas);
  if (edges.empty() || area.empty()) return {};
  Plane8 plane = allocate_mask(area, error);
  if (!plane.has_data()) return {};

  RowAccumulator row(area.left, area.width(), anti_alias);
  std::vector<Crossing> crossings;
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    for (int i = 0; i < row.sample_count(); ++i) {
      const float sy = row.sample_y(y, i);
      crossings.clear();
      for (const Edge& e : edges) {
        // The upper end belongs to the edge and the lower does not. Where an outline passes
        // through a vertex at exactly the sample height, only one of the two edges counts, so the
        // winding returns to zero.
        if (e.y_upper <= sy && sy < e.y_lower)
          crossings.push_back(
              {e.x_upper + (sy - e.y_upper) / (e.y_lower - e.y_upper) * (e.x_lower - e.x_upper), e.direction});
      }
      if (crossings.size() < 2) continue;
      std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
      // Sorted from left to right, a span opens when the winding leaves 0 and closes when it
      // returns. Directions +1, +1, -1, -1 at x = 2, 4, 6, 8 make a single span from 2 to 8.
      int winding = 0;
      float start = 0;
      for (const Crossing& c : crossings) {
        const int before = winding;
        winding += c.direction;
        if (before == 0 && winding != 0) start = c.x;
        if (before != 0 && winding == 0) row.add_span(start, c.x);
      }
    }
    row.write(plane.row(y - area.top));
  }
  Selection selection;
  selection.bounds = area;
  selection.mask = std::move(plane);
  // The bounding rectangle can be wider than the pixels covered; the clip tightens it before the
  // feather.
  return feathered(clip_selection(std::move(selection), canvas), canvas, error, feather);
}

}  // namespace photodoc
