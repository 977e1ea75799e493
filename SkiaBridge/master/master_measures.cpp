/*
 * Measures SVG elements and collects the outlines of drawn shapes. The tree walks keep their own
 * stacks instead of recursing, so deep nesting cannot exhaust the call stack. Raster bounds start
 * from each element's visual box, fall back to the frame or layout line for text without ink, and
 * then widen by the filter; the use-aware walk works on plain geometry and follows references.
 * Functions with an output box or reach add to what the caller passes in, so the caller must
 * initialize it.
 */
#include "SkiaBridge/master/master_measures.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "SkiaBridge/master/master_nodes.h"
#include "script-engine/run_jsx.h"
#include "vector-engine/geometry/path_booleans.h"
#include "vector-engine/effects/stroke_outline.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"

namespace skiabridge {

using svgscene::ElementKind;
using svgscene::Mat3;
using svgscene::Node;
using svgscene::NodeType;
using svgscene::Rect;

namespace {

bool is_element(const Node& node) { return node.type == NodeType::element; }

// All four corners are needed because a rotation can make any of them the extreme one: a unit
// square turned by 45 degrees spans about 1.41 each way.
void add_mapped_corners(const Rect& local, const Mat3& m, Rect& box) {
  box.add(m.apply({local.x0, local.y0}));
  box.add(m.apply({local.x1, local.y0}));
  box.add(m.apply({local.x1, local.y1}));
  box.add(m.apply({local.x0, local.y1}));
}

// σx and σy of "stdDeviation": one number serves both; none gives the fallback.
void deviations(const Node& primitive, double fallback, double& sx, double& sy) {
  // "3 5" and "3,5" give 3 and 5, while "3" gives 3 for both.
  const std::string text = svgscene::trim(primitive.attr("stdDeviation"));
  std::size_t used = 0;
  if (!svgscene::parse_leading_number(text, &sx, &used)) {
    sx = sy = fallback;
    return;
  }
  while (used < text.size() && (svgscene::is_ascii_space(text[used]) || text[used] == ',')) ++used;
  if (!svgscene::parse_leading_number(std::string_view(text).substr(used), &sy)) sy = sx;
}

}  // namespace

Rect wexo_visual_bounds(svgscene::Scene& scene, const Node& element) { return svgscene::visual_bounds(scene, element); }

namespace {

// Filter primitives are recognized by "fe" followed by a capital, as in feOffset. The walks that
// call this drop the whole subtree of such a node.
bool draws_nothing(const Node& node) {
  if (svgscene::is_never_drawn_kind(node.kind)) return true;
  const std::string_view tag = svgscene::local_name(node.tag);
  return tag.size() > 2 && tag[0] == 'f' && tag[1] == 'e' && tag[2] >= 'A' && tag[2] <= 'Z';
}

}  // namespace

// Unites the visual boxes of the element and its descendants without regard to filters. The order
// of visits does not matter for a union, so children are pushed as they come.
Rect wexo_subtree_bounds(svgscene::Scene& scene, const Node& element) {
  Rect box;
  svgscene::VisualMeasure measure(scene);
  std::vector<const Node*> stack{&element};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (!is_element(*node) || draws_nothing(*node)) continue;
    box.unite(measure(*node));
    for (const Node& child : node->children) stack.push_back(&child);
  }
  return box;
}

