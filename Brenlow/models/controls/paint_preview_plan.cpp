/*
 * Turns a paint and an area size into numbers a preview can draw. A pattern settles its tile and
 * colours and returns at once; otherwise the gradient's stops and centre are filled first, then
 * its type picks the kind and the geometry that goes with it. A paint with neither leaves the plan
 * at kind nothing. Absent or non-finite coordinates fall back to defaults on the way.
 */
#include "Brenlow/models/controls/paint_preview_plan.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

double finite_or(std::optional<double> value, double fallback) {
  return value && std::isfinite(*value) ? *value : fallback;
}

// A missing map, a missing key and a non-finite number all come back empty, so one fallback in
// unit_point covers the three.
std::optional<double> coord(const WexoGradientPayload& payload, const char* key) {
  if (!payload.coords) return std::nullopt;
  const auto it = payload.coords->find(key);
  if (it == payload.coords->end() || !std::isfinite(it->second)) return std::nullopt;
  return it->second;
}

WexoPoint2 unit_point(const WexoGradientPayload& payload, const char* x, const char* y, double fx, double fy) {
  // The range reaches beyond the unit square because a gradient may start or end outside the area:
  // 1.5 stays, 12 becomes 10.
  return {std::clamp(coord(payload, x).value_or(fx), -10.0, 10.0), std::clamp(coord(payload, y).value_or(fy), -10.0, 10.0)};
}

std::vector<WexoPreviewStop> stops_of(const WexoGradientPayload& payload) {
  std::vector<WexoSwatchGradientStop> sorted = payload.stops;
  // Stops that share an offset keep their payload order, which decides which colour lies on each
  // side of a hard edge.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WexoSwatchGradientStop& a, const WexoSwatchGradientStop& b) { return a.offset < b.offset; });
  std::vector<WexoPreviewStop> out;
  for (const WexoSwatchGradientStop& stop : sorted) {
    WexoDisplayColor c = colorFromHex(stop.color);
    // The stop's own opacity replaces the alpha from the hex colour; without one the stop is
    // opaque.
    c.a = std::clamp(finite_or(stop.opacity, 1), 0.0, 1.0);
    out.push_back({c, std::isfinite(stop.offset) ? std::clamp(stop.offset, 0.0, 1.0) : 0.0});
  }
  // Gradient plans therefore hold at least one stop, transparent when the payload has none.
  if (out.empty()) out.push_back({WexoDisplayColor{0, 0, 0, 0}, 0});
  return out;
}

}  // namespace

WexoNoneStripeLine noneStripeLine(double width, double height, double inset) {
  return {{inset, height - inset}, {width - inset, inset}};
}

WexoPaintPreviewPlan paintPreviewPlan(const WexoPaintPreview& paint, double width, double height) {
  WexoPaintPreviewPlan plan;
  const double extent = std::max(width, height);
  if (paint.type == "pattern") {
    plan.kind = WexoPaintPreviewPlan::Kind::pattern;
    plan.tile = paint.tile == "image" || paint.tile == "unknown" ? "checker" : paint.tile;
    // At most half the longer side, but not below 4. In a 40 by 24 area, a tile size of 32 gives
    // 20, 8 stays 8 and 1 gives 4.
    plan.tileSize = std::min(std::max(extent * 0.5, 4.0), std::max(paint.tileSize, 4.0));
    plan.foreground = colorFromHex(paint.color);
    plan.background = paintIsNone(paint.background) ? WexoDisplayColor{1, 1, 1, 1} : colorFromHex(paint.background);
    return plan;
  }
  if (!paint.gradient) return plan;
  const WexoGradientPayload& g = *paint.gradient;
  plan.stops = stops_of(g);
  plan.center = unit_point(g, "cx", "cy", 0.5, 0.5);
  if (g.type == "conical" || g.type == "radial" || g.type == "radialGradient") {
    plan.kind = WexoPaintPreviewPlan::Kind::radial;
    plan.startRadius = g.type == "conical" ? extent * gradientPayloadInnerRadius(g) : 0;
    // The floor of 1 keeps the radius positive even for an empty area.
    plan.endRadius = std::max(extent * gradientPayloadOuterRadius(g), 1.0);
  } else if (g.type == "sweep") {
    plan.kind = WexoPaintPreviewPlan::Kind::sweep;
    // The sign flips between payload and plan: 30 becomes -30.
    plan.startAngle = -std::clamp(finite_or(g.angle, 0), -3600.0, 3600.0);
  } else {
    // Unrecognised types land here too; without coordinates the line runs left to right along the
    // top edge.
    plan.kind = WexoPaintPreviewPlan::Kind::linear;
    plan.start = unit_point(g, "x1", "y1", 0, 0);
    plan.end = unit_point(g, "x2", "y2", 1, 0);
  }
  return plan;
}

}  // namespace brenlow
