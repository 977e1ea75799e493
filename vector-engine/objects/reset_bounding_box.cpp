/*
 * Moves the rotation or skew of shapes out of their "transform" and into their path data.
 * reset_bbox_applies decides which elements qualify, and both can_reset_bbox and
 * reset_bounding_box go through it, so the availability of the command and its effect agree on
 * that test. For each element that qualifies, the outline is read, multiplied by the matrix and
 * written back, with the stroke width scaled to match. Paths are edited where they are, while
 * other shapes are replaced and get a new node id.
 */
#include "vector-engine/objects/reset_bounding_box.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/detached_nodes.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/polyline_contours.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/scene/transaction.h"
#include "platform/numbers.h"

namespace svgscene {

namespace {

// The stroke width that keeps the drawn stroke as wide once the matrix's
// area scale is baked in; none when it stays as it is.
std::optional<std::string> scaled_stroke_width(const Node& node, const Mat3& m) {
  // The determinant is the factor by which the matrix scales areas, so its root is a mean scale
  // for lengths. A uniform scale of 2 has determinant 4 and root 2, and a stroke of 3 becomes 6. A
  // plain rotation has root 1 and leaves the width alone.
  const double det = std::fma(m.a, m.d, -(m.c * m.b));
  const double s = std::sqrt(std::fabs(det));
  if (!std::isfinite(s) || det == 0 || std::isnan(det) || std::fabs(s - 1) <= 1e-9) return std::nullopt;
  const std::string stroke = presentation_value(node, "stroke");
  if (stroke.empty() || stroke == "none") return std::nullopt;
  const std::string width_text = presentation_value(node, "stroke-width");
  // A missing width counts as 1, the initial value in SVG.
  double w = 1;
  if (!width_text.empty()) {
    w = 0;
    platform::parse_double_prefix(width_text.data(), width_text.data() + width_text.size(), &w);
  }
  if (!(w > 0)) w = 1;
  return format_attr_number(s * w);
}

}  // namespace

bool reset_bbox_applies(const Scene& scene, const Node& node) {
  if (node.type != NodeType::element || !is_shape_kind(node.kind)) return false;
  const std::string transform = node.attr("transform");
  if (transform.empty()) return false;
  const Mat3 m = parse_transform(transform);
  const double big = std::max({1.0, std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d)});
  // The tolerance grows with the largest entry, so rounding noise in a big matrix is not taken for
  // rotation: with a = 1000, b must exceed 1e-6. A rotation by 30 degrees has b = 0.5 and passes;
  // pure scaling or moving has b = c = 0 and does not.
  if (!(std::fabs(m.b) > big * 1e-9 || std::fabs(m.c) > big * 1e-9)) return false;
  // A clip path or mask follows the element's transform, so it would stay behind unrotated once
  // that transform is gone.
  return !uses_clip_or_mask(scene.root, node);
}

bool can_reset_bbox(const Scene& scene, const std::vector<std::uint64_t>& selection) {
  return std::any_of(selection.begin(), selection.end(), [&](std::uint64_t id) {
    const Node* node = scene.find(id);
    return node != nullptr && reset_bbox_applies(scene, *node);
  });
}

ResetBBoxResult reset_bounding_box(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id) {
  ResetBBoxResult result;
  const std::vector<std::uint64_t> ordered = sort_by_child_order(scene, selection);
  Transaction tx = scene.begin("Reset Bounding Box");
  std::vector<std::uint64_t> listed;
  // Elements that are not reset stay in the selection as well as being counted. Ids without an
  // element are counted only, as there is nothing to select.
  auto keep = [&](std::uint64_t id) {
    listed.push_back(id);
    ++result.skipped;
  };
  for (const std::uint64_t id : ordered) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) {
      ++result.skipped;
      continue;
    }
    if (!reset_bbox_applies(scene, *node)) {
      keep(id);
      continue;
    }
    const Mat3 m = node->transform();
    const std::string text = outline_path_data(*node, viewport_frame(scene, id));
    if (text.empty()) {
      keep(id);
      continue;
    }
    PathData path = parse_path_data(text);
    if (path.segments.empty()) {
      keep(id);
      continue;
    }
    path.transform(m);
    // Shortest exact numbers: large coordinates keep every digit.
    const std::string d = path_data_text(path);
    if (d.empty()) {
      keep(id);
      continue;
    }
    // Worked out before the first edit, while the element still has its old stroke width.
    const std::optional<std::string> width = scaled_stroke_width(*node, m);
    if (node->kind == ElementKind::path) {
      tx.set_attr(id, "d", d);
      // The points already include the matrix, so leaving the attribute would apply it twice:
      // under a rotation by 90 degrees, (10, 0) is now stored as (0, 10) and would be drawn at
      // (-10, 0).
      tx.set_attr(id, "transform", std::nullopt);
      if (width) tx.set_attr(id, "stroke-width", *width);
      listed.push_back(id);
      ++result.reset;
      continue;
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene.find_parent_index(id, &parent, &index) || parent == 0) {
      keep(id);
      continue;
    }
    Node copy = *node;
    retag_as_path(copy);
    // The copy enters the scene as a new node and must not carry the old node ids. Its "id"
    // attribute is handled separately below.
    clear_ids(copy);
    erase_attr_in_place(copy, "data-wexo-nid");
    erase_attr_in_place(copy, "transform");
    put_attr_in_place(copy, "d", d);
    if (width) put_attr_in_place(copy, "stroke-width", *width);
    if (node->attr("id").empty() && next_id) put_attr_in_place(copy, "id", next_id());
    const std::uint64_t inserted = tx.replace(id, std::move(copy));
    if (inserted == 0) {
      keep(id);
      continue;
    }
    // The replacement has a new node id, so the selection has to take that one instead of the old.
    listed.push_back(inserted);
    ++result.reset;
  }
  if (result.reset > 0) result.ids = std::move(listed);
  result.ok = scene.commit_selecting(tx, result.reset > 0, result.ids);
  return result;
}

}  // namespace svgscene
