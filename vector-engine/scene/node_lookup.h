#pragma once

// Finds the nodes of one tree by id without walking the tree, so that an edit
// of many nodes costs per node and not per node times document size.
//
// Children are held by value and move whenever a sibling list changes, so the
// index keeps no pointers: it records each id's parent id and child index and
// checks every step of that path against the tree when it is used. The
// structural edits below keep the index in step; a path that no longer matches
// the tree, or a different root child list, makes the next lookup re-index.
// Structure changed in any other way must be followed by `invalidate`, or an id
// added that way may be reported missing.
//
// Ids are meant to be unique in a tree; while some id occurs twice, lookups fall
// back to the pre-order walks of `Node`, which answer with the first occurrence.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vector-engine/scene/node.h"

namespace svgscene {

class NodeLookup {
 public:
  explicit NodeLookup(Node& root) : root_(&root) {}
  NodeLookup(const NodeLookup&) = delete;
  NodeLookup& operator=(const NodeLookup&) = delete;

  Node& root() const { return *root_; }

  // As Node::find on the root. Pointers stay valid until the next structural edit.
  Node* find(std::uint64_t id);
  // The same answer without building or repairing the index, so readers that
  // share a tree which nobody edits may call it concurrently.
  const Node* find(std::uint64_t id) const;
  // As Node::find_parent_index on the root: false for the root itself.
  bool find_parent_index(std::uint64_t id, std::uint64_t* parent_id, std::size_t* index);
  // Whether `id` is `ancestor_id` or lies in its subtree; false when either is missing.
  bool contains(std::uint64_t ancestor_id, std::uint64_t id);

  // Inserts `node` as a child of `parent_id` at `index` clamped to the child
  // count. False, with `node` left as it was, when the parent is missing.
  bool insert_child(std::uint64_t parent_id, std::size_t index, Node&& node);
  // Moves the child at `index` of `parent_id` out of the tree into `out`. False
  // when the parent is missing or has no child at `index`.
  bool take_child(std::uint64_t parent_id, std::size_t index, Node* out);
  // Puts nodes[j] at place at[j] among the children of `parent_id`, the
  // places rising and counted with all of the nodes in, moving each child
  // once: many inserts into one parent cost its size once, not once each.
  // `nodes` is left empty, without storage. False, with `nodes` left as they were, when the parent is missing, the
  // counts differ or the places do not rise within the new child count.
  bool insert_children(std::uint64_t parent_id, const std::vector<std::size_t>& at, std::vector<Node>& nodes);
  // Moves the children at the rising places `at` of `parent_id` out into
  // `out`, in order, in one pass. False, with the tree left, when the parent
  // is missing or the places do not rise within its children.
  bool take_children(std::uint64_t parent_id, const std::vector<std::size_t>& at, std::vector<Node>* out);
  // Swaps `node` with the child at `index` of `parent_id`, which must have
  // the id `id`; no sibling moves. False, with `node` left, when there is
  // no such child.
  bool swap_child(std::uint64_t parent_id, std::size_t index, std::uint64_t id, Node& node);
  // As swap_child for each k with at[k], ids[k] and nodes[k], the places
  // rising, finding the parent once. False, with the tree and `nodes` left,
  // when the counts differ or any child is not the one named. With
  // `on_pool`, thousands of nodes are swapped on the pool's threads: when
  // those threads read the children last, a swap here would first have to
  // take each line back from them.
  bool swap_children(std::uint64_t parent_id, const std::vector<std::size_t>& at,
                     const std::vector<std::uint64_t>& ids, std::vector<Node>& nodes, bool on_pool = false);
  // Moves the child at `from` of `parent_id` to `to` (counted after it has
  // left, clamped to the last place), shifting only the siblings between.
  // False when the parent is missing or has no child at `from`.
  bool reorder_child(std::uint64_t parent_id, std::size_t from, std::size_t to);

  // Forgets the index; the next lookup builds it again.
  void invalidate() { built_ = false; }
  // How often the index was built, for tests that check edits keep it.
  std::size_t builds() const { return builds_; }
  // How many sibling places the edits have renumbered, for tests that check
  // an edit of many nodes moves each sibling once.
  std::size_t renumbered() const { return renumbered_; }

 private:
  struct Slot {
    std::uint64_t parent_id = 0;
    std::size_t index = 0;
  };
  // Slots by id. Ids are handed out in sequence, so most sit in a table
  // indexed by the id itself; a lookup is then one array read, not a hash
  // probe per step of the path. Ids far beyond the count go to a map.
  class Slots {
   public:
    Slot* find(std::uint64_t id);
    const Slot* find(std::uint64_t id) const;
    // False, leaving the slot as it was, when the id has one.
    bool try_emplace(std::uint64_t id, Slot slot);
    void erase(std::uint64_t id);
    // As erase, for an id the table indexed by id reaches: erasures of
    // different ids may then run on several threads at once, each counting
    // into its own `erased`, which `settle` takes off afterwards. False, with
    // nothing done, for an id beyond the table, which erase must take.
    bool erase_within(std::uint64_t id, std::size_t* erased);
    // As try_emplace, for an id the table indexed by id reaches that has no
    // slot, at the same time as erase_within and other emplace_within,
    // counting into `added`. False, with nothing done, for an id beyond the
    // table or with a slot (which an erase_within still to run may free, or
    // another emplace_within just took): try_emplace must take it after them.
    bool emplace_within(std::uint64_t id, Slot slot, std::size_t* added);
    void settle(std::size_t erased, std::size_t added) { count_ = count_ - erased + added; }
    void clear();

   private:
    struct Entry {
      Slot slot;
      bool used = false;
    };
    std::vector<Entry> dense_;
    std::unordered_map<std::uint64_t, Slot> sparse_;
    std::size_t count_ = 0;
  };
  enum class Resolved { found, absent, stale };

  bool fresh() const;
  void rebuild();
  void add_subtree(const Node& node, std::uint64_t parent_id, std::size_t index);
  void drop_subtree(const Node& node);
  // Children [from, end) of the parent take their places in the index.
  void renumber_children(const Node& parent, std::size_t from, std::size_t end = static_cast<std::size_t>(-1));
  void remember_root_children();
  Resolved resolve(std::uint64_t id, const Node** out) const;
  Node* find_indexed(std::uint64_t id);

  Node* root_;
  Slots slots_;  // every node but the root
  bool built_ = false;
  std::size_t builds_ = 0;
  std::size_t renumbered_ = 0;
  bool ambiguous_ = false;  // some id occurs twice: answer by walking
  // The root as indexed, to notice a root replaced by assignment.
  std::uint64_t root_id_ = 0;
  const Node* root_children_ = nullptr;
  std::size_t root_child_count_ = 0;
};

}  // namespace svgscene
