/*
 * Turns a selection into a clipped group and takes such a group apart again, with one transaction
 * for each direction. Making gathers all but the last of the ordered elements under a new group
 * and puts the last under a new clipPath. Each of them has its transform rewritten against its old
 * parent, so the rewriting has to come before the move. Releasing puts the group's own transform
 * on what it moves out, since the group is the one level that disappears.
 */
#include "vector-engine/objects/clipping_masks.h"

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/objects/grouping.h"

namespace svgscene {

namespace {

// Exact, with no tolerance: a tiny rounding difference only costs a transform rewrite, while equal
// maps leave the node's transform untouched.
bool same_matrix(const Mat3& m, const Mat3& n) {
  return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.e == n.e && m.f == n.f;
}

// Gives the node the transform that keeps it where it was drawn once it is
// under a parent that maps as `new_parent_world`, when its old one maps
// differently.
void keep_look(Scene& scene, Transaction& tx, std::uint64_t id, const Mat3& new_parent_world) {
  std::uint64_t old_parent = 0;
  std::size_t old_index = 0;
  if (scene.find_parent_index(id, &old_parent, &old_index)) {
    const Mat3 old_world = world_transform(scene, old_parent);
    if (!same_matrix(old_world, new_parent_world)) {
      // Drawing through the new parent has to give the old result, so the node takes inverse(new)
      // * old in front of its own transform. Going from a parent shifted by 10 to one shifted by
      // 4, it takes a shift of 6. A new parent without an inverse, such as one scaled to zero,
      // leaves the node's transform as it is.
      if (const std::optional<Mat3> into = renderer::inverse_of(new_parent_world)) {
        push_transform_down(tx, *into * old_world, id);
      }
    }
  }
}

void move_keeping_look(Scene& scene, Transaction& tx, std::uint64_t id, std::uint64_t new_parent, std::size_t index,
                       const Mat3& new_parent_world) {
  // Has to run before the move, because it finds the old parent from the node's current place.
  keep_look(scene, tx, id, new_parent_world);
  tx.move(id, new_parent, index);
}

}  // namespace

std::optional<std::uint64_t> find_defs(const Scene& scene) {
  const Node* root = root_svg_element(scene);
  if (root == nullptr) return std::nullopt;
  for (const Node& child : root->children) {
    if (child.type == NodeType::element && local_name(child.tag) == "defs") return child.id;
  }
  return std::nullopt;
}

MaskResult clip_make(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view group_id,
                     std::string_view clip_id) {
  MaskResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.size() < 2) {
    result.error = "need >=2 selected elements";
    return result;
  }
  const std::vector<std::uint64_t> ordered = sort_by_child_order(scene, kept);
  const std::uint64_t clip_shape = ordered.back();
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!scene.find_parent_index(ordered.front(), &parent, &index)) {
    result.error = "no parent";
    return result;
  }
  Transaction tx = scene.begin("Make mask");
  const std::uint64_t group = tx.insert(parent, index, make_container_element("g", {{"id", std::string(group_id)}}));
  // The group adds no transform: its children and the clip shape (which
  // userSpaceOnUse draws in the group's space) keep their look against it.
  const Mat3 group_world = world_transform(scene, group);
  // The moves wait to be made together; a node inside one that waits reads
  // its parent's look after it.
  std::vector<std::uint64_t> held;
  std::unordered_set<std::uint64_t> holding;
  // Stops short of the last entry, the clip shape: of A, B, C the group gets A and B.
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    // With A and its child B both selected, A already carries the transform meant for the group
    // while still under its old parent, so B's world transform would come out wrong. Moving A
    // first makes it right again.
    if (lies_within(scene, ordered[i], holding)) {
      tx.move_each(held, group);
      held.clear();
      holding.clear();
    }
    keep_look(scene, tx, ordered[i], group_world);
    held.push_back(ordered[i]);
    holding.insert(ordered[i]);
  }
  // Moves what still waits before the clip shape's turn, since that shape may itself lie inside
  // one of these nodes.
  tx.move_each(held, group);
  std::uint64_t defs = 0;
  if (const std::optional<std::uint64_t> found = find_defs(scene)) {
    defs = *found;
  } else {
    defs = ensure_defs(scene, tx);
  }
  const std::uint64_t clip = tx.insert(
      defs, scene.find(defs)->children.size(),
      make_container_element("clipPath", {{"id", std::string(clip_id)}, {"clipPathUnits", "userSpaceOnUse"}}));
  move_keeping_look(scene, tx, clip_shape, clip, 0, group_world);
  const std::string ref = std::string(clip_id);
  tx.set_attr(group, "clip-path", "url(#" + ref + ")");
  tx.set_attr(group, "data-wexo-mask", ref);
  tx.set_selection({group});
  scene.commit(tx);
  result.ok = true;
  result.group_node_id = group;
  result.clip_path_node_id = clip;
  return result;
}

ReleaseResult clip_release(Scene& scene, std::uint64_t group) {
  ReleaseResult result;
  const Node* node = scene.find(group);
  if (node == nullptr || node->type != NodeType::element || local_name(node->tag) != "g") {
    result.error = "not a <g>";
    return result;
  }
  const std::string clip_ref = node->attr("clip-path");
  if (clip_ref.empty()) {
    result.error = "no clip-path";
    return result;
  }
  const std::string ref = url_ref_id(clip_ref);
  const Node* clip = ref.empty() ? nullptr : find_element_by_id(scene.root, ref, [](const Node& n) {
    return local_name(n.tag) == "clipPath";
  });
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!scene.find_parent_index(group, &parent, &index)) {
    result.error = "no parent";
    return result;
  }
  // Copied out, like the ids collected below, so that nothing after the transaction begins reads
  // through the node or clip pointers.
  const Mat3 transform = node->transform();
  std::vector<std::uint64_t> clip_children;
  if (clip != nullptr) {
    for (const Node& child : clip->children) {
      if (child.type == NodeType::element) clip_children.push_back(child.id);
    }
  }
  std::vector<std::uint64_t> children;
  for (const Node& child : node->children) {
    // A title is not released; it goes away with the group.
    if (child.type == NodeType::element && local_name(child.tag) != "title") children.push_back(child.id);
  }
  const std::uint64_t clip_id = clip != nullptr ? clip->id : 0;
  Transaction tx = scene.begin("Release mask");
  // Each list goes out before the group at once, so the group's and its
  // parent's siblings move once, not once per node.
  auto release = [&](const std::vector<std::uint64_t>& ids) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> moves;
    moves.reserve(ids.size());
    for (std::uint64_t id : ids) moves.emplace_back(id, group);
    tx.move_before_each(moves);
    for (std::uint64_t id : ids) {
      // Only the group's level is lost, so its transform alone is passed on: a group shifted by 5
      // with a child shifted by 2 leaves the child shifted by 7.
      if (!transform.is_identity()) push_transform_down(tx, transform, id);
      result.node_ids.push_back(id);
    }
  };
  // Clip shapes go out first and so end up below the group's children: K from the clipPath and A,
  // B from the group are listed as K, A, B.
  release(clip_children);
  // Comes after its shapes have left, or they would be removed along with it.
  if (clip_id != 0) tx.remove(clip_id);
  tx.set_attr(group, "clip-path", std::nullopt);
  tx.set_attr(group, "data-wexo-mask", std::nullopt);
  release(children);
  // Comes last, because both batches are placed relative to the group.
  tx.remove(group);
  tx.set_selection(result.node_ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
