/*
 * Builds a path copy of each selected shape that yields path data, then swaps all the copies in
 * through one transaction. The tree stays unchanged while the loop runs, so a set of taken ids
 * stands in for the replacements still to come. When nothing converts, the transaction is rolled
 * back and ok stays false.
 */
#include "vector-engine/objects/convert_to_path.h"

#include <unordered_set>
#include <utility>

#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/detached_nodes.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

ConvertToPathResult convert_to_path(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id) {
  ConvertToPathResult result;
  // Document order puts an outer shape before the shapes inside it, which lets the check below
  // find the outer one already taken.
  const std::vector<std::uint64_t> ordered = sort_by_child_order(scene, selection);
  Transaction tx = scene.begin("Convert to Path");
  // Replaced together: undo and redo then restore them in one pass.
  std::vector<std::pair<std::uint64_t, Node>> paths;
  std::unordered_set<std::uint64_t> taken;
  // Named twice, or inside a shape already taken: gone by its turn, as when
  // each was replaced on the way.
  const auto gone = [&](std::uint64_t id) {
    // Starts at the node itself, so for a selection of 7, 7 the second is caught at once, then
    // climbs parent by parent.
    std::uint64_t at = id;
    do {
      if (taken.contains(at)) return true;
    } while (scene.find_parent_index(at, &at, nullptr));
    return false;
  };
  for (std::uint64_t id : ordered) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element || gone(id)) {
      ++result.skipped;
      continue;
    }
    const std::string d = shape_to_path_data(*node, viewport_frame(scene, id));
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (d.empty() || !scene.find_parent_index(id, &parent, &index) || parent == 0) {
      ++result.skipped;
      continue;
    }
    Node copy = *node;
    retag_as_path(copy);
    clear_ids(copy);
    erase_attr_in_place(copy, "data-wexo-nid");
    put_attr_in_place(copy, "d", d);
    // Asked for only after the skip checks, so a skipped element uses up no id.
    if (node->attr("id").empty() && next_id) put_attr_in_place(copy, "id", next_id());
    // Skipped elements are not entered, so a shape inside a skipped group can still be converted.
    taken.insert(id);
    paths.emplace_back(id, std::move(copy));
  }
  result.ids = tx.replace_each(std::move(paths));
  result.converted = static_cast<int>(result.ids.size());
  if (result.converted > 0) {
    tx.set_selection(result.ids);
    scene.commit(tx);
    result.ok = true;
  } else {
    tx.rollback();
  }
  return result;
}

}  // namespace svgscene