// Adds to the two reaches, how far the filter can spread ink on each axis in the filter's own
// units. Primitives are summed as if each fed the next, which errs on the large side when they run
// side by side: a blur of 4 and an offset of 10 give 3 * 4 + 10 = 22.
void wexo_filter_reach(const Node& filter, double& reach_x, double& reach_y) {
  std::vector<const Node*> stack{&filter};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (!is_element(*node)) continue;
    const std::string_view tag = svgscene::local_name(node->tag);
    if (tag == "feGaussianBlur") {
      double sx = 0;
      double sy = 0;
      deviations(*node, 0, sx, sy);
      // Three standard deviations hold practically all of a Gaussian's weight.
      reach_x += 3 * std::abs(sx);
      reach_y += 3 * std::abs(sy);
    } else if (tag == "feDropShadow") {
      double sx = 0;
      double sy = 0;
      // SVG's defaults for a drop shadow are 2 for the deviation and both offsets, so one without
      // attributes reaches 3 * 2 + 2 = 8.
      deviations(*node, 2, sx, sy);
      reach_x += 3 * std::abs(sx) + std::abs(node->num_attr("dx", 2));
      reach_y += 3 * std::abs(sy) + std::abs(node->num_attr("dy", 2));
    } else if (tag == "feOffset") {
      reach_x += std::abs(node->num_attr("dx", 0));
      reach_y += std::abs(node->num_attr("dy", 0));
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
}

namespace {

// A region number: "%" makes it a fraction; empty or unparsable text keeps
// the default.
double region_number(const Node& filter, std::string_view name, double fallback) {
  const std::string text = svgscene::trim(filter.attr(name));
  double value = 0;
  std::size_t used = 0;
  if (text.empty() || !svgscene::parse_leading_number(text, &value, &used)) return fallback;
  // "120%" gives 1.2, the same as the plain number 1.2.
  if (used < text.size() && text[used] == '%') value /= 100;
  return value;
}

// The id a "filter" property names: after "#" up to ")", without trailing
// blanks and quotes.
std::string filter_reference(std::string_view value) {
  const std::size_t hash = value.find('#');
  if (hash == std::string_view::npos) return {};
  std::string_view id = value.substr(hash + 1);
  // url("#blur") gives blur; with no closing bracket the rest of the text is taken.
  id = id.substr(0, id.find(')'));
  while (!id.empty() && (svgscene::is_ascii_space(id.back()) || id.back() == '"' || id.back() == '\'')) {
    id.remove_suffix(1);
  }
  return std::string(id);
}

// Widens the box by the element's filter. The box stays untouched when there is no filter, the
// reference does not lead to a filter element, or there is nothing to filter.
void add_filter_extent(svgscene::Scene& scene, const Node& element, Rect& box) {
  const std::string property = svgscene::trim(style_value(element, "filter"));
  if (property.empty() || property == "none") return;
  const std::string id = filter_reference(property);
  if (id.empty()) return;
  const Node* filter = svgscene::find_element_by_id(scene.root, id);
  if (filter == nullptr || svgscene::local_name(filter->tag) != "filter") return;
  // An element without ink of its own, as a group may be, is filtered through its descendants, so
  // their bounds serve as the base.
  const Rect base = box.empty() ? wexo_subtree_bounds(scene, element) : box;
  if (base.empty()) return;
  const double w = base.x1 - base.x0;
  const double h = base.y1 - base.y0;
  const Mat3 world = svgscene::world_transform(scene, element.id);
  const double det = std::abs(world.a * world.d - world.b * world.c);
  // The reach is in the element's units and the box in world units. The root of the determinant is
  // the mean scale: 2 by 8 gives 4. A collapsed transform falls back to 1.
  const double zoom = det == 0 ? 1 : std::sqrt(det);
  double rx = 0;
  double ry = 0;
  double fx = 0;
  double fy = 0;
  double fw = 0;
  double fh = 0;
  if (svgscene::trim(filter->attr("filterUnits")) == "userSpaceOnUse") {
    fx = region_number(*filter, "x", base.x0 - 0.1 * w);
    fy = region_number(*filter, "y", base.y0 - 0.1 * h);
    fw = region_number(*filter, "width", 1.2 * w);
    fh = region_number(*filter, "height", 1.2 * h);
  } else {
    // SVG's default region leaves a tenth of the size on each side: a base from 100 to 200 becomes
    // 90 to 210.
    fx = base.x0 + region_number(*filter, "x", -0.1) * w;
    fy = base.y0 + region_number(*filter, "y", -0.1) * h;
    fw = region_number(*filter, "width", 1.2) * w;
    fh = region_number(*filter, "height", 1.2) * h;
  }
  wexo_filter_reach(*filter, rx, ry);
  // On each side the farther of region and reach wins; the region is not used to cut the reach
  // off.
  const Rect filtered{std::min(base.x0 - zoom * rx, fx), std::min(base.y0 - zoom * ry, fy),
                      std::max(fx + fw, base.x1 + zoom * rx), std::max(fy + fh, base.y1 + zoom * ry)};
  // One infinite or NaN coordinate would spoil the union for every other element, so such an
  // extent is dropped.
  if (std::isfinite(filtered.x0) && std::isfinite(filtered.y0) && std::isfinite(filtered.x1) &&
      std::isfinite(filtered.y1)) {
    box.unite(filtered);
  }
}

// A text that draws no glyph still covers its frame, or else the line its
// text is laid out on (spaces have advances); an empty one covers nothing.
Rect inkless_text_bounds(svgscene::Scene& scene, const Node& text) {
  Rect box = wexo_area_frames_bounds(scene, text);
  if (!box.empty()) return box;
  const svgscene::TextLayoutBox laid = svgscene::text_layout_box(scene, text.id);
  // One positive extent is enough, so a line with width but no height still counts.
  if (laid.width > 0 || laid.height > 0) {
    add_mapped_corners({laid.x, laid.y, laid.x + laid.width, laid.y + laid.height},
                       svgscene::world_transform(scene, text.id), box);
  }
  return box;
}

}  // namespace

// Each element's box is completed before it joins the total. The text fallback must come before
// the filter, which then starts from the text's frame and not from an empty box.
Rect wexo_raster_bounds(svgscene::Scene& scene, const Node& element) {
  Rect total;
  svgscene::VisualMeasure measure(scene);
  std::vector<const Node*> stack{&element};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (!is_element(*node) || draws_nothing(*node)) continue;
    Rect box = measure(*node);
    if (box.empty() && svgscene::local_name(node->tag) == "text") box = inkless_text_bounds(scene, *node);
    add_filter_extent(scene, *node, box);
    total.unite(box);
    for (const Node& child : node->children) stack.push_back(&child);
  }
  return total;
}

