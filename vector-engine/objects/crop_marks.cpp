/*
 * Draws eight short lines around the corners of a rectangle, kept in one marked group, and finds,
 * filters out or removes that group. The marker attribute is what ties the functions together: the
 * group is recognised by it and not by its id. Making removes the group found first and then
 * builds a new one in the last layer, or in the root when there is none. Making and releasing each
 * use one transaction.
 */
#include "vector-engine/objects/crop_marks.h"

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

// Distance from the rectangle's edge to the near end of a mark. With a length of 18, a mark spans
// 3 to 21 units outside the edge.
constexpr double kGap = 3;
constexpr double kLength = 18;

bool is_g(const Node& node) { return node.type == NodeType::element && local_name(node.tag) == "g"; }

bool is_guides_layer(const Node& node) {
  return is_g(node) && (node.attr("id") == "wexo_guides_layer" || !node.attr("data-wexo-guides-layer").empty());
}

// What makes a group a layer here is a title among its direct children; a title deeper down does
// not count.
bool is_layer(const Node& node) {
  if (!is_g(node)) return false;
  for (const Node& child : node.children) {
    if (child.type == NodeType::element && local_name(child.tag) == "title") return true;
  }
  return false;
}

}  // namespace

bool is_crop_marks_group(const Node& node) { return is_g(node) && !node.attr("data-wexo-crop-marks").empty(); }

// Depth first with the node itself tested before its children, so the first group in document
// order wins.
const Node* find_crop_marks_group(const Node& node) {
  if (is_crop_marks_group(node)) return &node;
  for (const Node& child : node.children) {
    if (const Node* found = find_crop_marks_group(child)) return found;
  }
  return nullptr;
}

// The caller passes in whether the subtree already sits under a crop-marks group. An id that is
// not in the subtree gives false, the same answer as one found outside the marks.
bool in_crop_marks(const Node& subtree, std::uint64_t id, bool inside) {
  inside = inside || is_crop_marks_group(subtree);
  if (subtree.id == id) return inside;
  for (const Node& child : subtree.children) {
    if (in_crop_marks(child, id, inside)) return true;
  }
  return false;
}

Node make_crop_marks_group(const std::string& id) {
  std::vector<std::pair<std::string, std::string>> attrs;
  if (!id.empty()) attrs.emplace_back("id", id);
  // The value must not be empty, since recognition tests for a non-empty attribute.
  attrs.emplace_back("data-wexo-crop-marks", "1");
  return make_container_element("g", attrs);
}

std::uint64_t crop_marks_caps(const Scene& scene) {
  const Node* group = find_crop_marks_group(scene.root);
  return group ? group->id : 0;
}

std::vector<std::uint64_t> crop_marks_find(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  // One walk of the tree whatever the selection's size: the ids at or below
  // a crop-marks group, then the selection filtered by them.
  std::unordered_set<std::uint64_t> marked;
  std::vector<std::pair<const Node*, bool>> pending = {{&scene.root, false}};
  while (!pending.empty()) {
    // Copied, not referenced, because the entry is popped right after.
    const auto [node, above] = pending.back();
    pending.pop_back();
    const bool inside = above || is_crop_marks_group(*node);
    if (inside) marked.insert(node->id);
    for (const Node& child : node->children) pending.emplace_back(&child, inside);
  }
  std::vector<std::uint64_t> kept;
  for (std::uint64_t id : ids) {
    // Keeps the ids that are not crop marks, in the given order and with repeats; an id that is
    // not in the scene is kept too.
    if (marked.count(id) == 0) kept.push_back(id);
  }
  return kept;
}

CropMarksResult crop_marks_make(Scene& scene, const Rect& b, const std::function<std::string()>& next_id) {
  // An infinite or NaN edge would end up in the line coordinates, so such a rectangle gives a
  // result with ok false before the scene is touched.
  if (b.empty() || !std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1)) return {};
  const Node* root = scene.svg_root();
  if (root == nullptr) return {};
  std::uint64_t home = root->id;
  for (const Node& child : root->children) {
    // Each match overwrites the one before, so the last layer, drawn above its earlier siblings,
    // wins. The crop-marks group is ruled out because it may be the one removed below.
    if (is_g(child) && !is_guides_layer(child) && !is_crop_marks_group(child) && is_layer(child)) home = child.id;
  }
  const double d = kGap + kLength;
  // Corners run top left, top right, bottom left, bottom right, each with its horizontal mark
  // first. For a rectangle from 0,0 to 100,50 the first line goes from -21,0 to -3,0 and the
  // second from 0,-21 to 0,-3.
  const double lines[8][4] = {
      {b.x0 - d, b.y0, b.x0 - kGap, b.y0}, {b.x0, b.y0 - d, b.x0, b.y0 - kGap},
      {b.x1 + kGap, b.y0, b.x1 + d, b.y0}, {b.x1, b.y0 - d, b.x1, b.y0 - kGap},
      {b.x0 - d, b.y1, b.x0 - kGap, b.y1}, {b.x0, b.y1 + kGap, b.x0, b.y1 + d},
      {b.x1 + kGap, b.y1, b.x1 + d, b.y1}, {b.x1, b.y1 + kGap, b.x1, b.y1 + d},
  };
  const Node* existing = find_crop_marks_group(scene.root);
  const std::uint64_t existing_id = existing ? existing->id : 0;

  Transaction tx = scene.begin("Make Crop Marks");
  CropMarksResult result;
  if (existing_id != 0) result.replaced = tx.remove(existing_id);
  const auto fresh = [&] { return next_id ? next_id() : std::string(); };
  // Looked up after the removal, because the old group may have been a child of this node and the
  // insert position is its current child count.
  const Node* holder = scene.find(home);
  if (holder == nullptr) return {};
  result.group = tx.insert(home, holder->children.size(), make_crop_marks_group(fresh()));
  if (result.group == 0) return {};
  result.ids.push_back(result.group);
  for (const auto& l : lines) {
    const std::string id = fresh();
    std::vector<std::pair<std::string, std::string>> attrs = {
        {"x1", format_number(l[0])}, {"y1", format_number(l[1])},   {"x2", format_number(l[2])},
        {"y2", format_number(l[3])}, {"fill", "none"},              {"stroke", "#000000"},
        {"stroke-width", format_number(0.3)}};
    if (!id.empty()) attrs.emplace_back("id", id);
    // The running count doubles as the insert position, so the lines keep the order of the table;
    // ids holds the group first, then the lines.
    const std::uint64_t line = tx.insert(result.group, static_cast<std::size_t>(result.lines), make_element("line", attrs));
    if (line == 0) return {};
    result.ids.push_back(line);
    ++result.lines;
  }
  scene.commit(tx);
  result.ok = true;
  return result;
}

// Removes one group per call, the first in document order. False means there was none or the
// removal recorded no change, and then no undo step is committed.
bool crop_marks_release(Scene& scene) {
  const Node* group = find_crop_marks_group(scene.root);
  if (group == nullptr || group->id == 0) return false;
  const std::uint64_t id = group->id;
  Transaction tx = scene.begin("Release Crop Marks");
  tx.remove(id);
  if (tx.changes.changes.empty()) {
    tx.rollback();
    return false;
  }
  scene.commit(tx);
  return true;
}

}  // namespace svgscene
