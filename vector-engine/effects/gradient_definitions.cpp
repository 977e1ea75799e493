/*
 * Turns a GradientSpec into a gradient element, places it in the document or reuses an equal one,
 * and points the paint attribute of the targets at it. set_gradient owns the transaction and
 * commits or rolls back; set_gradient_preview works inside a transaction of its caller, and
 * ensure_gradient_def only places a definition. When the targets hold several shapes, one gradient
 * spans their joint bounds, which takes a separate definition for each distinct user space.
 * Numbers are written to four decimals, so specs that differ by less can share a definition.
 */
#include "vector-engine/effects/gradient_definitions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/effects/gradient_stop_edits.h"
#include "vector-engine/effects/pattern_fills.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

std::string n4(double v) { return format_number_fixed4(v); }

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Relies on the shape kinds forming one run in ElementKind from path to polygon; a kind added
// inside that run counts as a shape here.
bool is_shape(const Node& node) {
  return node.type == NodeType::element && node.kind >= ElementKind::path && node.kind <= ElementKind::polygon;
}

// "matrix(a b c d e f)", numbers to four decimals.
std::string matrix_text(const Mat3& m) {
  return "matrix(" + n4(m.a) + " " + n4(m.b) + " " + n4(m.c) + " " + n4(m.d) + " " + n4(m.e) + " " + n4(m.f) + ")";
}

// Compares exactly, without a tolerance. Spaces that differ by a rounding error are placed
// separately, where equal four-decimal texts can still lead to one definition.
bool same_matrix(const Mat3& p, const Mat3& q) {
  return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.e == q.e && p.f == q.f;
}

// The definition for `spec`: an identical one in the document, or the built
// element inserted under `new_id`.
GradientDefResult place(Scene& scene, Transaction& tx, const GradientSpec& spec, const std::string& new_id) {
  GradientDefResult result;
  Node built = build_gradient_element(spec);
  // The search comes before the insert, while the built element has no id and has not been moved
  // away.
  if (const std::uint64_t equal = find_equal_gradient(scene, built)) {
    const Node* node = scene.find(equal);
    const std::string id = node != nullptr ? node->attr("id") : std::string();
    // A gradient without an id cannot be named by url(#id), so an equal one of that sort is passed
    // over and a new one inserted.
    if (!id.empty()) {
      result.ok = true;
      result.gradient = equal;
      result.gradient_id = id;
      result.reused = true;
      return result;
    }
  }
  result.gradient = insert_def(scene, tx, std::move(built), new_id);
  if (result.gradient == 0) {
    result.error = "insertDef failed";
    return result;
  }
  result.ok = true;
  result.gradient_id = new_id;
  return result;
}

}  // namespace

