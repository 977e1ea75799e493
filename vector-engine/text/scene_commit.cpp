// A commit reflows the area texts its changes touched before it becomes a
// step, so Scene::commit lives with the text engine, above the scene.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/scene/scene.h"
#include "vector-engine/text/area_text.h"

namespace svgscene {

void Scene::commit(Transaction& txn) {
  if (!txn.open) return;
  txn.compact();
  if (!txn.changes.changes.empty()) {
    sync_area_frames(*this, txn);
    if (!txn.changes.changes.empty()) reflow_area_texts(*this, txn);
  }
  txn.open = false;
  in_transaction = false;
  if (txn.changes.changes.empty()) return;

  if (position < history.size()) {
    if (clean_position >= 0 && static_cast<std::uint64_t>(clean_position) > position) clean_position = -1;
    while (history.size() > position) history.pop_back();
  }
  history.push_back(std::move(txn.changes));
  // A step of thousands of attribute sets is kept packed: the history then
  // grows by tens of bytes per element changed, not hundreds.
  auto packed = std::make_shared<std::vector<std::unique_ptr<Change>>>();
  pack_attr_runs(history.back(), 256, packed.get());
  // Many thousands of small records are freed on the pool while the caller
  // goes on; fewer go here. At most one such task is out: the assignment
  // waits for the last one.
  constexpr std::size_t kHandedOver = 4096;
  if (packed->size() >= kHandedOver) disposal_ = platform::PoolTask([packed] { packed->clear(); });
  position = history.size();
  const ChangeSet& step = history.back();
  selection = step.selection_after;
  notify(step, ChangeReason::commit);
}

void Scene::commit_preview(Transaction& txn, std::string label) {
  txn.changes.label = std::move(label);
  commit(txn);
}

}  // namespace svgscene
