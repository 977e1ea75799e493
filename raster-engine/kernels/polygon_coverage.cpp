/*
 * Fills polygons by summing signed edge heights along each pixel row. The edge table is built once
 * and only read by the row bands, and each band owns one accumulator. A row is zeroed first, then
 * each polygon that reaches it adds its edges, and finish turns the running sum into coverage,
 * keeps the larger byte and clears the cells for the next polygon. Hardening to 0 and 255 is a
 * separate pass, in place.
 */
#include "raster-engine/kernels/polygon_coverage.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

struct Edge {
  double x0, y0, x1, y1, ymin, ymax;
};

struct EdgeList {
  std::vector<Edge> edges;
  double ymin = 0;
  double ymax = 0;
};

std::vector<EdgeList> edge_table(const std::vector<std::vector<PointD>>& polygons) {
  std::vector<EdgeList> out;
  for (const std::vector<PointD>& polygon : polygons) {
    if (polygon.size() < 3) continue;
    EdgeList list;
    list.ymin = list.ymax = polygon[0].y;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const PointD& a = polygon[i];
      const PointD& b = polygon[(i + 1) % polygon.size()];
      list.ymin = std::min(list.ymin, a.y);
      list.ymax = std::max(list.ymax, a.y);
      // A horizontal edge spans no height, so it adds nothing, and its slope would divide by zero.
      if (a.y == b.y) continue;
      list.edges.push_back({a.x, a.y, b.x, b.y, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    if (!list.edges.empty()) out.push_back(std::move(list));
  }
  return out;
}

// One row's cells: signed heights spread over the cells the edges cross,
// summed left to right into coverage.
class RowAccumulator {
 public:
  // The spare cells are needed because a piece in the last column also touches the cell after it.
  RowAccumulator(const IRect& rect) : left_(rect.left), right_(rect.right), cells_(static_cast<std::size_t>(rect.width()) + 2, 0.0) {}

  void add_edge(const Edge& e, double top) {
    const double bottom = top + 1;
    const double ya = std::max(e.ymin, top);
    const double yb = std::min(e.ymax, bottom);
    if (yb <= ya) return;
    const double slope = (e.x1 - e.x0) / (e.y1 - e.y0);
    const bool down = e.y1 > e.y0;
    // The sign carries the winding: downward edges add height and upward ones take it away, so a
    // closed polygon's sum returns to zero at its far side.
    const double height = down ? yb - ya : ya - yb;
    // In the edge's own direction.
    const double ys = down ? ya : yb;
    const double ye = down ? yb : ya;
    const double xs = e.x0 + slope * (ys - e.y0);
    const double xe = e.x0 + slope * (ye - e.y0);
    const double lo = std::min(xs, xe);
    const double hi = std::max(xs, xe);
    const double span = hi - lo;
    if (span <= 0) {
      add_piece(xs, height);
      return;
    }
    double from = lo;
    double cut = std::floor(lo) + 1;
    // What lies left of the rect stays one piece, since add_piece puts it whole into cell 0.
    cut = std::max(cut, static_cast<double>(left_));
    while (from < hi) {
      double to = hi;
      if (cut < hi && cut <= right_) {
        to = cut;
        cut += 1;
      }
      if (to <= from) {
        cut += 1;
        continue;
      }
      // An edge from (2, 0) to (4, 1) in row 0 gives pieces centred at 2.5 and 3.5, each of height
      // 0.5; cells 2, 3 and 4 get 0.25, 0.5 and 0.25, which sum to coverages 0.25, 0.75 and 1.
      add_piece((from + to) / 2, height * (to - from) / span);
      from = to;
    }
  }

  // Writes the row's coverage where it is larger than what is there.
  void finish(std::uint8_t* row) {
    if (first_ > last_) return;
    const auto width = static_cast<std::ptrdiff_t>(right_ - left_);
    double sum = 0;
    for (std::ptrdiff_t i = first_; i < width; ++i) {
      // Past the last touched cell the sum stays constant: near zero the polygon has closed,
      // otherwise its far side lies beyond the rect and the row is filled to the end.
      if (i <= last_) {
        sum += cells_[static_cast<std::size_t>(i)];
      } else if (std::fabs(sum) < 1e-9) {
        break;
      }
      const double coverage = std::min(std::fabs(sum), 1.0);
      const auto byte = static_cast<std::uint8_t>(coverage * 255 + 0.5);
      if (byte > row[i]) row[i] = byte;
    }
    std::fill(cells_.begin() + first_, cells_.begin() + std::min<std::ptrdiff_t>(last_ + 1, cells_.size()), 0.0);
    first_ = PTRDIFF_MAX;
    last_ = -1;
  }

 private:
  void add_piece(double m, double height) {
    const double cell = std::floor(m);
    const auto index = static_cast<std::ptrdiff_t>(cell) - left_;
    if (index < 0) {
      touch(0, height);
      return;
    }
    if (index >= right_ - left_) return;
    // At m = 3.25 cell 3 takes 0.75 of the height and cell 4 the rest, so the full height counts
    // from column 4 on.
    const double f = m - cell;
    touch(index, height * (1 - f));
    touch(index + 1, height * f);
  }
  void touch(std::ptrdiff_t index, double value) {
    cells_[static_cast<std::size_t>(index)] += value;
    first_ = std::min(first_, index);
    last_ = std::max(last_, index);
  }

  std::int32_t left_;
  std::int32_t right_;
  std::vector<double> cells_;
  std::ptrdiff_t first_ = PTRDIFF_MAX;
  std::ptrdiff_t last_ = -1;
};

}  // namespace

void rasterize_polygons_u8(const std::vector<std::vector<PointD>>& polygons, const IRect& rect, std::uint8_t* data,
                           std::ptrdiff_t stride) {
  if (rect.height() <= 0 || rect.width() <= 0 || data == nullptr) return;
  const std::vector<EdgeList> table = edge_table(polygons);
  parallel_bands(rect, 0, [&](const IRect& band) {
    RowAccumulator cells(rect);
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y - rect.top) * stride;
      std::fill_n(row, rect.width(), std::uint8_t{0});
      const double top = y;
      for (const EdgeList& polygon : table) {
        if (polygon.ymax <= top || polygon.ymin >= top + 1) continue;
        for (const Edge& e : polygon.edges) cells.add_edge(e, top);
        // Finishing per polygon makes the union a maximum: two polygons over the same half pixel
        // leave 128, where a shared sum would give 255.
        cells.finish(row);
      }
    }
  });
}

}  // namespace photodoc::fast

namespace photodoc {

// Half coverage rounds to 128 in finish, so it counts as inside here.
void threshold_coverage(std::uint8_t* data, std::int32_t rows, std::int32_t cols, std::ptrdiff_t stride) {
  if (data == nullptr) return;
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* row = data + static_cast<std::ptrdiff_t>(r) * stride;
    for (std::int32_t c = 0; c < cols; ++c) row[c] = row[c] >= 128 ? 255 : 0;
  }
}

}  // namespace photodoc
