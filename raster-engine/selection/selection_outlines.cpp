#include "raster-engine/selection/selection_outlines.h"

#include <cmath>
#include <utility>

#include "platform/numbers.h"
#include "platform/perf_log.h"

namespace photodoc {

namespace {

// Directions of the unit edges leaving a corner, in the order ties are
// broken: right, down, left, up.
constexpr std::uint8_t kRight = 1, kDown = 2, kLeft = 4, kUp = 8;
constexpr std::int32_t kStepX[4] = {1, 0, -1, 0};
constexpr std::int32_t kStepY[4] = {0, 1, 0, -1};

// The edges of a thresholded plane, held implicitly: which edges leave a
// corner follows from its four pixels, so only the taken ones are stored
// (four bits a corner).
class EdgeGrid {
 public:
  explicit EdgeGrid(const Plane8& plane)
      : plane_(plane),
        corner_cols_(static_cast<std::size_t>(plane.cols) + 1),
        taken_((corner_cols_ * (static_cast<std::size_t>(plane.rows) + 1) + 1) / 2, 0) {}

  bool inside(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < plane_.cols && y < plane_.rows && plane_.row(y)[x] >= 128;
  }

  // The untaken edges leaving corner (x, y), as direction bits.
  std::uint8_t free_edges(std::int32_t x, std::int32_t y) const {
    const bool tl = inside(x - 1, y - 1), tr = inside(x, y - 1);
    const bool bl = inside(x - 1, y), br = inside(x, y);
    std::uint8_t bits = 0;
    if (br && !tr) bits |= kRight;  // top side of the pixel below right
    if (bl && !br) bits |= kDown;   // right side of the pixel below left
    if (tl && !bl) bits |= kLeft;   // bottom side of the pixel above left
    if (tr && !tl) bits |= kUp;     // left side of the pixel above right
    return static_cast<std::uint8_t>(bits & ~taken(x, y));
  }

  void take(std::int32_t x, std::int32_t y, std::uint8_t bit) {
    const std::size_t i = index(x, y);
    taken_[i / 2] |= static_cast<std::uint8_t>(bit << ((i & 1) * 4));
  }

 private:
  std::size_t index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * corner_cols_ + static_cast<std::size_t>(x);
  }
  std::uint8_t taken(std::int32_t x, std::int32_t y) const {
    const std::size_t i = index(x, y);
    return static_cast<std::uint8_t>((taken_[i / 2] >> ((i & 1) * 4)) & 0xF);
  }

  const Plane8& plane_;
  std::size_t corner_cols_;
  std::vector<std::uint8_t> taken_;
};

int direction_index(std::uint8_t bit) { return bit == kRight ? 0 : bit == kDown ? 1 : bit == kLeft ? 2 : 3; }

// Of the edges in `bits`, the first that turns left on screen (the cross
// product of the incoming and outgoing steps is negative with y downwards),
// else the first.
std::uint8_t choose_edge(std::uint8_t bits, int incoming) {
  std::uint8_t first = 0;
  for (int d = 0; d < 4; ++d) {
    const auto bit = static_cast<std::uint8_t>(1 << d);
    if (!(bits & bit)) continue;
    if (!first) first = bit;
    const std::int64_t cross = static_cast<std::int64_t>(kStepX[incoming]) * kStepY[d] -
                               static_cast<std::int64_t>(kStepY[incoming]) * kStepX[d];
    if (cross < 0) return bit;
  }
  return first;
}

// Follows edges from (x, y) until the contour closes or runs out, keeping only
// corners where the direction changes.
OutlineContour follow_contour(EdgeGrid& grid, std::int32_t x, std::int32_t y) {
  OutlineContour contour;
  const OutlineCorner start{x, y};
  contour.push_back(start);
  int incoming = 0;  // as if arriving from one unit to the left
  int first_out = -1;
  OutlineCorner at = start;
  bool closed = false;
  for (;;) {
    const std::uint8_t bits = grid.free_edges(at.x, at.y);
    if (!bits) break;
    const std::uint8_t bit = choose_edge(bits, incoming);
    const int d = direction_index(bit);
    grid.take(at.x, at.y, bit);
    if (first_out < 0) {
      first_out = d;
    } else if (d != incoming) {
      contour.push_back(at);
    }
    incoming = d;
    at = {at.x + kStepX[d], at.y + kStepY[d]};
    if (at == start) {
      closed = true;
      break;
    }
  }
  if (closed) {
    // The start is a true corner only when the closing edge turns into the first.
    if (incoming == first_out) contour.erase(contour.begin());
  } else if (!(at == start)) {
    contour.push_back(at);
  }
  return contour;
}

void append_int(std::string& out, std::int32_t value) { out += platform::format_shortest(value); }

}  // namespace

