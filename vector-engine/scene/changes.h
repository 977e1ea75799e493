#pragma once

// Undo records of a scene. Each change finds its nodes by id through the tree's
// lookup and does nothing when one it needs is missing; index-based changes rely
// on being replayed in history order, so the child at a stored index is the
// recorded one. Structural changes edit the tree through the lookup, which keeps
// its index in step.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/node_lookup.h"

namespace svgscene {

using IdSet = std::set<std::uint64_t>;

enum class ChangeKind : std::int32_t {
  set_attr = 0,
  set_ordered_attrs = 1,
  insert_node = 2,
  remove_node = 3,
  reorder_node = 4,
  change_set = 5,
  set_attr_run = 6,
  insert_nodes = 7,
  remove_nodes = 8,
  replace_node = 9,
  move_nodes = 10,
  replace_nodes = 11,
};

class Change {
 public:
  virtual ~Change() = default;
  virtual void apply(NodeLookup& nodes) = 0;
  virtual void unapply(NodeLookup& nodes) = 0;
  // Adds the node ids the change touches.
  virtual void collect(IdSet& ids) const = 0;
  virtual ChangeKind kind() const = 0;
};

// Puts an attribute state into its slot at a node: the entry at `index` when
// `occupied` (the slot holds the attribute now; the first entry with that
// local name when `index` does not hold it), else a new entry inserted at
// `index` clamped to the entry count (at the end for -1). A present state
// overwrites the slot whole, an absent one erases it. Working on the slot, not
// on the first match, keeps undo exact where a node holds two entries of one
// local name ("href" and "xlink:href").
void set_attr_state(Node& node, std::string_view local, bool occupied, std::optional<Attr> state,
                    std::int32_t index);

// One attribute's change at one node. A history holds one per changed element
// and step, so it keeps only what the states need: an entry's lead, name,
// quote and source text are held once for both states when the change only
// replaced the value, which is what a set does.
class SetAttrChange : public Change {
 public:
  std::uint64_t node_id = 0;
  std::int32_t index = -1;

  void set_states(const std::optional<Attr>& before, const std::optional<Attr>& after);
  void set_new_state(const std::optional<Attr>& after);
  // The states of a set that only gives the present entry `value`: its
  // frame stays, so none is built for the new state.
  void set_value_states(const Attr& before, std::string_view value);
  // Whether `state` equals the old state: both absent, or both present with
  // the same value flag and value bytes (lead, quote, name and source text
  // do not count).
  bool is_old_state(const std::optional<Attr>& state) const;
  std::optional<Attr> old_state() const { return state(old_, nullptr); }
  std::optional<Attr> new_state() const { return state(new_, new_frame_.get()); }
  bool has_old_state() const { return old_.present; }
  bool has_new_state() const { return new_.present; }
  // The attribute's local name.
  std::string_view name() const;

  void apply(NodeLookup& nodes) override;
  void unapply(NodeLookup& nodes) override;
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::set_attr; }

 private:
  // Everything of an entry but its value: lead, name and source text in one
  // string.
  struct Frame {
    std::string text;
    std::uint32_t lead_size = 0;
    std::uint32_t qname_size = 0;
    char quote = 0;
    bool plain = false;

    static Frame of(const Attr& a);
    bool operator==(const Frame&) const = default;
  };
  struct Value {
    std::string text;
    bool present = false;
    bool has_value = false;
    bool dirty = false;

    static Value of(const std::optional<Attr>& a);
    static Value of(const Attr& a);
    bool operator==(const Value&) const = default;
  };

  friend class SetAttrRunChange;

  static std::optional<Attr> state_of(const Frame& f, const Value& value);
  std::optional<Attr> state(const Value& value, const Frame* own) const;

  Frame frame_;                      // of the old state, or of the new when there was none
  std::unique_ptr<Frame> new_frame_;  // only when the new state's frame differs
  Value old_;
  Value new_;
};

// Many attribute changes of one step, replayed in their order: what a run of
// SetAttrChange becomes in the history. A step that sets one attribute on
// thousands of elements repeats the same few names and values, so each entry
// keeps indexes into tables of the distinct ones.
class SetAttrRunChange : public Change {
 public:
  // Takes over [first, last), every one a SetAttrChange.
  SetAttrRunChange(std::vector<std::unique_ptr<Change>>::iterator first,
                   std::vector<std::unique_ptr<Change>>::iterator last);
  std::size_t size() const { return entries_.size(); }

  void apply(NodeLookup& nodes) override;
  void unapply(NodeLookup& nodes) override;
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::set_attr_run; }

 private:
  static constexpr std::uint32_t kSameFrame = 0xffffffffu;
  struct Entry {
    std::uint64_t node_id = 0;
    std::int32_t index = -1;
    std::uint32_t frame = 0;
    std::uint32_t new_frame = kSameFrame;
    std::uint32_t old_value = 0;
    std::uint32_t new_value = 0;
  };
  std::string_view name_of(const Entry& e) const;

  std::vector<Entry> entries_;
  std::vector<SetAttrChange::Frame> frames_;
  std::vector<SetAttrChange::Value> values_;
};

class SetOrderedAttrsChange : public Change {
 public:
  std::uint64_t node_id = 0;
  std::vector<Attr> old_attrs;
  std::vector<Attr> new_attrs;

  void apply(NodeLookup& nodes) override;
  void unapply(NodeLookup& nodes) override;
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::set_ordered_attrs; }
};

