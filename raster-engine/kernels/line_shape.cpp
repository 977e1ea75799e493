/*
 * Turns a line specification into up to three polygons, a stroke body and an arrowhead at either
 * end, and paints them into a coverage plane. line_shape builds the heads first, because each may
 * move the body's end inwards, then decides whether a body remains, and only then sweeps the
 * square and unites the bounds. Nothing is shared between calls, so one shape can be rasterized
 * into several rectangles.
 */
#include "raster-engine/kernels/line_shape.h"

#include <algorithm>
#include <cmath>

namespace photodoc {

namespace {

using fast::PointD;

double cross(const PointD& o, const PointD& a, const PointD& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

std::int32_t nearest_pixel(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// (dx, dy) must be a unit vector; sign is 1 when the head opens along it and -1 when it opens
// against it. The outline runs tip, barb, notch, barb. With length 10 and notch 10 the notch lies
// between the barbs and the head is a plain triangle; notch 5 cuts it halfway in.
std::vector<PointD> arrowhead(PointD tip, double dx, double dy, double sign, double length, double notch, double h) {
  const PointD base{tip.x + sign * length * dx, tip.y + sign * length * dy};
  const PointD back{tip.x + sign * notch * dx, tip.y + sign * notch * dy};
  return {tip, {base.x - h * dy, base.y + h * dx}, back, {base.x + h * dy, base.y - h * dx}};
}

IRect box_of(const std::vector<PointD>& polygon) {
  double x0 = polygon[0].x, x1 = x0, y0 = polygon[0].y, y1 = y0;
  for (const PointD& p : polygon) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // The 1e-9 slack stops rounding noise from claiming an extra pixel: a right edge of
  // 12.0000000001 ends at 12, not 13.
  return {static_cast<std::int32_t>(std::floor(y0 + 1e-9)), static_cast<std::int32_t>(std::floor(x0 + 1e-9)),
          static_cast<std::int32_t>(std::ceil(y1 - 1e-9)), static_cast<std::int32_t>(std::ceil(x1 - 1e-9))};
}

}  // namespace

std::vector<PointD> swept_square_hull(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                      std::int32_t weight) {
  const std::int32_t s = std::max(1, weight);
  // Weight 3 at x = 10 covers 9 to 12 and weight 4 covers 8 to 12, so an even weight leans up and
  // left.
  const std::int32_t half = s / 2;
  std::vector<PointD> points;
  for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
    const double l = x - half, t = y - half;
    points.push_back({l, t});
    points.push_back({l + s, t});
    points.push_back({l + s, t + s});
    points.push_back({l, t + s});
  }
  std::sort(points.begin(), points.end(), [](const PointD& a, const PointD& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  points.erase(std::unique(points.begin(), points.end(), [](const PointD& a, const PointD& b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  if (points.size() < 3) return points;
  std::vector<PointD> hull(2 * points.size());
  std::size_t k = 0;
  for (const PointD& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // lower keeps the return pass from popping points of the first chain.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    const PointD& p = points[i];
    while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The return pass ends on the starting point again, so that repeat is dropped.
  hull.resize(k - 1);
  return hull;
}

LineShape line_shape(const LineSpec& spec) {
  LineShape shape;
  shape.start_x = spec.x0;
  shape.start_y = spec.y0;
  shape.end_x = spec.x1;
  shape.end_y = spec.y1;
  const PointD p0{spec.x0 + 0.5, spec.y0 + 0.5};
  const PointD p1{spec.x1 + 0.5, spec.y1 + 0.5};
  const double l2 = (p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y);
  // A line of zero length has no direction, so it gets no heads and stays a single square.
  const bool at_start = spec.arrow_at_start != 0 && l2 > 0;
  const bool at_end = spec.arrow_at_end != 0 && l2 > 0;
  const std::int32_t w = std::max(1, spec.weight);
  if (at_start || at_end) {
    const double l = std::sqrt(l2);
    const double dx = (p1.x - p0.x) / l, dy = (p1.y - p0.y) / l;
    // Distance along the line from a pixel's centre to its border, which puts the tip on the end
    // pixel's outer edge: 0.5 for a horizontal line, about 0.707 for a diagonal one.
    const double u = 0.5 / std::max(std::fabs(dx), std::fabs(dy));
    const double h = spec.arrow_width * 0.5;
    const double notch = (1 - spec.concavity / 100.0) * spec.arrow_length;
    const double o = w - 0.5;
    int arrows = 0;
    if (at_start) {
      const PointD tip{p0.x - u * dx, p0.y - u * dy};
      shape.start_arrow = arrowhead(tip, dx, dy, 1, spec.arrow_length, notch, h);
      const PointD n{tip.x + notch * dx, tip.y + notch * dy};
      const PointD s{n.x - o * dx, n.y - o * dy};
      // The start moves only forwards along the line. Going right from pixel 0 with length 10,
      // concavity 0 and weight 1, the notch is at 10 and s at 9.5, so the body starts at pixel 9
      // and overlaps the head by one pixel.
      if ((s.x - p0.x) * dx + (s.y - p0.y) * dy > 0) {
        shape.start_x = nearest_pixel(s.x - 0.5);
        shape.start_y = nearest_pixel(s.y - 0.5);
      }
      ++arrows;
    }
    if (at_end) {
      const PointD tip{p1.x + u * dx, p1.y + u * dy};
      shape.end_arrow = arrowhead(tip, dx, dy, -1, spec.arrow_length, notch, h);
      const PointD n{tip.x - notch * dx, tip.y - notch * dy};
      const PointD e{n.x + o * dx, n.y + o * dy};
      if ((p1.x - e.x) * dx + (p1.y - e.y) * dy > 0) {
        shape.end_x = nearest_pixel(e.x - 0.5);
        shape.end_y = nearest_pixel(e.y - 0.5);
      }
      ++arrows;
    }
    // Shortened ends can meet or cross; the signed distance between them must exceed one pixel per
    // head, or the heads stand alone.
    shape.has_body = ((shape.end_x - shape.start_x) * dx + (shape.end_y - shape.start_y) * dy > arrows) ? 1 : 0;
  }
  if (shape.has_body != 0) shape.body = swept_square_hull(shape.start_x, shape.start_y, shape.end_x, shape.end_y, w);
  bool any = false;
  for (const std::vector<PointD>* polygon : {&shape.body, &shape.start_arrow, &shape.end_arrow}) {
    if (polygon->empty()) continue;
    const IRect box = box_of(*polygon);
    // The first box is taken as it is, so the default bounds do not enter the union.
    shape.bounds = any ? IRect{std::min(shape.bounds.top, box.top), std::min(shape.bounds.left, box.left),
                               std::max(shape.bounds.bottom, box.bottom), std::max(shape.bounds.right, box.right)}
                       : box;
    any = true;
  }
  return shape;
}

void rasterize_line_shape(const LineShape& shape, const IRect& rect, std::uint8_t* data, std::ptrdiff_t stride) {
  std::vector<std::vector<PointD>> polygons;
  if (shape.has_body != 0 && !shape.body.empty()) polygons.push_back(shape.body);
  if (!shape.start_arrow.empty()) polygons.push_back(shape.start_arrow);
  if (!shape.end_arrow.empty()) polygons.push_back(shape.end_arrow);
  fast::rasterize_polygons_u8(polygons, rect, data, stride);
}

}  // namespace photodoc
