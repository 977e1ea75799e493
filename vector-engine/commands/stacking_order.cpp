/*
 * Reorders selected nodes within their own parent's child list, with one transaction for each
 * command. The front and back commands group the ids by parent and move each group to one end; the
 * step commands share reorder_step, which moves nodes one at a time past a neighbour. Commands
 * that open a transaction close it through commit_changed, whose result tells whether anything was
 * recorded. Ids that can't be located are skipped without an error.
 */
#include "vector-engine/commands/stacking_order.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "vector-engine/effects/document_order.h"

namespace svgscene {

namespace {

bool commit_changed(Scene& scene, Transaction& tx) {
  const bool changed = !tx.changes.changes.empty();
  scene.commit(tx);
  return changed;
}

struct Place {
  std::uint64_t parent = 0;
  std::size_t index = 0;
  const Node* parent_node = nullptr;
};

// False when the id or its parent isn't found, and callers then skip the id. The index holds only
// until the next move among the same siblings, so each step locates its node afresh.
bool locate(Scene& scene, std::uint64_t id, Place* place) {
  if (!scene.find_parent_index(id, &place->parent, &place->index)) return false;
  place->parent_node = scene.find(place->parent);
  return place->parent_node != nullptr;
}

}  // namespace

bool is_fixed_child(const Node& node) {
  if (node.type != NodeType::element) return true;
  // The local name is compared, so a prefixed tag such as "svg:defs" counts as well.
  const std::string_view name = local_name(node.tag);
  return name == "title" || name == "defs";
}

bool bring_to_front(Scene& scene, const std::vector<std::uint64_t>& ids) {
  Transaction tx = scene.begin("Move to top");
  // Moves in one parent leave every other parent's children where they
  // are, so each parent's are made as one batch.
  std::vector<std::uint64_t> parents;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> moving;
  // Walked backwards so that the first id is moved last and ends on top: children A, B, C with ids
  // {A, B} give the list B, A and the order C, B, A.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    Place place;
    if (!locate(scene, *it, &place)) continue;
    std::vector<std::uint64_t>& list = moving[place.parent];
    // An empty list marks the first node met under a parent, so each parent is noted once.
    if (list.empty()) parents.push_back(place.parent);
    list.push_back(*it);
  }
  for (std::uint64_t parent : parents) tx.move_each(moving[parent], parent);
  return commit_changed(scene, tx);
}

bool send_to_back(Scene& scene, const std::vector<std::uint64_t>& ids) {
  Transaction tx = scene.begin("Send to Back");
  // Each parent's nodes as one batch, as Bring to Front makes them; a fixed
  // child among them changes the place of the others, so those parents'
  // nodes go one by one.
  std::vector<std::uint64_t> parents;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> moving;
  std::unordered_set<std::uint64_t> one_by_one;
  for (std::uint64_t id : ids) {
    Place place;
    if (!locate(scene, id, &place)) continue;
    std::vector<std::uint64_t>& list = moving[place.parent];
    if (list.empty()) parents.push_back(place.parent);
    list.push_back(id);
    if (is_fixed_child(place.parent_node->children[place.index])) one_by_one.insert(place.parent);
  }
  for (std::uint64_t parent : parents) {
    const std::vector<std::uint64_t>& list = moving[parent];
    if (one_by_one.count(parent) == 0) {
      const std::vector<Node>& siblings = scene.find(parent)->children;
      const auto first = std::find_if(siblings.begin(), siblings.end(), [](const Node& n) { return !is_fixed_child(n); });
      tx.move_to_each(list, parent, static_cast<std::size_t>(first - siblings.begin()));
      continue;
    }
    // Each node is placed at the front in turn, so the list runs backwards to place the first id
    // last. The index is searched again each time, as moving a fixed child can shift the first
    // child that isn't fixed.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const std::vector<Node>& siblings = scene.find(parent)->children;
      const auto first = std::find_if(siblings.begin(), siblings.end(), [](const Node& n) { return !is_fixed_child(n); });
      tx.move(*it, parent, static_cast<std::size_t>(first - siblings.begin()));
    }
  }
  return commit_changed(scene, tx);
}

bool bring_forward(Scene& scene, const std::vector<std::uint64_t>& ids) { return move_step(scene, ids, true); }

bool send_backward(Scene& scene, const std::vector<std::uint64_t>& ids) { return move_step(scene, ids, false); }

bool move_step(Scene& scene, const std::vector<std::uint64_t>& ids, bool up) {
  if (ids.empty()) return false;
  Transaction tx = scene.begin(up ? "Move Up" : "Move Down");
  reorder_step(scene, tx, ids, up);
  return commit_changed(scene, tx);
}

bool reorder_steps(Scene& scene, const std::vector<std::uint64_t>& ids, bool up, int steps) {
  if (steps < 1 || ids.empty()) return false;
  Transaction tx = scene.begin("Reorder");
  for (int step = 0; step < steps; ++step) {
    if (!reorder_step(scene, tx, ids, up)) break;
  }
  return commit_changed(scene, tx);
}

bool reorder_step(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids, bool up) {
  const auto order = document_order(scene.root);
  std::vector<std::uint64_t> kept;
  for (std::uint64_t id : ids) {
    if (order.contains(id)) kept.push_back(id);
  }
  std::sort(kept.begin(), kept.end(), [&](std::uint64_t a, std::uint64_t b) { return order.at(a) < order.at(b); });
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  // The nodes furthest along in the direction of travel go first, which keeps their relative
  // order. Going up from A, B, C, D with A and B selected, B passes C to give A, C, B, D, then A
  // passes C to give C, A, B, D; taking A first would end in C, B, A, D.
  if (up) std::reverse(kept.begin(), kept.end());
  const std::unordered_set<std::uint64_t> selected(kept.begin(), kept.end());

  bool moved = false;
  for (std::uint64_t id : kept) {
    Place place;
    if (!locate(scene, id, &place)) continue;
    const std::vector<Node>& siblings = place.parent_node->children;
    auto passes = [&](const Node& n) { return is_fixed_child(n) || selected.contains(n.id); };
    if (up) {
      for (std::size_t j = place.index + 1; j < siblings.size(); ++j) {
        if (passes(siblings[j])) continue;
        // The move stands left of || so that it runs even when moved is already true.
        moved = tx.move(id, place.parent, j) || moved;
        break;
      }
    } else {
      // Tests j before lowering it, so the scan starts just below the node and an index of 0 ends
      // it without wrapping round.
      for (std::size_t j = place.index; j-- > 0;) {
        if (passes(siblings[j])) continue;
        moved = tx.move(id, place.parent, j) || moved;
        break;
      }
    }
  }
  return moved;
}

}  // namespace svgscene
