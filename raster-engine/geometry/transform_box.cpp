/*
 * Computes the edits of a rotatable box whose sides are stored unrotated. reference_point gives a
 * grid point's position on the canvas, and each edit reads it before the change, then places the
 * new box so that the point lands where it should. The functions return new boxes and keep no
 * state. transform_box_of supplies a rectangle from a layer's mask.
 */
#include "raster-engine/geometry/transform_box.h"

#include <cmath>

#include "raster-engine/document/divuz_document.h"

namespace photodoc::geometry_ops {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

struct Grid {
  double column = 0, row = 0;
};

// Gives steps of -1, 0 or 1 from the centre: index 5 is column 1, row 0, the middle of the right
// side.
Grid grid_of(std::int32_t reference) {
  if (reference < 0 || reference > 8) return {};
  return {static_cast<double>(reference % 3 - 1), static_cast<double>(reference / 3 - 1)};
}

// Turns the point's offset from the centre by the box angle. For a box 4 wide and 2 high at the
// origin, turned by 90 degrees, index 2 has offset (2, -1) and lands at (3, 3).
void reference_point(const TransformBox& b, std::int32_t reference, double& x, double& y) {
  const Grid g = grid_of(reference);
  const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const double u = g.column * (b.right - b.left) / 2, v = g.row * (b.bottom - b.top) / 2;
  const double c = std::cos(b.angle * kDegree), s = std::sin(b.angle * kDegree);
  x = cx + u * c - v * s;
  y = cy + u * s + v * c;
}

}  // namespace

IRect transform_box_of(const DivuzDocument& document, std::uint64_t layer_id) {
  const Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr || !layer->mask || !layer->mask->plane.has_data() || layer->mask->bounds.empty()) return {};
  const LayerMask& mask = *layer->mask;
  // `left` starts past the last column so that the first non-zero byte lowers it; a `top` still at
  // -1 after the scan means none was found.
  std::int32_t top = -1, bottom = -1, left = mask.plane.cols, right = -1;
  for (std::int32_t r = 0; r < mask.plane.rows; ++r) {
    const std::uint8_t* row = mask.plane.row(r);
    for (std::int32_t c = 0; c < mask.plane.cols; ++c) {
      if (row[c] == 0) continue;
      if (top < 0) top = r;
      bottom = r;
      if (c < left) left = c;
      if (c > right) right = c;
    }
  }
  if (top < 0) return {};
  // The far edges are exclusive, hence the + 1: one set byte at row 2, column 3 of a mask placed
  // at (10, 20) gives {12, 23, 13, 24}.
  return {mask.bounds.top + top, mask.bounds.left + left, mask.bounds.top + bottom + 1,
          mask.bounds.left + right + 1};
}

double normalize_transform_angle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  // fmod keeps the sign and leaves a value within 360 of zero, so one correction is enough: 270
  // becomes -90 and -180 becomes 180.
  double a = std::fmod(degrees, 360.0);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a == 0 ? 0 : a;
}

void transform_state(const TransformBox& box, std::int32_t reference, double* x, double* y) {
  double px = 0, py = 0;
  reference_point(box, reference, px, py);
  if (x != nullptr) *x = px;
  if (y != nullptr) *y = py;
}

TransformBox set_transform_field(const TransformBox& box, std::int32_t reference, double width, double height) {
  const double b = std::fmax(std::isfinite(width) ? width / 2 : (box.right - box.left) / 2, 0.5);
  const double h = std::fmax(std::isfinite(height) ? height / 2 : (box.bottom - box.top) / 2, 0.5);
  double rx = 0, ry = 0;
  reference_point(box, reference, rx, ry);
  const Grid g = grid_of(reference);
  const double c = std::cos(box.angle * kDegree), s = std::sin(box.angle * kDegree);
  // Solves reference_point for the centre by subtracting the rotated offset at the new half sizes.
  // An unrotated box from 0 to 10 widened to 20 about index 0 gets its centre at x = 10 and spans
  // 0 to 20.
  const double cx = rx - (g.column * b) * c + (g.row * h) * s;
  const double cy = ry - (g.column * b) * s - (g.row * h) * c;
  return {cx - b, cy - h, cx + b, cy + h, box.angle};
}

// Setting the width of a 200 x 100 box to 50 gives a height of 25. An unusable value or current
// size returns the partner unchanged, which also avoids dividing by zero.
double constrained_dimension(bool width_is_set, double width, double height, double value) {
  if (!std::isfinite(value)) return width_is_set ? height : width;
  if (!(width > 0) || !(height > 0)) return width_is_set ? height : width;
  return width_is_set ? height * value / width : width * value / height;
}

TransformBox move_box_to_reference(const TransformBox& box, std::int32_t reference, double x, double y) {
  double rx = 0, ry = 0;
  reference_point(box, reference, rx, ry);
  const double dx = std::isfinite(x) ? x - rx : 0;
  const double dy = std::isfinite(y) ? y - ry : 0;
  return {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy, box.angle};
}

// `degrees` replaces the old angle rather than adding to it. The turn about the centre moves the
// reference point, and the shift brings it back: for the 4 x 2 box above, index 2 goes from (4, 0)
// to (3, 3), so the box moves by (1, -3).
TransformBox rotate_box_about_reference(const TransformBox& box, std::int32_t reference, double degrees) {
  TransformBox turned = box;
  turned.angle = normalize_transform_angle(degrees);
  double rx = 0, ry = 0, tx = 0, ty = 0;
  reference_point(box, reference, rx, ry);
  reference_point(turned, reference, tx, ty);
  turned.left += rx - tx;
  turned.right += rx - tx;
  turned.top += ry - ty;
  turned.bottom += ry - ty;
  return turned;
}

}  // namespace photodoc::geometry_ops
