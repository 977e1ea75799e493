#include "vector-engine/effects/hatch_fills.h"

#include <algorithm>
#include <utility>

#include "vector-engine/scene/transaction.h"

namespace svgscene {

HatchApplyResult apply_hatch(Scene& scene, const std::vector<HatchTarget>& targets, const HatchBox& tile,
                             const HatchSpec& spec, const IdSource& next_id, const std::string& label) {
  HatchApplyResult result;
  result.label = label.empty() ? "Apply Hatch" : label;
  if (targets.empty() || !next_id) return result;
  Transaction tx = scene.begin(result.label);
  for (const HatchTarget& target : targets) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (target.node == 0 || !scene.find_parent_index(target.node, &parent, &index)) {
      ++result.skipped;
      continue;
    }
    HatchGroupBuild build = build_hatch_group(target.outline, target.box, tile, spec, next_id, &target.attrs);
    if (!build.ok) {
      if (result.refusal.empty()) result.refusal = std::move(build.error);
      ++result.skipped;
      continue;
    }
    const std::uint64_t inserted = tx.insert(parent, target.existing ? index : index + 1, std::move(build.group));
    if (inserted == 0) {
      ++result.skipped;
      continue;
    }
    if (target.existing) tx.remove(target.node);
    result.ids.push_back(inserted);
    result.cells += build.cells;
  }
  if (result.ids.empty()) {
    tx.rollback();
    return result;
  }
  tx.set_selection(result.ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

HatchRemoveResult remove_hatch(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label) {
  HatchRemoveResult result;
  result.label = label.empty() ? "Remove Hatch" : label;
  std::vector<std::uint64_t> kept;
  for (const std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node != nullptr && is_hatch_group(*node) && std::find(kept.begin(), kept.end(), id) == kept.end()) {
      kept.push_back(id);
    }
  }
  if (kept.empty()) return result;
  for (const std::uint64_t id : kept) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene.find_parent_index(id, &parent, &index) || index == 0) continue;
    const Node* parent_node = scene.find(parent);
    if (parent_node == nullptr || index >= parent_node->children.size()) continue;
    const std::uint64_t below = parent_node->children[index - 1].id;
    if (below == 0 || std::find(kept.begin(), kept.end(), below) != kept.end() ||
        std::find(result.ids.begin(), result.ids.end(), below) != result.ids.end()) {
      continue;
    }
    result.ids.push_back(below);
  }
  Transaction tx = scene.begin(result.label);
  for (const std::uint64_t id : kept) {
    if (tx.remove(id)) ++result.removed;
  }
  if (result.removed == 0) {
    tx.rollback();
    result.ids.clear();
    return result;
  }
  tx.set_selection(result.ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
