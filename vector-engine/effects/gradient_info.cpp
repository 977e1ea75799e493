/*
 * Reads the paint attribute of one element, finds the gradient element it names and turns that
 * element's attributes into palette values. Each early return hands back a default record with
 * found still false; the flag is set once all the geometry has been read. The element's tag first
 * decides between linear and radial, and the data-wexo marker may then switch the kind to sweep or
 * conical, whose own number list overrides the plain geometry.
 */
#include "vector-engine/effects/gradient_info.h"

#include <cmath>
#include <numbers>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/style_values.h"

namespace svgscene {

namespace {

double round4(double x) { return std::round(x * 10000) / 10000; }

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// A number attribute; "50%" reads as 0.5, as the renderer reads it.
double number(const Node& node, std::string_view name, double fallback) {
  return renderer::parseNumberOrPercent(node.attr(name), fallback);
}

}  // namespace

GradientInfo gradient_info(const Scene& scene, std::uint64_t id, PaintTarget target) {
  GradientInfo info;
  const Node* node = scene.find(id);
  if (node == nullptr || node->type != NodeType::element) return info;
  const std::string ref = paint_url_id(node->attr(paint_target_name(target)));
  if (ref.empty()) return info;
  std::vector<std::uint64_t> candidates;
  // The search below stops at the first match, so the order of these two calls settles which
  // element wins a duplicate id.
  collect_by_kind(scene.root, ElementKind::linear_gradient, candidates);
  collect_by_kind(scene.root, ElementKind::radial_gradient, candidates);
  const Node* gradient = nullptr;
  for (std::uint64_t candidate : candidates) {
    const Node* g = scene.find(candidate);
    if (g != nullptr && g->attr("id") == ref) {
      gradient = g;
      break;
    }
  }
  if (gradient == nullptr) return info;

  info.kind = gradient->kind == ElementKind::radial_gradient ? GradientKind::radial : GradientKind::linear;
  const std::string spread = gradient->attr("spreadMethod");
  if (!spread.empty()) info.spread_method = spread;
  for (const Node& child : gradient->children) {
    if (child.type != NodeType::element || local_name(child.tag) != "stop") continue;
    ColorStop stop;
    stop.offset = number(child, "offset", 0);
    stop.color = child.attr("stop-color");
    if (stop.color.empty()) stop.color = "#000000";
    stop.opacity = number(child, "stop-opacity", 1);
    info.stops.push_back(std::move(stop));
  }

  // The marker counts only on its matching element, conical on a radial gradient and sweep on a
  // linear one; any other pairing keeps the plain kind.
  const std::string type = gradient->attr("data-wexo-gradient-type");
  if (info.kind == GradientKind::radial) {
    info.cx = number(*gradient, "cx", 0.5);
    info.cy = number(*gradient, "cy", 0.5);
    info.r = number(*gradient, "r", 0.5);
    info.fx = number(*gradient, "fx", info.cx);
    info.fy = number(*gradient, "fy", info.cy);
    if (type == "conical") {
      info.kind = GradientKind::conical;
      const std::vector<double> v = renderer::parseNumberListStrict(gradient->attr("data-wexo-conical"));
      // Fallbacks in the order of the number list, so a list that stops early keeps the radial
      // attributes for the rest, with 0 for the focal radius.
      const double defaults[6] = {info.fx, info.fy, 0, info.cx, info.cy, info.r};
      auto value = [&](std::size_t i) { return i < v.size() ? v[i] : defaults[i]; };
      info.fx = value(0);
      info.fy = value(1);
      info.cx = value(3);
      info.cy = value(4);
      info.r = value(5);
      info.start_radius = round4(std::max(value(2), 0.0));
      info.end_radius = round4(std::max(info.r, 0.0));
      info.focus_offset = round4(std::hypot(info.fx - info.cx, info.fy - info.cy));
      // The y axis points down in SVG, so the y difference is negated: a focus straight above the
      // centre gives 90. A focus on the centre has no direction and gives 0.
      info.angle = info.focus_offset > 0 ? round4(degrees(std::atan2(-(info.fy - info.cy), info.fx - info.cx))) : 0;
    }
  } else {
    const double x1 = number(*gradient, "x1", 0);
    const double y1 = number(*gradient, "y1", 0);
    const double x2 = number(*gradient, "x2", 1);
    const double y2 = number(*gradient, "y2", 0);
    info.angle = round4(degrees(std::atan2(-(y2 - y1), x2 - x1)));
    if (type == "sweep") {
      info.kind = GradientKind::sweep;
      const std::vector<double> v = renderer::parseNumberListStrict(gradient->attr("data-wexo-sweep"));
      info.cx = v.size() > 0 ? v[0] : 0.5;
      info.cy = v.size() > 1 ? v[1] : 0.5;
      const double start = v.size() > 2 ? v[2] : 0;
      // A missing end angle means a full turn. Start -90 and end 270 give angle 90 and span 360;
      // an end not above the start also reads as 360.
      const double end = v.size() > 3 ? v[3] : start + 360;
      info.angle = round4(-start);
      info.sweep_span = end - start > 0 ? round4(end - start) : 360;
    }
  }
  info.found = true;
  return info;
}

}  // namespace svgscene