// A node that moves between the tree and `holder` (which holds it while it is
// out of the tree), at one child index of one parent.
class NodeSlotChange : public Change {
 public:
  std::uint64_t parent_id = 0;
  std::size_t index = 0;
  std::uint64_t node_id = 0;
  std::vector<Node> holder;

  void collect(IdSet& ids) const override;

 protected:
  void put_into_tree(NodeLookup& nodes);
  void take_from_tree(NodeLookup& nodes);
};

class InsertNodeChange : public NodeSlotChange {
 public:
  void apply(NodeLookup& nodes) override { put_into_tree(nodes); }
  void unapply(NodeLookup& nodes) override { take_from_tree(nodes); }
  ChangeKind kind() const override { return ChangeKind::insert_node; }
};

class RemoveNodeChange : public NodeSlotChange {
 public:
  void apply(NodeLookup& nodes) override { take_from_tree(nodes); }
  void unapply(NodeLookup& nodes) override { put_into_tree(nodes); }
  ChangeKind kind() const override { return ChangeKind::remove_node; }
};

// Nodes inserted together under one parent, at rising child places counted
// with all of them in; `holder` holds them, in order, while they are out of
// the tree. Undo and redo move each sibling once, not once per node.
class InsertNodesChange : public Change {
 public:
  std::uint64_t parent_id = 0;
  std::vector<std::size_t> places;
  std::vector<std::uint64_t> node_ids;
  std::vector<Node> holder;

  void apply(NodeLookup& nodes) override;
  void unapply(NodeLookup& nodes) override;
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::insert_nodes; }
};

// Nodes removed together from one parent, at rising child places counted
// with all of them in: InsertNodesChange the other way round.
class RemoveNodesChange : public InsertNodesChange {
 public:
  void apply(NodeLookup& nodes) override { InsertNodesChange::unapply(nodes); }
  void unapply(NodeLookup& nodes) override { InsertNodesChange::apply(nodes); }
  ChangeKind kind() const override { return ChangeKind::remove_nodes; }
};

// One node put in another's place: the child at `index` of `parent_id` and
// the node in `holder` trade places, so no sibling moves. Applied, the
// child is `new_id`; unapplied, `node_id`.
class ReplaceNodeChange : public NodeSlotChange {
 public:
  std::uint64_t new_id = 0;

  void apply(NodeLookup& nodes) override;
  void unapply(NodeLookup& nodes) override;
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::replace_node; }
};

// Nodes put in the places of children of one parent, as ReplaceNodeChange
// does it for each, in one pass: at the rising `places`, the child is
// `old_ids[k]` unapplied and `new_ids[k]` applied, and `holder[k]` holds the
// other one. Undo and redo walk one list instead of one record per node.
// The first apply swaps in nodes this thread has just built for children
// it has just read; an undo or redo comes after the pool's threads have
// drawn or described them, and swaps a long list there.
class ReplaceNodesChange : public Change {
 public:
  std::uint64_t parent_id = 0;
  std::vector<std::size_t> places;
  std::vector<std::uint64_t> old_ids;
  std::vector<std::uint64_t> new_ids;
  std::vector<Node> holder;

  void apply(NodeLookup& nodes) override {
    nodes.swap_children(parent_id, places, old_ids, holder, replayed_);
    replayed_ = true;
  }
  void unapply(NodeLookup& nodes) override { nodes.swap_children(parent_id, places, new_ids, holder, true); }
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::replace_nodes; }

 private:
  bool replayed_ = false;
};

// Nodes that leave their parents and arrive at others (or the same) in one
// pass per parent. Each side lists, per parent, the rising child places the
// nodes hold there (counted with all of them in) and, for each place, the
// node's position in `node_ids`.
class MoveNodesChange : public Change {
 public:
  struct Side {
    std::uint64_t parent_id = 0;
    std::vector<std::size_t> places;
    std::vector<std::size_t> order;
  };
  std::vector<Side> from;
  std::vector<Side> to;
  std::vector<std::uint64_t> node_ids;

  void apply(NodeLookup& nodes) override { shift(nodes, from, to); }
  void unapply(NodeLookup& nodes) override { shift(nodes, to, from); }
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::move_nodes; }

 private:
  // Takes the nodes out at `out` and puts them in at `in`; nothing when a
  // parent is missing or a place is past its children.
  void shift(NodeLookup& nodes, const std::vector<Side>& out, const std::vector<Side>& in) const;
};

struct NodePlace {
  std::uint64_t parent_id = 0;
  std::size_t index = 0;
};

class ReorderNodeChange : public Change {
 public:
  std::uint64_t node_id = 0;
  NodePlace from;
  NodePlace to;

  void apply(NodeLookup& nodes) override;
  void unapply(NodeLookup& nodes) override;
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::reorder_node; }
};

// One undo step: changes applied in order and unapplied in reverse.
class ChangeSet : public Change {
 public:
  std::vector<std::unique_ptr<Change>> changes;
  std::string label;
  std::vector<std::uint64_t> selection_before;
  std::vector<std::uint64_t> selection_after;

  void apply(NodeLookup& nodes) override;
  void unapply(NodeLookup& nodes) override;
  void collect(IdSet& ids) const override;
  ChangeKind kind() const override { return ChangeKind::change_set; }
};

// Packs each run of at least `min_run` consecutive SetAttrChange of the step
// into SetAttrRunChange records. Replay is unchanged; the step only gets
// smaller. The records packed are freed here, or handed to `packed_records`
// for the caller to free.
void pack_attr_runs(ChangeSet& step, std::size_t min_run,
                    std::vector<std::unique_ptr<Change>>* packed_records = nullptr);

}  // namespace svgscene