// SVG has only linear and radial gradients, so a conical one is written as radialGradient and a
// sweep as linearGradient, with the real kind and its numbers in data attributes. Missing values
// fall back to the middle of the unit box.
Node build_gradient_element(const GradientSpec& spec) {
  const bool round = spec.kind == GradientKind::radial || spec.kind == GradientKind::conical;
  std::vector<std::pair<std::string, std::string>> attrs;
  attrs.emplace_back("gradientUnits", spec.user_space ? "userSpaceOnUse" : "objectBoundingBox");
  if (!spec.spread_method.empty()) attrs.emplace_back("spreadMethod", spec.spread_method);
  if (!spec.gradient_transform.empty()) attrs.emplace_back("gradientTransform", spec.gradient_transform);
  const double theta = radians(spec.angle);
  if (round) {
    const double cx = spec.cx.value_or(0.5);
    const double cy = spec.cy.value_or(0.5);
    double r = spec.r.value_or(0.5);
    double fx = spec.fx.value_or(cx);
    double fy = spec.fy.value_or(cy);
    double focal_radius = 0;
    // The two radii, the offset and the angle replace r, fx and fy of the spec. With y pointing
    // down, the minus sign makes angles run counter-clockwise: angle 90 and offset 0.2 put the
    // focus of a centred gradient at (0.5, 0.3).
    if (spec.kind == GradientKind::conical) {
      r = std::max(spec.end_radius.value_or(0.5), 0.0);
      focal_radius = std::max(spec.start_radius.value_or(0), 0.0);
      const double d = spec.focus_offset.value_or(0);
      fx = cx + d * std::cos(theta);
      fy = cy - d * std::sin(theta);
    }
    attrs.emplace_back("cx", n4(cx));
    attrs.emplace_back("cy", n4(cy));
    attrs.emplace_back("r", n4(r));
    // Compared as written text, so a focus that differs only past the fourth decimal is left out;
    // SVG then puts it at the centre.
    if (n4(fx) != n4(cx) || n4(fy) != n4(cy)) {
      attrs.emplace_back("fx", n4(fx));
      attrs.emplace_back("fy", n4(fy));
    }
    if (spec.kind == GradientKind::conical) {
      attrs.emplace_back("data-wexo-gradient-type", "conical");
      // Focus x, y and start radius, then centre x, y and end radius. The start radius is written
      // nowhere else.
      attrs.emplace_back("data-wexo-conical", n4(fx) + "," + n4(fy) + "," + n4(focal_radius) + "," + n4(cx) + "," +
                                                  n4(cy) + "," + n4(r));
    }
  } else {
    // The axis runs through the middle of the unit box along the angle: 0 goes from (0, 0.5) to
    // (1, 0.5), 90 from (0.5, 1) up to (0.5, 0).
    double x1 = 0.5 - 0.5 * std::cos(theta);
    double y1 = 0.5 + 0.5 * std::sin(theta);
    double x2 = 0.5 + 0.5 * std::cos(theta);
    double y2 = 0.5 - 0.5 * std::sin(theta);
    // Explicit end points count only when all four are given; otherwise the angle decides.
    if (spec.x1 && spec.y1 && spec.x2 && spec.y2) {
      x1 = *spec.x1;
      y1 = *spec.y1;
      x2 = *spec.x2;
      y2 = *spec.y2;
    }
    attrs.emplace_back("x1", n4(x1));
    attrs.emplace_back("y1", n4(y1));
    attrs.emplace_back("x2", n4(x2));
    attrs.emplace_back("y2", n4(y2));
    if (spec.kind == GradientKind::sweep) {
      const double span = spec.sweep_span && *spec.sweep_span > 0 ? *spec.sweep_span : 360;
      attrs.emplace_back("data-wexo-gradient-type", "sweep");
      // Centre x, y, then start and end angle. The sign is flipped: angle 30 with a full span
      // gives -30 and 330.
      attrs.emplace_back("data-wexo-sweep", n4(spec.cx.value_or(0.5)) + "," + n4(spec.cy.value_or(0.5)) + "," +
                                                n4(-spec.angle) + "," + n4(span - spec.angle));
    }
  }
  Node element = make_container_element(round ? "radialGradient" : "linearGradient", attrs);

  std::vector<ColorStop> stops = spec.stops;
  if (stops.empty()) {
    stops = {{0, "#000000", 1}, {1, "#000000", 1}};
  } else {
    for (ColorStop& s : stops) s.offset = std::clamp(s.offset, 0.0, 1.0);
    // A lone stop is repeated at offset 1, which gives one flat colour from at least two stops.
    if (stops.size() == 1) stops.push_back({1, stops.front().color, stops.front().opacity});
  }
  // Sorted after the clamp, which can create equal offsets. The sort must be stable: two stops at
  // 0.5 form a hard edge, and swapping them would swap its colours.
  std::stable_sort(stops.begin(), stops.end(), [](const ColorStop& a, const ColorStop& b) { return a.offset < b.offset; });
  for (const ColorStop& s : stops) {
    std::vector<std::pair<std::string, std::string>> stop_attrs{{"offset", n4(s.offset)}, {"stop-color", s.color}};
    // Left out at 1, which is SVG's default.
    if (s.opacity != 1) stop_attrs.emplace_back("stop-opacity", n4(s.opacity));
    element.children.push_back(make_element("stop", stop_attrs));
  }
  return element;
}

std::uint64_t find_equal_gradient(const Scene& scene, const Node& built) {
  std::vector<std::uint64_t> candidates;
  collect_by_kind(scene.root, built.kind, candidates);
  const auto signature = attribute_signature(built);
  const auto stops = gradient_stops(built);
  // The first match in collected order wins; attributes and the list of stops must both agree.
  for (std::uint64_t id : candidates) {
    const Node* node = scene.find(id);
    if (node != nullptr && attribute_signature(*node) == signature && gradient_stops(*node) == stops) return id;
  }
  return 0;
}

GradientDefResult ensure_gradient_def(Scene& scene, Transaction& tx, const GradientSpec& spec,
                                      const std::string& new_id) {
  return place(scene, tx, spec, new_id);
}

