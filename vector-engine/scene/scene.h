#pragma once

// The editable vector document: the tree of a parsed SVG text with a linear
// undo history, a selection and observers. Used from one thread at a time.
//
// The tree's structure changes through transactions, undo and redo, which keep
// the id lookup in step. Code that adds, removes or reorders nodes of `root` in
// any other way calls `structure_changed` afterwards.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/worker_pool.h"
#include "vector-engine/scene/changes.h"
#include "vector-engine/scene/node_lookup.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/scene/undo_observer.h"

namespace svgscene {

// The URI bound to the "se" prefix of editor attributes.
inline constexpr std::string_view kEditorNamespaceUri = "https://korvi.org/ns/se";

class Scene {
 public:
  explicit Scene(Document document);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Node root;  // type document
  ParseReport report;
  std::vector<ChangeSet> history;  // oldest first
  std::size_t position = 0;        // entries applied; the rest is the redo tail
  // History position of the last save; -1 once that state cannot be reached.
  std::int64_t clean_position = 0;
  std::uint64_t next_id = 1;
  // Not owned: whoever appends one erases every occurrence before destroying it.
  std::vector<UndoObserver*> observers;
  std::vector<std::uint64_t> selection;
  bool in_transaction = false;
  // Absolute image links that script runs wrote: never counted among the
  // links the user placed, which later runs may read. Each such element
  // also carries its link in an "se:script-link" mark, which a saved
  // document keeps.
  std::set<std::string> script_links;

  // As root.find, through an index instead of a walk.
  Node* find(std::uint64_t id) { return lookup_.find(id); }
  const Node* find(std::uint64_t id) const { return lookup_.find(id); }
  void structure_changed() { lookup_.invalidate(); }
  const NodeLookup& lookup() const { return lookup_; }
  // As root.find_parent_index, through the index: the parent's id and the
  // node's place among its children; false for the root and unknown ids.
  bool find_parent_index(std::uint64_t id, std::uint64_t* parent_id, std::size_t* index) {
    return lookup_.find_parent_index(id, parent_id, index);
  }
  // The document's root svg element: the first top-level element of kind
  // svg, or null.
  Node* svg_root();
  const Node* svg_root() const;

  Transaction begin(std::string label, bool preview = false);
  void commit(Transaction& txn);
  // A command's close: commits with `selection` shown after it when the
  // command changed something, else rolls back. Returns `changed`.
  bool commit_selecting(Transaction& txn, bool changed, std::vector<std::uint64_t> selection);
  void commit_preview(Transaction& txn, std::string label);
  // Keeps the changes applied without a history entry (housekeeping edits).
  void commit_untracked(Transaction& txn);

  void undo();
  void redo();
  // The steps from history entry `first` to the position become one step
  // `label`, undone and redone whole; false when there is none. Only with
  // no redo tail.
  bool join_steps(std::size_t first, std::string label);
  // After a document is loaded or replaced: no history, position and clean
  // position 0, no selection.
  void reset_undo();

  void notify(const ChangeSet& changes, ChangeReason reason);

  std::string to_xml() const;

 private:
  friend class Transaction;

  NodeLookup lookup_{root};
  // Frees the records the last commit packed, off the caller's way.
  platform::PoolTask disposal_;
};

}  // namespace svgscene
