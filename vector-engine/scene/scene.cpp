/*
 * Holds a document tree with its undo history, selection and observers. Edits go through a
 * transaction obtained from begin; undo and redo then move position along history, where steps
 * below position are applied and the rest can be redone. Commit, undo and redo set the selection
 * before observers are told, so observers see it match the tree.
 */
#include "vector-engine/scene/scene.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "vector-engine/scene/svg_writer.h"

namespace svgscene {

// The highest id is read from the root member, not the moved-from document, so root must be
// declared before next_id. With a highest id of 7, new ids start at 8.
Scene::Scene(Document document)
    : root(std::move(document.root)), report(std::move(document.report)), next_id(max_node_id(root) + 1) {}

Transaction Scene::begin(std::string label, bool preview) {
  Transaction txn;
  txn.scene = this;
  txn.changes.label = std::move(label);
  txn.changes.selection_before = selection;
  txn.changes.selection_after = selection;
  txn.initial_selection = selection;
  txn.preview = preview;
  txn.open = true;
  in_transaction = true;
  return txn;
}

bool Scene::commit_selecting(Transaction& txn, bool changed, std::vector<std::uint64_t> selection) {
  if (!changed) {
    txn.rollback();
    return false;
  }
  txn.set_selection(std::move(selection));
  commit(txn);
  return true;
}

// Adds no history step, so undo cannot reverse these changes. The transaction closes before the
// empty check, so one without changes still clears in_transaction, but its selection is not
// applied.
void Scene::commit_untracked(Transaction& txn) {
  if (!txn.open) return;
  txn.compact();
  txn.open = false;
  in_transaction = false;
  if (txn.changes.changes.empty()) return;
  selection = txn.changes.selection_after;
  notify(txn.changes, ChangeReason::commit);
}

void Scene::undo() {
  if (position == 0) return;
  --position;
  ChangeSet& step = history[position];
  step.unapply(lookup_);
  selection = step.selection_before;
  notify(step, ChangeReason::undo);
}

void Scene::redo() {
  if (position >= history.size()) return;
  ChangeSet& step = history[position];
  step.apply(lookup_);
  ++position;
  selection = step.selection_after;
  notify(step, ChangeReason::redo);
}

bool Scene::join_steps(std::size_t first, std::string label) {
  // Refused while redo steps exist, since the erase below runs to the end of history and would
  // drop them.
  if (first >= position || position != history.size()) return false;
  if (position - first > 1) {
    ChangeSet joined;
    joined.selection_before = history[first].selection_before;
    joined.selection_after = history[position - 1].selection_after;
    for (std::size_t k = first; k < position; ++k) joined.changes.push_back(std::make_unique<ChangeSet>(std::move(history[k])));
    history.erase(history.begin() + static_cast<std::ptrdiff_t>(first), history.end());
    history.push_back(std::move(joined));
    // A save inside the joined steps names a state undo no longer reaches.
    const auto start = static_cast<std::int64_t>(first), end = static_cast<std::int64_t>(position);
    // With first 2 and position 5, steps 2 to 4 become one and position becomes 3. A
    // clean_position of 3 or 4 turns into -1, 5 becomes 3, and 2 or less stays.
    if (clean_position > start && clean_position < end) clean_position = -1;
    if (clean_position == end) clean_position = start + 1;
    position = first + 1;
  }
  history[first].label = std::move(label);
  return true;
}

void Scene::reset_undo() {
  while (!history.empty()) history.pop_back();
  // The tree keeps its present content, which becomes the new starting point and counts as clean.
  position = 0;
  clean_position = 0;
  selection.clear();
  lookup_.invalidate();
}

void Scene::notify(const ChangeSet& changes, ChangeReason reason) {
  if (observers.empty()) return;
  IdSet ids;
  changes.collect(ids);
  // An observer may detach itself or another while being told: walk a copy
  // and skip those no longer attached (they may be gone).
  const std::vector<UndoObserver*> attached = observers;
  // An observer attached during this loop is not in the copy and first hears of the next change.
  for (UndoObserver* observer : attached) {
    if (std::find(observers.begin(), observers.end(), observer) != observers.end()) {
      observer->changed(changes, reason, ids);
    }
  }
}

const Node* Scene::svg_root() const {
  for (const Node& top : root.children) {
    if (top.type == NodeType::element && top.kind == ElementKind::svg) return &top;
  }
  return nullptr;
}

Node* Scene::svg_root() { return const_cast<Node*>(std::as_const(*this).svg_root()); }

std::string Scene::to_xml() const { return svgscene::to_xml(root); }

}  // namespace svgscene
