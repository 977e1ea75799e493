/*
 * Works out the scale and pivot for a typed width or height. The painted size is split into
 * geometry and halo, a factor is solved from the typed value, and the pivot is then placed so that
 * the chosen reference point does not move. The one-axis and the uniform plan differ in how
 * strokes grow, and so in both formulas. Unusable input ends in an empty plan.
 */
#include "Brenlow/models/engine/painted_extent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brenlow {

namespace {

constexpr double kTiny = 1e-9;

}  // namespace

double scaleForPaintedExtent(bool scale_strokes, double target, double current, double halo) {
  if (current <= 0 || target <= 0) return std::numeric_limits<double>::quiet_NaN();
  // Both parts must be clearly above zero; otherwise the plain ratio at the end avoids dividing by
  // almost nothing.
  if (halo > kTiny && current - halo > kTiny) {
    if (!scale_strokes) return (target - halo) / (current - halo);
    const double g = current - halo;
    // With g the geometry and q the root of the factor, the painted size is g*q*q + halo*q, and
    // this is the positive root for the target. Current 110, halo 10 and target 420 give (410 -
    // 10) / 200 = 2, so the factor is 4: 400 of geometry plus 20 of ink.
    const double q = (std::sqrt(halo * halo + 4 * g * target) - halo) / (2 * g);
    return q * q;
  }
  return target / current;
}

void referenceFractions(std::int64_t index, double* fx, double* fy) {
  // Index 5 is column 2 of row 1, giving the fractions 1 and 0.5.
  index = std::clamp<std::int64_t>(index, 0, 8);
  *fx = std::clamp(static_cast<double>(index % 3) * 0.5, 0.0, 1.0);
  *fy = std::clamp(static_cast<double>(index / 3) * 0.5, 0.0, 1.0);
}

std::optional<WexoResizePlan> planOneAxisResize(std::string_view axis, double value, const WexoPaintedBox& box,
                                                const WexoInkHalo& halo, bool scale_strokes,
                                                std::int64_t reference_index) {
  const bool width = axis == "width";
  if ((!width && axis != "height") || !std::isfinite(value) || value <= 0) return std::nullopt;
  if ((width && box.w <= 0) || (!width && box.h <= 0)) return std::nullopt;
  double sx = 1, sy = 1;
  if (width) {
    sx = scaleForPaintedExtent(scale_strokes, value, box.w, halo.l + halo.r);
  } else {
    sy = scaleForPaintedExtent(scale_strokes, value, box.h, halo.t + halo.b);
  }
  // Also stops a target smaller than a fixed halo: 8 with halo 10 and current 110 gives -0.02.
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return std::nullopt;
  if (sx * 100 == 100 && sy * 100 == 100) return std::nullopt;
  double fx = 0, fy = 0;
  referenceFractions(reference_index, &fx, &fy);
  const double l = std::max(halo.l, 0.0), r = std::max(halo.r, 0.0);
  const double t = std::max(halo.t, 0.0), b = std::max(halo.b, 0.0);
  double halo_x = l;
  // Solves for the pivot offset at which the painted reference point maps onto itself while the
  // ink grows by the root. With l = r = 5, fx = 0 and factor 4 it is 10 / 3: the geometry's left
  // edge moves from 5 to 10, its ink grows from 5 to 10, and the painted edge stays at 0.
  if (scale_strokes && l + r > kTiny) halo_x = (fx * (l + r) + l * std::sqrt(sx)) / (std::sqrt(sx) + 1);
  double halo_y = t;
  if (scale_strokes && t + b > kTiny) halo_y = (fy * (t + b) + t * std::sqrt(sy)) / (std::sqrt(sy) + 1);
  WexoResizePlan plan;
  plan.sx_percent = sx * 100;
  plan.sy_percent = sy * 100;
  plan.pivot_x = box.x + halo_x + fx * std::max(box.w - l - r, 0.0);
  plan.pivot_y = box.y + halo_y + fy * std::max(box.h - t - b, 0.0);
  return plan;
}

std::optional<WexoResizePlan> planUniformResize(std::string_view axis, double value, const WexoPaintedBox& box,
                                                const WexoInkHalo& halo, bool scale_strokes,
                                                std::int64_t reference_index, bool* unchanged) {
  if (unchanged) *unchanged = false;
  const bool width = axis == "width";
  if ((!width && axis != "height") || !std::isfinite(value) || value <= 0) return std::nullopt;
  if (box.w <= 0 || box.h <= 0) return std::nullopt;
  const double c = width ? box.w : box.h;
  const double d = width ? halo.l + halo.r : halo.t + halo.b;
  double e = value / c;
  // Scaled strokes grow with the geometry, so the plain ratio holds; fixed ones are taken out
  // first. From 110 to 210 with halo 10 the factor is 200 / 100 = 2.
  if (d > kTiny && c - d > kTiny) e = scale_strokes ? value / c : (value - d) / (c - d);
  if (!std::isfinite(e) || e <= 0) return std::nullopt;
  // Tested in percent, the unit the plan hands on. The flag tells this empty result from a refused
  // one.
  if (e * 100 == 100) {
    if (unchanged) *unchanged = true;
    return std::nullopt;
  }
  double fx = 0, fy = 0;
  referenceFractions(reference_index, &fx, &fy);
  const double l = std::max(halo.l, 0.0), r = std::max(halo.r, 0.0);
  const double t = std::max(halo.t, 0.0), b = std::max(halo.b, 0.0);
  WexoResizePlan plan;
  plan.sx_percent = plan.sy_percent = e * 100;
  // When the ink scales too, the painted box scales as one, so its reference point is the pivot.
  // Otherwise the pivot is the same point of the geometric box inside the halo.
  if (scale_strokes) {
    plan.pivot_x = box.x + fx * box.w;
    plan.pivot_y = box.y + fy * box.h;
  } else {
    plan.pivot_x = box.x + l + fx * std::max(box.w - l - r, 0.0);
    plan.pivot_y = box.y + t + fy * std::max(box.h - t - b, 0.0);
  }
  return plan;
}

}  // namespace brenlow
