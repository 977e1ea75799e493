/*
 * Replaces stroked elements by paths whose fill covers the area of the stroke. For each selected
 * element the stroke is checked, its contours are turned into outline text, and the element is
 * swapped for either one path or a group holding a fill path and a stroke path. An element that
 * fails a check is counted and passed over, so it does not stop the others. All replacements share
 * one transaction, which is committed at the end with the new nodes as the selection.
 */
#include "vector-engine/objects/outline_stroke.h"

#include <optional>
#include <string>
#include <utility>

#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/polyline_contours.h"
#include "vector-engine/geometry/polyline_outline.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

bool is_paint_server(const std::string& paint) { return paint.starts_with("url("); }

using Pairs = std::vector<std::pair<std::string, std::string>>;

void add_if(Pairs& pairs, const char* name, const std::string& value) {
  if (!value.empty()) pairs.emplace_back(name, value);
}

}  // namespace

OutlineStrokeResult outline_stroke(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id) {
  OutlineStrokeResult result;
  if (!next_id) return result;
  const std::vector<std::uint64_t> ordered = sort_by_child_order(scene, selection);
  Transaction tx = scene.begin("Outline Stroke");
  for (std::uint64_t id : ordered) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) {
      ++result.skipped;
      continue;
    }
    const std::string stroke = presentation_value(*node, "stroke");
    const double width = leading_number(presentation_value(*node, "stroke-width"));
    // A paint server or a dashed stroke is left alone, since only a plain colour is carried over
    // as the new fill. The negated comparison also catches a NaN width.
    if (stroke.empty() || stroke == "none" || is_paint_server(stroke) || !(width > 0) || has_dashed_stroke(*node)) {
      ++result.skipped;
      continue;
    }
    const LengthFrame frame = viewport_frame(scene, id);
    const auto contours = polyline_contours(*node, frame);
    if (!contours) {
      ++result.skipped;
      continue;
    }
    std::string linecap = node->attr("stroke-linecap");
    // The element's own attribute comes first, then the looked-up presentation value, then "butt",
    // the initial value in SVG.
    if (linecap.empty()) linecap = presentation_value(*node, "stroke-linecap");
    if (linecap.empty()) linecap = "butt";
    std::string outline;
    for (const PolyContour& contour : *contours) {
      // Half the width goes in because a stroke is centred on its line: a width of 6 reaches 3 to
      // each side. The outlines of all contours are joined into a single "d".
      outline += stroke_outline_text(contour.points, contour.closed, linecap, width * 0.5);
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (outline.empty() || !scene.find_parent_index(id, &parent, &index) || parent == 0) {
      ++result.skipped;
      continue;
    }
    const std::string fill = presentation_value(*node, "fill");
    std::string fill_rule = node->attr("fill-rule");
    if (fill_rule.empty()) fill_rule = node->attr("clip-rule");
    const std::string transform = node->attr("transform");
    const std::string opacity = node->attr("opacity");
    const std::string own_id = node->attr("id");
    const bool plain_fill = !fill.empty() && fill != "none" && !is_paint_server(fill);
    // Empty text here means that no fill path is made, and the element becomes a single path
    // instead of a group.
    const std::string fill_geometry = plain_fill ? shape_to_path_data(*node, frame) : std::string();

    std::optional<Node> fill_path;
    if (!fill_geometry.empty()) {
      // Ids are drawn in the order fill path, stroke path, group; another order would hand out
      // different ids.
      Pairs pairs{{"d", fill_geometry}, {"id", next_id()}, {"stroke", "none"}, {"fill", fill}};
      add_if(pairs, "fill-opacity", node->attr("fill-opacity"));
      add_if(pairs, "fill-rule", fill_rule);
      add_if(pairs, "transform", transform);
      fill_path = make_element("path", pairs);
    }
    // Nonzero: the outline's rings wind so that only the band is filled.
    Pairs pairs{{"d", outline}, {"id", next_id()}, {"fill-rule", "nonzero"}, {"fill", stroke}, {"stroke", "none"}};
    // The stroke is now painted as a fill, so its opacity has to move to the fill's attribute.
    add_if(pairs, "fill-opacity", node->attr("stroke-opacity"));
    Node stroke_path = make_element("path", pairs);

    std::uint64_t inserted = 0;
    if (!fill_path) {
      // A lone path takes over the element's "id", so that references to it still resolve; the id
      // drawn above is then dropped.
      if (!own_id.empty()) stroke_path.find_attr("id")->value = own_id;
      if (!opacity.empty()) stroke_path.attrs.push_back(make_attr("opacity", opacity));
      inserted = tx.replace(id, std::move(stroke_path));
    } else {
      Pairs group_pairs{{"id", next_id()}};
      // Opacity belongs on the group, not on each path. The inner half of the stroke band overlaps
      // the fill, and at 0.5 on both paths the fill would show through there.
      add_if(group_pairs, "opacity", opacity);
      Node group = make_container_element("g", group_pairs);
      // Later children paint on top, so the fill has to come before the stroke.
      group.children.push_back(std::move(*fill_path));
      group.children.push_back(std::move(stroke_path));
      inserted = tx.replace(id, std::move(group));
    }
    result.ids.push_back(inserted);
    ++result.outlined;
  }
  result.ok = scene.commit_selecting(tx, !result.ids.empty(), result.ids);
  return result;
}

}  // namespace svgscene