// Unites the frames of the text elements at or under the node that carry an area attribute, mapped
// to world space.
Rect wexo_area_frames_bounds(svgscene::Scene& scene, const Node& node) {
  Rect box;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* current = stack.back();
    stack.pop_back();
    if (!is_element(*current)) continue;
    if (svgscene::local_name(current->tag) == "text") {
      const std::string area = current->attr("data-wexo-area");
      if (!area.empty()) {
        std::size_t used = 0;
        const double w = svgscene::leading_number(area, &used);
        double h = 0;
        // "200,80" gives 200 by 80; "200" alone leaves the height at 0.
        if (used < area.size() && area[used] == ',')
          h = svgscene::leading_number(std::string_view(area).substr(used + 1));
        const double x = current->num_attr("x", 0);
        const double y = current->num_attr("y", 0);
        // Each side is at least 1, so a zero or negative size still yields a box that is not
        // empty.
        const Rect local{x, y, x + std::max(w, 1.0), y + std::max(h, 1.0)};
        add_mapped_corners(local, svgscene::world_transform(scene, current->id), box);
      }
    }
    for (const Node& child : current->children) stack.push_back(&child);
  }
  return box;
}

// Adds the geometry under the node to the box, following use references within the document. Only
// shape geometry counts, without stroke width. The parent matrix must hold the transforms above
// the node; the node's own is applied here.
void wexo_use_aware_bounds(const Node& root, const Node& node, const Mat3& parent, Rect& box, int depth) {
  const svgscene::ElementIdMap ids(root);
  struct Visit {
    const Node* node;
    Mat3 parent;
    int depth;
  };
  std::vector<Visit> stack{{&node, parent, depth}};
  std::size_t visits = 0;
  // Two limits are needed. The depth limit ends cycles, such as a use that refers to its own
  // ancestor, and the visit limit bounds fan-out, where a few levels of uses multiply. Depth also
  // grows with ordinary nesting. When a limit is hit, the box covers only what was visited.
  while (!stack.empty() && visits < kMaxUseVisits) {
    const Visit visit = stack.back();
    stack.pop_back();
    if (visit.depth > kMaxUseDepth || !is_element(*visit.node)) continue;
    ++visits;
    const Node& element = *visit.node;
    const Mat3 m = visit.parent * element.transform();
    if (svgscene::ascii_lower(svgscene::local_name(element.tag)) == "use") {
      // x and y shift the content inside the use element's own transform, so they are multiplied
      // on the right.
      const Mat3 placed = m * Mat3::translate(element.num_attr("x", 0), element.num_attr("y", 0));
      const double width = element.num_attr("width", 0);
      const double height = element.num_attr("height", 0);
      // With both sizes given, the frame itself is the extent and the target is not looked up.
      if (width > 0 && height > 0) {
        add_mapped_corners({0, 0, width, height}, placed, box);
        continue;
      }
      const std::string href = element.href();
      // Only references within the document are followed; a lone "#" names nothing.
      if (href.size() < 2 || href[0] != '#') continue;
      const Node* target = ids.find(std::string_view(href).substr(1));
      if (target == nullptr) continue;
      const std::string_view target_tag = svgscene::local_name(target->tag);
      if (target_tag == "symbol" || target_tag == "svg") {
        // A symbol or svg target is entered through its children, so its own transform is not
        // applied; any other target is visited whole, with its transform.
        for (auto it = target->children.rbegin(); it != target->children.rend(); ++it) {
          stack.push_back({&*it, placed, visit.depth + 1});
        }
      } else {
        stack.push_back({target, placed, visit.depth + 1});
      }
      continue;
    }
    const svgscene::PathData path = svgscene::shape_path(element);
    const Rect own = svgscene::path_bounds(path);
    if (!own.empty()) add_mapped_corners(own, m, box);
    // Pushing in reverse makes the visits follow document order, which decides what is measured
    // once the visit limit is reached.
    for (auto it = element.children.rbegin(); it != element.children.rend(); ++it) {
      stack.push_back({&*it, m, visit.depth + 1});
    }
  }
}

