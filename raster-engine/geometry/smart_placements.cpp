/*
 * Carries smart-object placements through canvas operations and turns placement matrices into
 * pixel rectangles. The two document walks compute a new matrix and bounds for each smart object,
 * then hand both to record_placement, which checks the size, applies the change at once and gives
 * it to the caller's list. When a layer is refused, the changes to layers before it stay applied
 * and listed. Matrices work in points and bounds in pixels, with dpi / 72 pixels to a point.
 * placed_size_px checks and measures a placed rectangle, and pixel_box then rounds it to whole
 * pixels.
 */
#include "raster-engine/geometry/smart_placements.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/smart_placement_change.h"

namespace photodoc::geometry_ops {

namespace {

// C++ division truncates towards zero, so a negative inexact quotient has to drop by one more: -7
// / 2 gives -3 and becomes -4. The divisor must not be zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Negating before and after turns the floor into a ceiling: 7 and 2 give -floor_div(-7, 2) = 4.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

std::int32_t to_edge(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

IRect map_rect_scaled(const IRect& rect, std::int32_t old_rows, std::int32_t old_cols, std::int32_t new_rows,
                      std::int32_t new_cols) {
  // Products are taken in 64 bits because an edge times a size can pass 32. The old sizes must not
  // be zero.
  const std::int64_t top = floor_div(std::int64_t{rect.top} * new_rows, old_rows);
  const std::int64_t left = floor_div(std::int64_t{rect.left} * new_cols, old_cols);
  // Scaling 10 rows to 3 turns rows 4 to 5 into floor(1.2) = 1 and ceil(1.5) = 2. A non-empty span
  // always keeps a pixel this way; the max acts on an empty one, which would grow to one pixel, so
  // the walks below don't send empty bounds to a mapper.
  const std::int64_t bottom = std::max(ceil_div(std::int64_t{rect.bottom} * new_rows, old_rows), top + 1);
  const std::int64_t right = std::max(ceil_div(std::int64_t{rect.right} * new_cols, old_cols), left + 1);
  return {to_edge(top), to_edge(left), to_edge(bottom), to_edge(right)};
}

namespace {

bool record_placement(DivuzDocument& document, SmartObjectLayer& smart, const PlacementMatrix& matrix,
                      const IRect& bounds, ExtraChanges& extra, std::string* error) {
  // The subtraction is widened first, since bounds near both ends of the 32-bit range would
  // overflow it. Refusing here leaves this layer unchanged.
  if (std::int64_t{bounds.right} - bounds.left > kMaxDocumentWidth ||
      std::int64_t{bounds.bottom} - bounds.top > kMaxDocumentHeight) {
    return refuse(error, "a placed smart object would exceed the size limits");
  }
  auto change = std::make_unique<SmartPlacementChange>(smart.id, smart.placement_matrix, smart.placement_bounds,
                                                       matrix, bounds);
  // A change that alters nothing counts as success but adds no entry to the list.
  if (change->is_noop()) return true;
  // Apply comes before the move, which leaves `change` null and the list as its owner.
  change->apply(document);
  extra.push_back(std::move(change));
  return true;
}

}  // namespace

bool transform_smart_placements(DivuzDocument& document, const std::array<double, 6>& m, const RectMapper& mapper,
                                ExtraChanges& extra, std::string* error) {
  for (Layer* layer : document.layers.flatten_order()) {
    if (layer->kind() != kSmartObjectLayer) continue;
    auto& smart = static_cast<SmartObjectLayer&>(*layer);
    const PlacementMatrix& p = smart.placement_matrix;
    // Coefficients are stored by columns: x' = m[0]x + m[2]y + m[4] and y' = m[1]x + m[3]y + m[5].
    // The product runs the old placement first and the canvas map second, so a canvas shift of
    // m[4] = 10 moves p[4] = 5 to 15. It is complete before the change is applied, as `p` refers
    // to the layer's live matrix.
    const PlacementMatrix composed{m[0] * p[0] + m[2] * p[1], m[1] * p[0] + m[3] * p[1],
                                   m[0] * p[2] + m[2] * p[3], m[1] * p[2] + m[3] * p[3],
                                   m[0] * p[4] + m[2] * p[5] + m[4], m[1] * p[4] + m[3] * p[5] + m[5]};
    const IRect bounds = smart.placement_bounds.empty() ? smart.placement_bounds : mapper(smart.placement_bounds);
    if (!record_placement(document, smart, composed, bounds, extra, error)) return false;
  }
  return true;
}

std::vector<PixelLayer*> pixel_layers_of(DivuzDocument& document) {
  std::vector<PixelLayer*> out;
  for (Layer* layer : document.layers.flatten_order()) {
    if (layer->is_pixel()) out.push_back(static_cast<PixelLayer*>(layer));
  }
  return out;
}

bool scale_smart_placements(DivuzDocument& document, const RectMapper& mapper, ExtraChanges& extra,
                            std::string* error, double sx, double sy, double tx, double ty, double dpi_ratio) {
  // Written as negated comparisons so that NaN is refused along with zero and negative factors.
  if (!(sx > 0) || !(sy > 0) || !(dpi_ratio > 0)) return refuse(error, "invalid smart-object transform");
  // Pixels per point, used to bring the pixel offsets into the matrix's units: at 144 dpi k is 2,
  // so tx = 10 adds 5 points. Without a positive resolution a pixel counts as a point.
  const double k = document.dpi > 0 ? document.dpi / 72.0 : 1.0;
  // The matrix scales by the pixel factor times the resolution ratio: sx = 2 with a ratio of 0.5
  // gives 1, leaving the size in points alone while the mapper still decides the pixel bounds.
  const double qx = sx * dpi_ratio;
  const double qy = sy * dpi_ratio;
  for (Layer* layer : document.layers.flatten_order()) {
    if (layer->kind() != kSmartObjectLayer) continue;
    auto& smart = static_cast<SmartObjectLayer&>(*layer);
    const PlacementMatrix old_matrix = smart.placement_matrix;
    const IRect old_bounds = smart.placement_bounds;
    const IRect new_bounds = old_bounds.empty() ? old_bounds : mapper(old_bounds);
    PlacementMatrix m = old_matrix;
    // Even entries feed x and odd ones y, so scaling them by qx and qy applies the scale after the
    // old placement, whatever turn or skew it holds.
    m[0] *= qx;
    m[2] *= qx;
    m[1] *= qy;
    m[3] *= qy;
    m[4] = old_matrix[4] * qx + tx / k;
    m[5] = old_matrix[5] * qy + ty / k;
    if (!record_placement(document, smart, m, new_bounds, extra, error)) return false;
  }
  return true;
}

}  // namespace photodoc::geometry_ops

namespace photodoc {

bool placed_size_px(const double m[6], double w, double h, double dpi, double r[4]) {
  if (m == nullptr || !(dpi > 0) || !(w > 0) || !(h > 0)) return false;
  const double k = dpi / 72;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  // All four corners are needed because a turn can make any of them the extreme. With m = {0, 1,
  // -1, 0, 0, 0}, a 72 x 36 point source at 144 dpi covers {-72, 0, 0, 144}.
  for (const auto& [px, py] : {std::pair{0.0, 0.0}, std::pair{w, 0.0}, std::pair{0.0, h}, std::pair{w, h}}) {
    const double x = (m[0] * px + m[2] * py + m[4]) * k;
    const double y = (m[1] * px + m[3] * py + m[5]) * k;
    // Tested before min and max, whose comparisons could let a NaN pass unnoticed.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (first) {
      x0 = x1 = x;
      y0 = y1 = y;
      first = false;
    } else {
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  // This limit lies inside the 32-bit range, which pixel_box relies on for its casts. `r` is
  // written only once every test has passed.
  for (double v : {x0, y0, x1, y1})
    if (v < -smart_object::kMaxPlacedCoordinate || v > smart_object::kMaxPlacedCoordinate) return false;
  r[0] = x0;
  r[1] = y0;
  r[2] = x1;
  r[3] = y1;
  return true;
}

namespace smart_object {

IRect pixel_box(const double r[4]) {
  // The tolerance keeps rounding noise from adding a row or column: a top of 2.9999999 becomes 3
  // rather than 2, and a bottom of 5.0000004 becomes 5 rather than 6.
  const double top = std::floor(r[1] + 1e-6);
  const double left = std::floor(r[0] + 1e-6);
  const double bottom = std::max(std::ceil(r[3] - 1e-6), top + 1);
  const double right = std::max(std::ceil(r[2] - 1e-6), left + 1);
  return {static_cast<std::int32_t>(top), static_cast<std::int32_t>(left), static_cast<std::int32_t>(bottom),
          static_cast<std::int32_t>(right)};
}

}  // namespace smart_object

}  // namespace photodoc
