// Nudge, delete and duplicate, and the copy step that the transform commits
// share with the duplicate.

#include <unordered_set>
#include <utility>

#include "SkiaBridge/vector-facade/edit.h"

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/paint_adjustments.h"

namespace skiabridge {

using svgscene::Node;

// Changes the selected elements of the master through one transaction per command. The commands
// turn nids into node ids, add area partners, drop elements nested in other targets, close any
// transform preview and commit only if a change was recorded. Partners are moved, deleted or
// copied along but don't join the selection. copySelection is the exception: it records into its
// caller's transaction and leaves selection and commit to the caller.
svgscene::Scene* VectorEdit::master() const { return session_.masterScene(); }

// Copies in two passes. The first clones everything and collects new ids in `map`; the second
// fixes references and inserts. If A refers to B and both are copied, A may be cloned before B has
// a new id, so relinking must wait until the first pass is done. Returns all inserted ids;
// `named_copies`, which may be null, receives only copies of elements listed in `ids`.
std::vector<std::uint64_t> VectorEdit::copySelection(svgscene::Transaction& tx,
                                                        const std::vector<std::uint64_t>& ids,
                                                        std::vector<std::uint64_t>* named_copies) {
  const std::unordered_set<std::uint64_t> named(ids.begin(), ids.end());
  svgscene::IdAllocator allocator(*master());
  CopiedIds map;
  struct CopyRecord {
    std::uint64_t parent = 0;
    Node copy;
    bool named = false;
  };
  std::vector<CopyRecord> records;
  // A listed element inside another listed one is copied with it, once.
  for (const std::uint64_t id : wexo_top_level(*master(), wexo_with_area_partners(*master(), ids))) {
    const Node* node = master()->find(id);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    // An element without a parent has nowhere to put a sibling copy, so it is skipped.
    if (node == nullptr || !master()->find_parent_index(id, &parent, &index)) continue;
    Node copy = wexo_clone_reid(*node, allocator, &map);
    // A nid must lead to one element, so the copy may not keep its source's.
    wexo_strip_nids(copy);
    records.push_back({parent, std::move(copy), named.count(id) != 0});
  }
  std::vector<std::uint64_t> inserted;
  ElementsById definitions(*master());
  for (CopyRecord& record : records) {
    // Comes before relinking because both use `map`: copies of outside clip definitions have to be
    // known before references are rewritten.
    wexo_clone_external_clip_defs(tx, record.copy, allocator, definitions, map);
    wexo_relink_clone_refs(record.copy, map);
    const Node* parent = master()->find(record.parent);
    if (parent == nullptr) continue;
    // Copies go on top of their parent's children, not directly above their source. The child
    // count is read anew for each one, since several copies can share a parent.
    const std::uint64_t id = tx.insert(record.parent, parent->children.size(), std::move(record.copy));
    if (id == 0) continue;
    inserted.push_back(id);
    if (record.named && named_copies != nullptr) named_copies->push_back(id);
  }
  return inserted;
}

bool VectorEdit::nudgeSelection(const std::vector<std::string>& nids, double dx, double dy) {
  // A zero offset returns false and leaves no empty undo step.
  if (!master() || (dx == 0 && dy == 0)) return false;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return false;
  session_.transforms().closePreview();
  std::vector<std::uint64_t> targets = ids;
  wexo_add_area_partners(*master(), targets);
  // A child listed together with its group would otherwise move twice: by 20 for a dx of 10.
  targets = wexo_top_level(*master(), targets);
  svgscene::Transaction tx = master()->begin("position");
  // A frame moves by the same offset as its text and keeps its own box.
  tx.frames_placed = true;
  svgscene::RewriteResult moved;
  wexo_move_elements(*master(), tx, targets, dx, dy, moved);
  // Needs `moved`, which the line above fills, so that gradients and patterns follow their
  // elements.
  svgscene::translate_paint_servers(master()->root, tx, moved, dx, dy);
  tx.set_selection(ids);
  if (tx.changes.changes.empty()) return false;
  master()->commit(tx);
  return true;
}

bool VectorEdit::deleteSelection(const std::vector<std::string>& nids) {
  if (!master()) return false;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return false;
  session_.transforms().closePreview();
  svgscene::Transaction tx = master()->begin("Delete Elements");
  // Removing the topmost elements takes their descendants along, so no nested element is removed a
  // second time.
  tx.remove_each(wexo_top_level(*master(), wexo_with_area_partners(*master(), ids)));
  tx.set_selection({});
  if (tx.changes.changes.empty()) return false;
  master()->commit(tx);
  return true;
}

std::vector<std::string> VectorEdit::duplicateSelection(const std::vector<std::string>& nids,
                                                                 double offset_x, double offset_y) {
  if (!master()) return {};
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return {};
  session_.transforms().closePreview();
  svgscene::Transaction tx = master()->begin("Clone Elements");
  // The copy stays in place and the original moves. With a rectangle at x = 50 and an offset of
  // 10, the copy remains at 50 while the original goes to 60, stays selected and has its nid
  // returned. Copying must come first, or the copy would be taken from the moved element.
  copySelection(tx, ids, nullptr);
  svgscene::RewriteResult moved;
  if (offset_x != 0 || offset_y != 0) {
    wexo_move_elements(*master(), tx, wexo_top_level(*master(), wexo_with_area_partners(*master(), ids)), offset_x,
                  offset_y, moved);
    svgscene::translate_paint_servers(master()->root, tx, moved, offset_x, offset_y);
  }
  tx.set_selection(ids);
  if (tx.changes.changes.empty()) return {};
  master()->commit(tx);
  // The copies entered the document without nids, so they are given theirs once the commit is
  // done.
  session_.masterSeedUnmarkedNids();
  return session_.existingNids(ids);
}

}  // namespace skiabridge
