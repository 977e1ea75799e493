#pragma once

// An open edit of a scene. Each operation applies at once and records one
// change; the scene then commits the whole as one undo step, commits it without
// one, or the transaction rolls it back. A transaction destroyed while still
// open rolls back, so an early return cannot leave its scene mid-edit; it must
// not outlive its scene.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vector-engine/scene/changes.h"

namespace svgscene {

class Scene;

class Transaction {
 public:
  Scene* scene = nullptr;  // not owned
  ChangeSet changes;       // with the label and the selections before and after
  bool preview = false;    // a live preview; stored for the caller, not acted on
  // The caller moved area texts and their frames together: commit leaves the
  // frames where they were put instead of fitting them to their texts.
  bool frames_placed = false;
  bool open = false;
  std::vector<std::uint64_t> initial_selection;  // restored by rollback

  Transaction() = default;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // The moved-from transaction is left closed.
  Transaction(Transaction&& other) noexcept;
  // Rolls this one back first when it is open.
  Transaction& operator=(Transaction&& other) noexcept;
  ~Transaction();

  // Sets the attribute matched by local name, or removes it when `value` is
  // absent. A new attribute keeps `name` as written, prefix included. Repeated
  // sets of one attribute merge into one change, and setting it back removes
  // the change: at once in a small step; a large one keeps it as a change
  // that does nothing until `compact`, commit or rollback, so that each set
  // back does not move every later change. False when the node does not
  // exist or `name` is not a usable attribute name (nothing is recorded then).
  bool set_attr(std::uint64_t id, std::string_view name, std::optional<std::string_view> value);
  // One set_attr of set_attr_each.
  struct AttrSet {
    std::uint64_t id = 0;
    std::string_view name;
    std::optional<std::string_view> value;
  };
  // As set_attr for each set in order, with the same changes in the same
  // order; the nodes are edited in bands of at least `min_band` nodes on the
  // pool, or here when there are fewer than eight bands' worth. Each node's
  // sets must be adjacent, else they are made one by one. Names and values
  // must not point into the scene.
  void set_attr_each(const std::vector<AttrSet>& sets, int min_band = 256);
  // Declares the "se" prefix of editor attributes on the document's svg
  // element when it is not declared yet. set_attr does this for "se:" names;
  // code that inserts nodes carrying such attributes calls it itself.
  void bind_editor_prefix();
  // Replaces the node's whole attribute list.
  bool set_attrs(std::uint64_t id, std::vector<Attr> attrs);
  // Inserts at `index` (the child count or more appends); nodes of the subtree
  // with id 0 get fresh ids in pre-order. Returns the node's id, or 0 when the
  // parent does not exist.
  std::uint64_t insert(std::uint64_t parent_id, std::size_t index, Node node);
  // As insert of each node in turn at its place, the places rising (each
  // counted in the children with the nodes before it in; one past the end
  // or more appends), as one change that moves each sibling once: a
  // thousand inserts into one parent cost its size once, not once each.
  // Places that do not rise are inserted one by one. Returns the nodes' ids,
  // in order; empty, with nothing recorded, when the parent does not exist.
  std::vector<std::uint64_t> insert_each(std::uint64_t parent_id,
                                         std::vector<std::pair<std::size_t, Node>> nodes);
  // As insert of each node right after its source node (its parent, its
  // index + 1) in turn, the nodes of each parent in one change as
  // insert_each makes it. A source named twice makes the inserts one by
  // one. Returns the nodes' ids in order, 0 where the source is missing or
  // is the root.
  std::vector<std::uint64_t> insert_after_each(std::vector<std::pair<std::uint64_t, Node>> nodes);
  // Gives the nodes of the subtree with id 0 the fresh ids an insert would
  // give them now, so that nodes gathered for one batch insert later keep
  // the ids of inserts made one by one on the way.
  void assign_ids(Node& node);
  bool remove(std::uint64_t id);
  // As remove of each node in turn, the nodes of each parent in one change
  // that moves each sibling once. Returns how many subtrees left the tree.
  std::size_t remove_each(const std::vector<std::uint64_t>& ids);
  // As insert at the node's place followed by remove of the node, as one
  // change in which no sibling moves. Returns the new node's id, or 0 when
  // the node is missing or is the root.
  std::uint64_t replace(std::uint64_t id, Node node);
  // As replace of each node in turn, the nodes of each parent in one
  // change, so that undo and redo restore them in one pass. A node named
  // twice, or inside another named one, makes the replacements one by one.
  // Returns the new nodes' ids in order, 0 where replace would give 0.
  std::vector<std::uint64_t> replace_each(std::vector<std::pair<std::uint64_t, Node>> nodes);
  // `index` counts in the new parent's children after the node has left its old
  // place. Refused when the node or the new parent is missing, or the new
  // parent lies inside the node. A move to the node's own place records nothing.
  bool move(std::uint64_t id, std::uint64_t new_parent_id, std::size_t index);
  // As move of each node in turn to the end of `new_parent_id`'s children,
  // as one change that moves each sibling once. Returns how many nodes were
  // not refused.
  std::size_t move_each(const std::vector<std::uint64_t>& ids, std::uint64_t new_parent_id);
  // As move of each node in turn, from the last to the first, to `index` of
  // `new_parent_id`: the nodes end there in order, as Send to Back puts
  // them, as one change that moves each sibling once.
  std::size_t move_to_each(const std::vector<std::uint64_t>& ids, std::uint64_t new_parent_id, std::size_t index);
  // As move of each node in turn (the first of a pair) to just before its
  // anchor (the second), in the anchor's parent, as move_each does it.
  std::size_t move_before_each(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& moves);
  // The selection shown after commit and redo.
  void set_selection(std::vector<std::uint64_t> ids);
  // Unapplies everything recorded and restores the selection of begin. The
  // changes stay in this object.
  void rollback();
  // Drops the changes that sets back left doing nothing; `changes` then
  // holds only changes that change something. An empty step is always
  // empty at once.
  void compact();