std::vector<OutlineContour> trace_mask_outline(const Plane8& plane, std::int32_t left, std::int32_t top) {
  std::vector<OutlineContour> contours;
  if (!plane.has_data() || plane.rows <= 0 || plane.cols <= 0) return contours;
  EdgeGrid grid(plane);
  for (std::int32_t y = 0; y <= plane.rows; ++y) {
    for (std::int32_t x = 0; x <= plane.cols; ++x) {
      while (grid.free_edges(x, y)) {
        OutlineContour contour = follow_contour(grid, x, y);
        if (contour.size() <= 2) continue;
        for (OutlineCorner& c : contour) {
          c.x += left;
          c.y += top;
        }
        contours.push_back(std::move(contour));
      }
    }
  }
  return contours;
}

svgscene::PathData selection_outline_path(const Selection& selection) {
  const double start = platform::now_ms();
  svgscene::PathData path;
  const IRect& b = selection.bounds;
  if (!b.empty()) {
    if (selection.mask && selection.mask->has_data()) {
      for (const OutlineContour& contour : trace_mask_outline(*selection.mask, b.left, b.top)) {
        path.move_to({static_cast<double>(contour[0].x), static_cast<double>(contour[0].y)});
        for (std::size_t i = 1; i < contour.size(); ++i) {
          path.line_to({static_cast<double>(contour[i].x), static_cast<double>(contour[i].y)});
        }
        path.close();
      }
    } else {
      path.move_to({static_cast<double>(b.left), static_cast<double>(b.top)});
      path.line_to({static_cast<double>(b.right), static_cast<double>(b.top)});
      path.line_to({static_cast<double>(b.right), static_cast<double>(b.bottom)});
      path.line_to({static_cast<double>(b.left), static_cast<double>(b.bottom)});
      path.close();
    }
  }
  platform::perf_log("  selection_outline " + platform::perf_ms(platform::now_ms() - start) + " ms  " +
                     std::to_string(path.segments.size()) + " verbs");
  return path;
}

const svgscene::PathData& SelectionOutlineCache::outline(const Selection& selection) {
  const std::uint8_t* data = selection.mask && selection.mask->has_data() ? selection.mask->data : nullptr;
  if (!valid_ || !(bounds_ == selection.bounds) || mask_data_ != data) {
    path_ = selection_outline_path(selection);
    bounds_ = selection.bounds;
    mask_data_ = data;
    valid_ = true;
  }
  return path_;
}

std::string selection_to_work_path(const Selection& selection, double tolerance) {
  std::string text;
  const IRect& b = selection.bounds;
  if (b.empty()) return text;
  if (!selection.mask || !selection.mask->has_data()) {
    const std::pair<std::int32_t, std::int32_t> corners[4] = {
        {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    for (int i = 0; i < 4; ++i) {
      text += i == 0 ? 'M' : 'L';
      append_int(text, corners[i].first);
      text += ' ';
      append_int(text, corners[i].second);
    }
    text += 'Z';
    return text;
  }
  for (const OutlineContour& contour : trace_mask_outline(*selection.mask, b.left, b.top)) {
    if (contour.size() < 3) continue;
    std::vector<std::uint8_t> keep(contour.size(), tolerance > 0 ? 0 : 1);
    keep.front() = 1;
    keep.back() = 1;
    if (tolerance > 0) simplify_polyline(contour, 0, contour.size() - 1, keep, tolerance);
    std::string part;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < contour.size(); ++i) {
      if (!keep[i]) continue;
      part += kept == 0 ? 'M' : 'L';
      append_int(part, contour[i].x);
      part += ' ';
      append_int(part, contour[i].y);
      ++kept;
    }
    if (kept > 2) {
      text += part;
      text += 'Z';
    }
  }
  return text;
}

void simplify_polyline(const OutlineContour& contour, std::size_t first, std::size_t last,
                       std::vector<std::uint8_t>& keep, double tolerance) {
  if (last >= contour.size() || keep.size() < contour.size()) return;
  // Ranges still to split; a stack instead of recursion, since a long contour
  // would nest as deep as it has corners.
  std::vector<std::pair<std::size_t, std::size_t>> pending{{first, last}};
  while (!pending.empty()) {
    const auto [a, z] = pending.back();
    pending.pop_back();
    if (z <= a + 1) continue;
    const double ax = contour[a].x, ay = contour[a].y;
    const double dx = contour[z].x - ax, dy = contour[z].y - ay;
    const double length = std::hypot(dx, dy);
    double worst = -1;
    std::size_t at = a + 1;
    for (std::size_t i = a + 1; i < z; ++i) {
      const double px = contour[i].x - ax, py = contour[i].y - ay;
      const double distance = length < 1e-9 ? std::hypot(px, py) : std::fabs(dx * py - dy * px) / length;
      if (distance > worst) {
        worst = distance;
        at = i;
      }
    }
    if (!(worst > tolerance)) continue;
    keep[at] = 1;
    pending.emplace_back(at, z);
    pending.emplace_back(a, at);
  }
}

}  // namespace photodoc
