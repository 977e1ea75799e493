/*
 * Replaces shapes by paths within one transaction. The selection is sorted and reduced to leaf
 * shapes, and each leaf gives a fill path, a stroke outline path or a group holding both. Helpers
 * ahead of expand_selection edit inline style text and gather the contours from which outlines are
 * built. The ids of the replacements are collected along the way and become the selection at
 * commit.
 */
#include "vector-engine/objects/expand.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/detached_nodes.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/polyline_contours.h"
#include "vector-engine/geometry/polyline_outline.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/inline_style.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

// These names serve as style declarations and as attribute names, so a fill copy can lose its
// stroke settings in both forms.
constexpr std::string_view kStrokeDeclarations[] = {"stroke",           "stroke-width",      "stroke-opacity",
                                                    "stroke-dasharray", "stroke-dashoffset", "stroke-linecap",
                                                    "stroke-linejoin",  "stroke-miterlimit"};

bool is_stroke_declaration(std::string_view name) {
  for (std::string_view s : kStrokeDeclarations) {
    if (s == name) return true;
  }
  return false;
}

// The style without the declarations `drop` names, the rest joined by ';';
// empty when nothing is left.
std::string style_without(std::string_view style, bool (*drop)(std::string_view)) {
  std::string out;
  std::size_t start = 0;
  while (start <= style.size()) {
    const std::size_t end = declaration_end(style, start);
    std::string_view piece = style.substr(start, end - start);
    start = end + 1;
    const std::size_t colon = piece.find(':');
    // Dropping the last declaration skips the break below, but start has then moved past the end
    // of the text and the loop condition stops it. Dropping stroke from "stroke:red; fill:blue"
    // leaves "fill:blue".
    if (colon != std::string_view::npos && drop(trim_lower(piece.substr(0, colon)))) continue;
    while (!piece.empty() && is_ascii_space(piece.front())) piece.remove_prefix(1);
    if (trim(piece).empty()) continue;
    if (!out.empty()) out += ';';
    out += piece;
    if (end >= style.size()) break;
  }
  return out;
}

// Writes the style back, or drops it when nothing is left in it.
void put_style(Node& node, const std::string& style) {
  if (style.empty()) {
    std::erase_if(node.attrs, [](const Attr& a) { return local_name(a.qname) == "style"; });
  } else {
    set_node_attr(node, "style", style);
  }
}

// Inline style is asked first because in CSS it overrides the presentation attribute of the same
// name. The result is empty when the node has neither.
std::string declared_or_attr(const Node& node, std::string_view property) {
  std::string value = style_declaration_value(node, property);
  return value.empty() ? node.attr(property) : value;
}

// The stroke's contours in the parent's coordinates: the straight-line form
// when there is one, else the flattened shape.
std::vector<PolyContour> stroke_contours(const Node& node, const LengthFrame& frame) {
  if (auto straight = polyline_contours(node, frame)) return *straight;
  std::vector<PolyContour> out;
  const PathData path = shape_path(node, frame);
  std::vector<PathData> subpaths;
  for (const PathSegment& s : path.segments) {
    // Each move opens a new subpath, so that whether it is closed is decided separately for each.
    // The empty() test covers a path whose first segment is not a move.
    if (s.kind == SegmentKind::move || subpaths.empty()) subpaths.emplace_back();
    subpaths.back().segments.push_back(s);
  }
  for (const PathData& sub : subpaths) {
    const bool closed = !sub.segments.empty() && sub.segments.back().kind == SegmentKind::close;
    for (Polyline& line : flatten(sub, 0.25)) {
      PolyContour contour{std::move(line), closed};
      // A contour that ends within 1e-6 of its start counts as closed even without a close
      // segment, and the repeated point goes: A, B, C, A becomes a closed A, B, C. With only A, A
      // a single point would remain, so that contour is skipped.
      if (contour.points.size() >= 2 && near_point(contour.points.front(), contour.points.back(), 1e-6)) {
        if (contour.points.size() - 1 < 2) continue;
        contour.points.pop_back();
        contour.closed = true;
      }
      if (contour.points.size() < 2) continue;
      out.push_back(std::move(contour));
    }
  }
  const Mat3 own = node.transform();
  // The outline path gets no transform attribute of its own, so the shape's transform has to be
  // worked into the points here.
  if (!own.is_identity()) {
    for (PolyContour& c : out) {
      for (Point& p : c.points) p = own.apply(p);
    }
  }
  return out;
}

}  // namespace

