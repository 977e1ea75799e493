// Nudge, delete and duplicate, and the copy step that the transform commits
// share with the duplicate.

#include <unordered_set>
#include <utility>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/master_nodes.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/paint_adjustments.h"

namespace skiabridge {

using svgscene::Node;


std::vector<std::uint64_t> WexoSkiaModel::copySelection(svgscene::Transaction& tx,
                                                        const std::vector<std::uint64_t>& ids,
                                                        std::vector<std::uint64_t>* named_copies) {
  const std::unordered_set<std::uint64_t> named(ids.begin(), ids.end());
  svgscene::IdAllocator allocator(*master_);
  CopiedIds map;
  struct CopyRecord {
    std::uint64_t parent = 0;
    Node copy;
    bool named = false;
  };
  std::vector<CopyRecord> records;
  // A listed element inside another listed one is copied with it, once.
  for (const std::uint64_t id : wexo_top_level(*master_, wexo_with_area_partners(*master_, ids))) {
    const Node* node = master_->find(id);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (node == nullptr || !master_->find_parent_index(id, &parent, &index)) continue;
    Node copy = wexo_clone_reid(*node, allocator, &map);
    wexo_strip_nids(copy);
    records.push_back({parent, std::move(copy), named.count(id) != 0});
  }
  std::vector<std::uint64_t> inserted;
  for (CopyRecord& record : records) {
    wexo_clone_external_clip_defs(tx, record.copy, allocator, master_->root, map);
    wexo_relink_clone_refs(record.copy, map);
    const Node* parent = master_->find(record.parent);
    if (parent == nullptr) continue;
    const std::uint64_t id = tx.insert(record.parent, parent->children.size(), std::move(record.copy));
    if (id == 0) continue;
    inserted.push_back(id);
    if (record.named && named_copies != nullptr) named_copies->push_back(id);
  }
  return inserted;
}

bool WexoSkiaModel::masterNudgeSelection(const std::vector<std::string>& nids, double dx, double dy) {
  if (!master_ || (dx == 0 && dy == 0)) return false;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master_, nids);
  if (ids.empty()) return false;
  closePreview();
  std::vector<std::uint64_t> targets = ids;
  wexo_add_area_partners(*master_, targets);
  targets = wexo_top_level(*master_, targets);
  svgscene::Transaction tx = master_->begin("position");
  svgscene::RewriteResult moved;
  wexo_move_elements(*master_, tx, targets, dx, dy, moved);
  svgscene::translate_paint_servers(master_->root, tx, moved, dx, dy);
  tx.set_selection(ids);
  if (tx.changes.changes.empty()) return false;
  master_->commit(tx);
  return true;
}

bool WexoSkiaModel::masterDeleteSelection(const std::vector<std::string>& nids) {
  if (!master_) return false;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master_, nids);
  if (ids.empty()) return false;
  closePreview();
  svgscene::Transaction tx = master_->begin("Delete Elements");
  for (const std::uint64_t id : wexo_top_level(*master_, wexo_with_area_partners(*master_, ids))) tx.remove(id);
  tx.set_selection({});
  if (tx.changes.changes.empty()) return false;
  master_->commit(tx);
  return true;
}

std::vector<std::string> WexoSkiaModel::masterDuplicateSelection(const std::vector<std::string>& nids,
                                                                 double offset_x, double offset_y) {
  if (!master_) return {};
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master_, nids);
  if (ids.empty()) return {};
  closePreview();
  svgscene::Transaction tx = master_->begin("Clone Elements");
  copySelection(tx, ids, nullptr);
  svgscene::RewriteResult moved;
  if (offset_x != 0 || offset_y != 0) {
    wexo_move_elements(*master_, tx, wexo_top_level(*master_, wexo_with_area_partners(*master_, ids)), offset_x,
                  offset_y, moved);
    svgscene::translate_paint_servers(master_->root, tx, moved, offset_x, offset_y);
  }
  tx.set_selection(ids);
  if (tx.changes.changes.empty()) return {};
  master_->commit(tx);
  masterSeedUnmarkedNids();
  return existingNids(ids);
}

}  // namespace skiabridge