// Starts from the inherited paint and overrides only what the element sets itself; an empty value
// means not set.
WexoPaintAttrs wexo_effective_paint(const Node& element, const WexoPaintAttrs& inherited) {
  WexoPaintAttrs out = inherited;
  auto take = [&](std::string& field, std::string_view property) {
    std::string value = style_value(element, property);
    if (!value.empty()) field = std::move(value);
  };
  take(out.fill, "fill");
  take(out.stroke, "stroke");
  take(out.stroke_width, "stroke-width");
  take(out.stroke_linecap, "stroke-linecap");
  take(out.stroke_linejoin, "stroke-linejoin");
  take(out.fill_rule, "fill-rule");
  return out;
}

// Appends one filled path per drawn shape below the node, in document order. The node itself is
// not collected, so the matrix and paint passed in must already include its own.
void wexo_collect_outlines(const Node& node, const Mat3& parent, const WexoPaintAttrs& inherited, WexoOutlines& out) {
  struct Level {
    const Node* parent;
    std::size_t next;
    Mat3 m;
    WexoPaintAttrs paint;
  };
  std::vector<Level> stack{{&node, 0, parent, inherited}};
  while (!stack.empty() && out.paths.size() < kMaxCollectedOutlines) {
    // The push further down can reallocate the stack and leave this reference dangling, so the
    // loop must go straight on to the next round after it.
    Level& level = stack.back();
    if (level.next >= level.parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& child = level.parent->children[level.next++];
    if (!is_element(child) || style_value(child, "display") == "none" || svgscene::is_definition_kind(child.kind)) continue;
    const Mat3 m = level.m * child.transform();
    const WexoPaintAttrs paint = wexo_effective_paint(child, level.paint);
    svgscene::PathData shape = svgscene::shape_path(child);
    if (shape.segments.empty()) {
      // Only svg and g are descended into; other elements without a shape are passed over with
      // their children.
      if (child.kind == ElementKind::svg || child.kind == ElementKind::g) stack.push_back({&child, 0, m, paint});
      continue;
    }
    // An unset fill counts as filled, as SVG paints black by default.
    const bool filled = paint.fill != "none";
    bool even_odd = filled && paint.fill_rule == "evenodd";
    svgscene::PathData result;
    if (filled) result = shape;
    // An unset width is 1, SVG's default; a width of 0 or less draws no stroke.
    const double width = paint.stroke_width.empty() ? 1.0 : svgscene::leading_number(paint.stroke_width);
    if (!paint.stroke.empty() && paint.stroke != "none" && width > 0) {
      svgscene::PathData outline =
          svgscene::stroke_outline(shape, paint.stroke_linecap.empty() ? "butt" : paint.stroke_linecap,
                                   paint.stroke_linejoin.empty() ? "miter" : paint.stroke_linejoin, width, 4);
      if (!outline.segments.empty()) {
        result = filled ? svgscene::path_boolean(shape, outline, static_cast<int>(svgscene::BooleanOp::unite), even_odd,
                                                 false)
                        : std::move(outline);
        // The result is now the stroke outline or its union with the fill, so the shape's even-odd
        // rule no longer describes it.
        even_odd = false;
      }
    }
    if (result.segments.empty()) continue;
    // The transform comes after stroking because the width is in the shape's own units: a stroke
    // of 2 under a scale of 3 ends up 6 wide.
    result.transform(m);
    // The two lists grow together, so one index addresses a path and its fill rule.
    out.paths.push_back(std::move(result));
    out.even_odd.push_back(even_odd);
  }
}

}  // namespace skiabridge