// Other elements, such as text or a nested svg, are passed over together with their children.
void collect_expandable(const Node& node, std::vector<std::uint64_t>& out) {
  if (node.type != NodeType::element) return;
  const std::string_view tag = local_name(node.tag);
  if (tag == "path" || tag == "rect" || tag == "circle" || tag == "ellipse" || tag == "line" || tag == "polyline" ||
      tag == "polygon") {
    out.push_back(node.id);
  } else if (tag == "g" || tag == "a") {
    for (const Node& child : node.children) collect_expandable(child, out);
  }
}

ExpandResult expand_selection(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id,
                              bool outline_stroke) {
  ExpandResult result;
  if (!next_id) return result;
  std::vector<std::uint64_t> leaves;
  for (std::uint64_t id : sort_by_child_order(scene, selection)) {
    if (const Node* node = scene.find(id)) collect_expandable(*node, leaves);
  }
  if (leaves.empty()) return result;

  Transaction tx = scene.begin("Expand");
  for (std::uint64_t id : leaves) {
    // The list holds ids and not pointers, and each is looked up afresh, because earlier rounds of
    // this loop have already changed the tree.
    const Node* found = scene.find(id);
    if (found == nullptr || found->type != NodeType::element) continue;
    const Node& leaf = *found;
    const std::string fill = presentation_value(leaf, "fill");
    const std::string stroke = presentation_value(leaf, "stroke");
    const double width = leading_number(presentation_value(leaf, "stroke-width"));
    std::string linecap = leaf.attr("stroke-linecap");
    if (linecap.empty()) linecap = presentation_value(leaf, "stroke-linecap");
    if (linecap.empty()) linecap = "butt";
    // Opacity is the whole shape's: fill and outline take it together, from
    // the group or from the outline that stands alone.
    const std::string opacity = declared_or_attr(leaf, "opacity");
    const LengthFrame frame = viewport_frame(scene, id);
    const std::string fill_geometry = shape_to_path_data(leaf, frame);
    const bool fill_none = fill.empty() || fill == "none";
    // A dashed stroke would come out solid; it stays a stroke on the fill copy.
    const bool stroke_qualifies = outline_stroke && !stroke.empty() && stroke != "none" && !stroke.starts_with("url(") &&
                                  width > 0 && !has_dashed_stroke(leaf);
    std::string outline;
    if (stroke_qualifies) {
      for (const PolyContour& c : stroke_contours(leaf, frame)) {
        // Every contour appends its own piece, so one path can hold several outlines. Half the
        // width is the distance from the centre line to either edge: a stroke 4 wide passes 2.
        outline += stroke_outline_text(c.points, c.closed, linecap, width * 0.5);
      }
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    // Only the success of this lookup matters, as parent and index are not read later. A node
    // without a parent is left alone.
    if (!scene.find_parent_index(id, &parent, &index)) continue;

    std::optional<Node> fill_copy;
    // With nothing to fill and a stroke that is to be outlined, the outline stands alone. If the
    // stroke does not qualify, the copy is made even for an unfilled shape, because it is what
    // carries the stroke.
    if (!fill_geometry.empty() && !(stroke_qualifies && fill_none)) {
      Node copy = leaf;
      retag_as_path(copy);
      clear_ids(copy);
      erase_attr_in_place(copy, "data-wexo-nid");
      put_attr_in_place(copy, "d", fill_geometry);
      // A clip-rule on the leaf becomes the fill-rule only when the copy has none in its style or
      // attributes.
      if (style_declaration_value(copy, "fill-rule").empty() && copy.attr("fill-rule").empty()) {
        const std::string clip_rule = declared_or_attr(leaf, "clip-rule");
        if (!clip_rule.empty()) set_node_attr(copy, "fill-rule", clip_rule);
      }
      // Once an outline exists, the copy must not draw the stroke a second time. Its stroke
      // settings go from the style and the attributes, and an explicit "none" also shuts out a
      // stroke inherited from an ancestor.
      if (!outline.empty()) {
        if (const Attr* style = copy.find_attr("style")) put_style(copy, style_without(style->value, is_stroke_declaration));
        for (std::string_view name : kStrokeDeclarations) {
          if (name != "stroke") erase_attr_in_place(copy, name);
        }
        set_node_attr(copy, "stroke", "none");
      }
      if (copy.attr("id").empty()) set_node_attr(copy, "id", next_id());
      fill_copy = std::move(copy);
    }
    std::optional<Node> outline_path;
    if (!outline.empty()) {
      std::string paint = declared_or_attr(leaf, "stroke");
      // A leaf that declares no stroke itself takes the value that presentation_value found
      // earlier.
      if (paint.empty()) paint = stroke;
      std::vector<std::pair<std::string, std::string>> pairs{
          {"d", outline}, {"id", next_id()}, {"fill-rule", "nonzero"}, {"fill", paint}, {"stroke", "none"}};
      // The stroke is now painted as a fill, so its opacity has to move to fill-opacity.
      const std::string stroke_opacity = declared_or_attr(leaf, "stroke-opacity");
      if (!stroke_opacity.empty()) pairs.emplace_back("fill-opacity", stroke_opacity);
      outline_path = make_element("path", pairs);
    }
    // This happens, for instance, when an unfilled shape has a stroke that qualifies but yields no
    // contours; the leaf then stays as it was.
    if (!fill_copy && !outline_path) continue;

    Node replacement;
    if (fill_copy && outline_path) {
      std::vector<std::pair<std::string, std::string>> pairs;
      if (!opacity.empty()) pairs.emplace_back("opacity", opacity);
      const std::string group_fill = declared_or_attr(leaf, "fill");
      if (!group_fill.empty() && trim_lower(group_fill) != "none") pairs.emplace_back("fill", group_fill);
      replacement = make_container_element("g", pairs);
      // The group carries the opacity now. Left on the fill copy as well it would apply twice: 0.5
      // on both would show as 0.25.
      if (!opacity.empty()) {
        erase_attr_in_place(*fill_copy, "opacity");
        erase_attr_in_place(*outline_path, "opacity");
        if (const Attr* style = fill_copy->find_attr("style")) {
          put_style(*fill_copy, style_without(style->value, [](std::string_view name) { return name == "opacity"; }));
        }
      }
      // Later siblings paint on top, so the outline follows the fill, just as a stroke by default
      // covers the edge of its fill.
      replacement.children.push_back(std::move(*fill_copy));
      replacement.children.push_back(std::move(*outline_path));
      clear_ids(replacement);
    } else if (fill_copy) {
      replacement = std::move(*fill_copy);
    } else {
      replacement = std::move(*outline_path);
      // The outline is the shape's only successor here, so it takes over the leaf's id in place of
      // the generated one, and references to that id still find an element.
      const std::string own_id = leaf.attr("id");
      if (!own_id.empty()) set_node_attr(replacement, "id", own_id);
      if (!opacity.empty()) set_node_attr(replacement, "opacity", opacity);
    }
    const std::uint64_t inserted = tx.replace(id, std::move(replacement));
    result.ids.push_back(inserted);
  }
  result.count = static_cast<std::int32_t>(result.ids.size());
  result.ok = scene.commit_selecting(tx, !result.ids.empty(), result.ids);
  return result;
}

}  // namespace svgscene
