/*
 * Splits the segments of the selected outlines and writes the result back as path data. Both entry
 * points take paths from their "d" and convert other shapes to path data first, and the same split
 * decides whether anything can be done. The command walks the selection in sorted order, edits
 * paths in place and swaps other shapes for new path elements, all in one transaction. While it
 * goes it builds the list of ids to select afterwards, with a replaced shape's new id in the old
 * one's position.
 */
#include "vector-engine/objects/subdivide.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

// The shape's geometry, which the new path's "d" replaces.
constexpr std::array<std::string_view, 16> kDropped = {"d",  "points", "data-wexo-nid", "x",  "y",  "width",
                                                       "height", "rx", "ry", "cx", "cy", "r",  "x1", "y1",
                                                       "x2", "y2"};

bool dropped(const Attr& attr) { return std::find(kDropped.begin(), kDropped.end(), attr.qname) != kDropped.end(); }

}  // namespace

bool can_subdivide(const Scene& scene, const std::vector<std::uint64_t>& selection) {
  return std::any_of(selection.begin(), selection.end(), [&](std::uint64_t id) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) return false;
    if (node->kind == ElementKind::path) return !subdivide_path_data(node->attr("d")).empty();
    // Lengths as plain numbers: whether an outline exists, not its size.
    const std::string shape = shape_to_path_data(*node);
    return !shape.empty() && !subdivide_path_data(shape).empty();
  });
}

SubdivideResult subdivide_paths(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id) {
  SubdivideResult result;
  const std::vector<std::uint64_t> ordered = sort_by_child_order(scene, selection);
  Transaction tx = scene.begin("Subdivide");
  std::vector<std::uint64_t> listed;
  for (const std::uint64_t id : ordered) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) {
      listed.push_back(id);
      continue;
    }
    // A path keeps its element and its id. An empty split or a refused write leaves it uncounted
    // but still listed.
    if (node->kind == ElementKind::path) {
      const std::string split = subdivide_path_data(node->attr("d"));
      if (!split.empty() && tx.set_attr(id, "d", split)) ++result.changed;
      listed.push_back(id);
      continue;
    }
    // Unlike the test in can_subdivide, lengths are resolved against the element's viewport here,
    // because this geometry is written to the document.
    const std::string shape = shape_to_path_data(*node, viewport_frame(scene, id));
    const std::string split = shape.empty() ? std::string() : subdivide_path_data(shape);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (split.empty() || !scene.find_parent_index(id, &parent, &index) || parent == 0) {
      listed.push_back(id);
      continue;
    }
    Node path = make_element("path", {});
    bool has_id = false;
    for (const Attr& attr : node->attrs) {
      if (dropped(attr)) continue;
      has_id = has_id || attr.qname == "id";
      path.attrs.push_back(attr);
    }
    // An existing id was copied with the other attributes, so references to the shape now reach
    // the path.
    if (!has_id && next_id) path.attrs.push_back(make_attr("id", next_id()));
    path.attrs.push_back(make_attr("d", split));
    const std::uint64_t inserted = tx.replace(id, std::move(path));
    if (inserted == 0) {
      listed.push_back(id);
      continue;
    }
    listed.push_back(inserted);
    ++result.changed;
  }
  // With no change the ids stay empty, and commit_selecting is told there is nothing to commit.
  if (result.changed > 0) result.ids = std::move(listed);
  result.ok = scene.commit_selecting(tx, result.changed > 0, result.ids);
  return result;
}

}  // namespace svgscene