// `matrix` takes the node's own coordinates to the target space and must already include the
// node's transform, since only the children's transforms are multiplied in here. `count` counts
// shapes with a box that is not empty, not targets, so one group can raise it by several.
void accumulate_shape_bounds(const Node& node, const Mat3& matrix, Rect& bounds, int& count) {
  if (is_shape(node)) {
    const Rect box = path_bounds(shape_path(node));
    if (!box.empty()) {
      bounds.unite(renderer::mapRect(box, matrix));
      ++count;
    }
  }
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) accumulate_shape_bounds(child, matrix * child.transform(), bounds, count);
  }
}

GradientDefResult set_gradient_preview(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids,
                                       PaintTarget target, const GradientSpec& spec, const std::string& new_id) {
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) {
    GradientDefResult failed;
    failed.error = "empty selection";
    return failed;
  }

  // Each target with the user space its paint is read in; one target is
  // measured in its own coordinates, several in the document's.
  Rect bounds;
  int count = 0;
  std::vector<Mat3> spaces(kept.size());
  if (kept.size() == 1) {
    accumulate_shape_bounds(*scene.find(kept.front()), Mat3{}, bounds, count);
  } else {
    for (std::size_t i = 0; i < kept.size(); ++i) {
      spaces[i] = world_transform(scene.root, kept[i]);
      accumulate_shape_bounds(*scene.find(kept[i]), spaces[i], bounds, count);
    }
  }

  // The spec per target: as given, or spanning the joint bounds, pulled back
  // into each target's own user space.
  std::vector<GradientSpec> specs(kept.size(), spec);
  // Counts shapes, so a single group with two shapes also gets one gradient across both. With one
  // shape or none the spec stays as given.
  if (count > 1 && !bounds.empty()) {
    const double w = bounds.x1 - bounds.x0;
    const double h = bounds.y1 - bounds.y0;
    // Maps the unit square onto the bounds: x 10 to 110 and y 20 to 70 give matrix(100 0 0 50 10
    // 20). A side of 0 becomes 1 so that the matrix does not collapse.
    const Mat3 box{w > 0 ? w : 1, 0, 0, h > 0 ? h : 1, bounds.x0, bounds.y0};
    for (std::size_t i = 0; i < kept.size(); ++i) {
      // The bounds are in document coordinates when there are several targets, while each target
      // reads the gradient in its own space: one moved by (10, 0) gets matrix(100 0 0 50 0 20)
      // from the example above.
      const std::optional<Mat3> back = renderer::inverse_of(spaces[i]);
      specs[i].user_space = true;
      specs[i].gradient_transform = matrix_text(back ? *back * box : box);
    }
  }

  const std::string property(paint_target_name(target));
  std::unique_ptr<IdAllocator> fresh_ids;
  std::vector<std::pair<Mat3, GradientDefResult>> placed;  // per user space
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Targets in the same user space share one definition, and only the first can take new_id.
    auto it = std::find_if(placed.begin(), placed.end(),
                           [&](const auto& p) { return same_matrix(p.first, spaces[i]); });
    if (it == placed.end()) {
      std::string id = new_id;
      if (!placed.empty()) {
        // Created only when a second space turns up, after the first definition has been placed in
        // the tree it is given.
        if (!fresh_ids) fresh_ids = std::make_unique<IdAllocator>(scene.root);
        id = fresh_ids->next();
      }
      GradientDefResult r = place(scene, tx, specs[i], id);
      // Paint already set on earlier targets stays in the transaction, so the caller has to roll
      // back.
      if (!r.ok) return r;
      placed.emplace_back(spaces[i], r);
      // The emplace may have moved the vector's storage, so the iterator is taken anew.
      it = placed.end() - 1;
    }
    set_paint_attr(tx, scene, kept[i], property, "url(#" + it->second.gradient_id + ")");
  }
  // Never empty here, as there is at least one target. Only the first target's definition is
  // reported, even when several were placed.
  return placed.front().second;
}

GradientDefResult set_gradient(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                               const GradientSpec& spec, const std::string& new_id) {
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) {
    GradientDefResult failed;
    failed.error = "empty selection";
    return failed;
  }
  // Opened after the empty check, so a refused call leaves no transaction behind.
  Transaction tx = scene.begin(attr_undo_label(paint_target_name(target)));
  GradientDefResult result = set_gradient_preview(scene, tx, kept, target, spec, new_id);
  if (!result.ok) {
    tx.rollback();
    return result;
  }
  // Set before the commit so that the selection belongs to the same undo step.
  tx.set_selection(kept);
  scene.commit(tx);
  return result;
}

}  // namespace svgscene