 private:
  bool record(std::unique_ptr<Change> change);
  // One move of move_each (to the end of `parent`), move_to_each (to
  // `index` of `parent`, the list taken from its end) or move_before_each
  // (to just before `anchor`).
  enum class Where { end, at, before };
  struct NodeMove {
    std::uint64_t id = 0;
    Where where = Where::end;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    std::uint64_t anchor = 0;
  };
  std::size_t move_batch(const std::vector<NodeMove>& moves);
  std::size_t move_one_by_one(const std::vector<NodeMove>& moves);
  // Takes out a change that its attribute's set back made void.
  void drop_set_back(SetAttrChange* change);

  // Open attribute changes by node id and local name, for merging. A command
  // sets one attribute of every element it touches, so this is an
  // open-addressed table: no allocation per change, none to free per change.
  // The name is the change's own.
  class AttrChangeIndex {
   public:
    SetAttrChange* find(std::uint64_t id, std::string_view local) const;
    // The pair must not be in the table yet.
    void insert(std::uint64_t id, std::string_view local, SetAttrChange* change);
    void erase(std::uint64_t id, std::string_view local);
    // Room for `more` inserts without growing on the way.
    void reserve(std::size_t more);

   private:
    struct Slot {
      std::uint64_t id = 0;
      std::size_t hash = 0;
      SetAttrChange* change = nullptr;  // null in a slot left by an erase
      bool used = false;
    };
    static std::size_t hash_of(std::uint64_t id, std::string_view local);
    // The slot holding the pair, or null.
    const Slot* slot_of(std::uint64_t id, std::string_view local, std::size_t hash) const;
    void grow(std::size_t more = 0);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;  // slots ever taken since the last growth, erased ones included
  };
  AttrChangeIndex attr_changes_;
  // Changes in `changes` that were set back and now do nothing, to drop.
  std::vector<const Change*> set_back_;
};

// Whether `name` can be written as an attribute name: not empty, and without
// whitespace, quotes, '<', '>', '/', '=', '&' or control bytes.
bool is_attribute_name(std::string_view name);

}  // namespace svgscene
