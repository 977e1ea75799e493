/*
 * Replays recorded edits of a node tree forwards and backwards, and packs long runs of attribute
 * edits into a smaller form. A record finds its nodes by id and writes through NodeLookup, with
 * `apply` leading to the new state and `unapply` back to the old one. Structural records keep
 * nodes that are out of the tree in a `holder`, so what the holder contains also tells which way
 * the record can go next. Stored child and attribute indexes hold just for the state the step was
 * recorded in, so a ChangeSet replays its list in order and undoes it in reverse.
 */
#include "vector-engine/scene/changes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/worker_pool.h"

namespace svgscene {

namespace {

// Moves the child at `from` into `to`'s parent at its index clamped to the
// child count; nothing when a parent is missing or the index is out of range.
void move_child(NodeLookup& nodes, const NodePlace& from, const NodePlace& to) {
  if (nodes.find(to.parent_id) == nullptr) return;
  // A move within one parent is tried in place first; when that is refused, the take and insert
  // below do the work.
  if (from.parent_id == to.parent_id && nodes.reorder_child(from.parent_id, from.index, to.index)) return;
  Node moving;
  // From here the target index counts the children left after the take: in A B C, a move from 0 to
  // 2 leaves B C and then gives B C A.
  if (!nodes.take_child(from.parent_id, from.index, &moving)) return;
  // The target may have left with the moved node: then it goes back.
  if (!nodes.insert_child(to.parent_id, to.index, std::move(moving))) {
    // Counts on a refused insert having left `moving` filled, as the node is nowhere else at this
    // point.
    nodes.insert_child(from.parent_id, from.index, std::move(moving));
  }
}

}  // namespace

// With the entries "href" and "xlink:href", local name "href" and index 1, entry 1 matches and is
// the slot; a search by name alone would hit entry 0.
void set_attr_state(Node& node, std::string_view local, bool occupied, std::optional<Attr> state,
                    std::int32_t index) {
  auto match = [&](const Attr& a) { return local_name(a.qname) == local; };
  std::size_t at = index < 0 ? node.attrs.size() : std::min<std::size_t>(static_cast<std::size_t>(index), node.attrs.size());
  bool in_slot = occupied && at < node.attrs.size() && match(node.attrs[at]);
  // An index of -1 lands here with `at` past the end, so an entry that was appended is found again
  // by name on undo. When no entry has the name, `at` keeps its clamped place and a present state
  // is inserted there.
  if (occupied && !in_slot) {
    auto existing = std::find_if(node.attrs.begin(), node.attrs.end(), match);
    in_slot = existing != node.attrs.end();
    if (in_slot) at = static_cast<std::size_t>(existing - node.attrs.begin());
  }
  const auto slot = node.attrs.begin() + static_cast<std::ptrdiff_t>(at);
  if (!state) {
    // Erasing an entry that is not there does nothing.
    if (in_slot) node.attrs.erase(slot);
  } else if (in_slot) {
    *slot = std::move(*state);
  } else {
    node.attrs.insert(slot, std::move(*state));
  }
}

// Joins the three texts and keeps two lengths to split them again: a lead of one byte and the name
// "fill" give sizes 1 and 4, and the raw text starts at byte 5.
SetAttrChange::Frame SetAttrChange::Frame::of(const Attr& a) {
  Frame f;
  f.text.reserve(a.lead.size() + a.qname.size() + a.raw.size());
  f.text.append(a.lead).append(a.qname).append(a.raw);
  f.lead_size = static_cast<std::uint32_t>(a.lead.size());
  f.qname_size = static_cast<std::uint32_t>(a.qname.size());
  f.quote = a.quote;
  f.plain = a.plain;
  return f;
}

// An absent attribute becomes a default Value, whose `present` is false; its other fields mean
// nothing then.
SetAttrChange::Value SetAttrChange::Value::of(const std::optional<Attr>& a) {
  return a ? of(*a) : Value{};
}

SetAttrChange::Value SetAttrChange::Value::of(const Attr& a) {
  Value v;
  v.text = a.value;
  v.present = true;
  v.has_value = a.has_value;
  v.dirty = a.dirty;
  return v;
}

// Leaves `new_frame_` empty so that the new state is built from the old entry's frame, and marks
// the new value dirty whatever the old flag was.
void SetAttrChange::set_value_states(const Attr& before, std::string_view value) {
  old_ = Value::of(before);
  frame_ = Frame::of(before);
  new_frame_.reset();
  new_.text.assign(value.data(), value.size());
  new_.present = true;
  new_.has_value = true;
  new_.dirty = true;
}

bool SetAttrChange::is_old_state(const std::optional<Attr>& state) const {
  // As soon as one side is absent, the two are equal just when the other is absent too.
  if (!state || !old_.present) return !state && !old_.present;
  return state->has_value == old_.has_value && state->value == old_.text;
}

// The old value and its frame have to be in place before set_new_state, which compares the new
// frame with them.
void SetAttrChange::set_states(const std::optional<Attr>& before, const std::optional<Attr>& after) {
  old_ = Value::of(before);
  new_frame_.reset();
  if (before) frame_ = Frame::of(*before);
  set_new_state(after);
}

// Can be called again to replace the new state alone; the old state stays as it is.
void SetAttrChange::set_new_state(const std::optional<Attr>& after) {
  new_ = Value::of(after);
  new_frame_.reset();
  // A removal stores no frame of its own; `frame_` still has the old entry's, which undo and
  // name() need.
  if (!after) return;
  Frame f = Frame::of(*after);
  if (!old_.present) {
    // With no old state the shared frame is free, so the new entry's goes there and `new_frame_`
    // stays null.
    frame_ = std::move(f);
  } else if (!(f == frame_)) {
    new_frame_ = std::make_unique<Frame>(std::move(f));
  }
}

// A null `own` means that the state shares `frame_`.
std::optional<Attr> SetAttrChange::state(const Value& value, const Frame* own) const {
  return state_of(own != nullptr ? *own : frame_, value);
}

// Reverses Frame::of: the lead is cut at `lead_size`, the name follows for `qname_size` bytes, and
// what remains is the raw text.
std::optional<Attr> SetAttrChange::state_of(const Frame& f, const Value& value) {
  if (!value.present) return std::nullopt;
  const std::string_view text = f.text;
  Attr a;
  a.lead = text.substr(0, f.lead_size);
  a.qname = text.substr(f.lead_size, f.qname_size);
  a.raw = text.substr(f.lead_size + f.qname_size);
  a.quote = f.quote;
  a.plain = f.plain;
  a.has_value = value.has_value;
  a.value = value.text;
  a.dirty = value.dirty;
  return a;
}

// Reads `frame_`, which has a name for an addition as well as for a removal, so apply and unapply
// look for the same attribute.
std::string_view SetAttrChange::name() const {
  return local_name(std::string_view(frame_.text).substr(frame_.lead_size, frame_.qname_size));
}

// Before the change the slot holds the old state, so it counts as occupied when there was one;
// unapply asks the same of the new state.
void SetAttrChange::apply(NodeLookup& nodes) {
  if (Node* node = nodes.find(node_id)) set_attr_state(*node, name(), old_.present, new_state(), index);
}

void SetAttrChange::unapply(NodeLookup& nodes) {
  if (Node* node = nodes.find(node_id)) set_attr_state(*node, name(), new_.present, old_state(), index);
}

void SetAttrChange::collect(IdSet& ids) const { ids.insert(node_id); }

namespace {

// The index of `item` in `table`, added when new. A run repeats a few
// items, so a short table is searched as it stands; a longer one through
// `seen`, keyed by `key_of`, which tells items apart as == does.
template <class T, class KeyOf>
std::uint32_t interned(std::vector<T>& table, std::unordered_map<std::string, std::uint32_t>& seen, KeyOf key_of,
                       T&& item) {
  constexpr std::size_t kSearched = 16;
  if (table.size() < kSearched) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i] == item) return static_cast<std::uint32_t>(i);
    }
    table.push_back(std::move(item));
    return static_cast<std::uint32_t>(table.size() - 1);
  }
  // Reached first with 16 items that were stored by plain search, so they are entered in the map
  // before it is asked. Later additions go to both, which keeps the two in step.
  if (seen.empty()) {
    for (std::size_t i = 0; i < table.size(); ++i) seen.emplace(key_of(table[i]), static_cast<std::uint32_t>(i));
  }
  // The size is read before the push, so it is the new item's own index: in a table of 16 a new
  // item gets 16. The key is also made before `item` is moved away.
  const auto [it, added] = seen.emplace(key_of(item), static_cast<std::uint32_t>(table.size()));
  if (added) table.push_back(std::move(item));
  return it->second;
}

}  // namespace

// Moves the texts out of the records and leaves them as empty shells, which the caller still owns
// and has to dispose of.
SetAttrRunChange::SetAttrRunChange(std::vector<std::unique_ptr<Change>>::iterator first,
                                   std::vector<std::unique_ptr<Change>>::iterator last) {
  std::unordered_map<std::string, std::uint32_t> frames_seen;
  std::unordered_map<std::string, std::uint32_t> values_seen;
  // The sizes belong in the key because the same text can be split in different places: "ab" as
  // lead "a" and name "b", or as the name "ab" with no lead.
  const auto frame_key = [](const SetAttrChange::Frame& f) {
    std::string key = f.text;
    key.push_back('\0');
    key.append(std::to_string(f.lead_size)).push_back(',');
    key.append(std::to_string(f.qname_size)).push_back(f.quote);
    key.push_back(f.plain ? '1' : '0');
    return key;
  };
  // The three flags form a tail of fixed length, so an absent value and a present empty one get
  // different keys.
  const auto value_key = [](const SetAttrChange::Value& v) {
    std::string key = v.text;
    key.push_back('\0');
    key.push_back(v.present ? '1' : '0');
    key.push_back(v.has_value ? '1' : '0');
    key.push_back(v.dirty ? '1' : '0');
    return key;
  };
  auto frame_at = [&](SetAttrChange::Frame&& f) { return interned(frames_, frames_seen, frame_key, std::move(f)); };
  auto value_at = [&](SetAttrChange::Value&& v) { return interned(values_, values_seen, value_key, std::move(v)); };
  // An attribute's entries mostly repeat the values of its entry before:
  // those are tried first.
  constexpr std::uint32_t kNone = 0xffffffffu;
  // For each frame index, the table indexes of the latest old value [0] and new value [1].
  std::vector<std::array<std::uint32_t, 2>> last_values;
  // When a run turns "fill" from red to blue on many nodes, the first entry stores red as 0 and
  // blue as 1. Each later entry compares once with value 0 and once with value 1, and never
  // searches the table.
  auto value_after = [&](std::uint32_t& last_value, SetAttrChange::Value&& v) {
    if (last_value == kNone || !(values_[last_value] == v)) last_value = value_at(std::move(v));
    return last_value;
  };
  entries_.reserve(static_cast<std::size_t>(last - first));
  for (auto it = first; it != last; ++it) {
    auto& change = static_cast<SetAttrChange&>(**it);
    Entry e;
    e.node_id = change.node_id;
    e.index = change.index;
    e.frame = frame_at(std::move(change.frame_));
    // Without a frame of its own the entry keeps kSameFrame, which apply turns back into `frame`.
    if (change.new_frame_) e.new_frame = frame_at(std::move(*change.new_frame_));
    // Frame indexes can skip ahead, as new frames share the table, so the list grows to the index
    // in use and the slots added start with no value.
    if (e.frame >= last_values.size()) last_values.resize(e.frame + 1, {kNone, kNone});
    e.old_value = value_after(last_values[e.frame][0], std::move(change.old_));
    e.new_value = value_after(last_values[e.frame][1], std::move(change.new_));
    entries_.push_back(e);
  }
  entries_.shrink_to_fit();
}

std::string_view SetAttrRunChange::name_of(const Entry& e) const {
  const SetAttrChange::Frame& f = frames_[e.frame];
  return local_name(std::string_view(f.text).substr(f.lead_size, f.qname_size));
}

void SetAttrRunChange::apply(NodeLookup& nodes) {
  for (const Entry& e : entries_) {
    Node* node = nodes.find(e.node_id);
    if (node == nullptr) continue;
    // Just the new state can have a frame of its own; the slot is still looked up by the name in
    // the entry's first frame.
    const SetAttrChange::Frame& own = frames_[e.new_frame == kSameFrame ? e.frame : e.new_frame];
    set_attr_state(*node, name_of(e), values_[e.old_value].present, SetAttrChange::state_of(own, values_[e.new_value]),
                   e.index);
  }
}

// Goes backwards because one run may change an attribute twice: after red to blue and blue to
// green, green must become blue before blue becomes red.
void SetAttrRunChange::unapply(NodeLookup& nodes) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const Entry& e = *it;
    Node* node = nodes.find(e.node_id);
    if (node == nullptr) continue;
    set_attr_state(*node, name_of(e), values_[e.new_value].present,
                   SetAttrChange::state_of(frames_[e.frame], values_[e.old_value]), e.index);
  }
}

void SetAttrRunChange::collect(IdSet& ids) const {
  for (const Entry& e : entries_) ids.insert(e.node_id);
}

// Records of a run packed together on one thread, and the run from which
// the pool packs: a shorter one is packed quicker here than handed over.
constexpr int kPackedBand = 512;
constexpr int kPooledRun = 4096;

// Rebuilds the step's list in the same order, with each long run replaced by one or more packed
// records. For a `min_run` of 3, the list A A A X A A, where A is a SetAttrChange, becomes a
// packed run, X, A, A.
void pack_attr_runs(ChangeSet& step, std::size_t min_run, std::vector<std::unique_ptr<Change>>* packed_records) {
  std::vector<std::unique_ptr<Change>>& list = step.changes;
  if (list.size() < min_run) return;
  std::vector<std::unique_ptr<Change>> own;
  // The emptied records go to the caller's list or to `own`, which frees them on return.
  std::vector<std::unique_ptr<Change>>& taken = packed_records != nullptr ? *packed_records : own;
  std::vector<std::unique_ptr<Change>> packed;
  std::size_t i = 0;
  while (i < list.size()) {
    std::size_t end = i;
    // By type, not kind: other attribute records report the same kind.
    while (end < list.size() && dynamic_cast<const SetAttrChange*>(list[end].get()) != nullptr) ++end;
    if (end - i >= min_run) {
      // A long run is packed in pieces on the pool, each a run of its own:
      // replayed one after another they are the same run.
      const int count = static_cast<int>(end - i);
      // A short run asks for one band as long as itself, so it becomes a single record.
      const platform::BandPlan plan = count < kPooledRun ? platform::plan_bands(count, count, 1)
                                                         : platform::plan_bands(count, kPackedBand, 0);
      const std::size_t base = packed.size();
      // The slots are made before the bands start, as growing the vector while threads write to it
      // would move it under them.
      packed.resize(base + static_cast<std::size_t>(plan.bands));
      const auto at = [&](int k) { return list.begin() + static_cast<std::ptrdiff_t>(i) + k; };
      platform::parallel_bands(count, plan, [&](int first, int last) {
        // Each band fills just the slot of its own number, which keeps the order: with a band
        // length of 512, the band starting at 1024 goes to `base` + 2.
        packed[base + static_cast<std::size_t>(first / plan.band_length)] =
            std::make_unique<SetAttrRunChange>(at(first), at(last));
      });
      // Waits until the bands are done, since they read the records through `at`.
      for (int k = 0; k < count; ++k) taken.push_back(std::move(*at(k)));
      i = end;
    } else if (end > i) {
      for (; i < end; ++i) packed.push_back(std::move(list[i]));
    } else {
      packed.push_back(std::move(list[i++]));
    }
  }
  list = std::move(packed);
}

// Copies the list instead of moving it, so that the record can be replayed again.
void SetOrderedAttrsChange::apply(NodeLookup& nodes) {
  if (Node* node = nodes.find(node_id)) node->attrs = new_attrs;
}

void SetOrderedAttrsChange::unapply(NodeLookup& nodes) {
  if (Node* node = nodes.find(node_id)) node->attrs = old_attrs;
}

void SetOrderedAttrsChange::collect(IdSet& ids) const { ids.insert(node_id); }

void NodeSlotChange::collect(IdSet& ids) const {
  ids.insert(parent_id);
  ids.insert(node_id);
}

// An empty holder means that there is no node to put in. The holder is cleared only after a
// successful insert, so the node stays in the record when the parent is missing.
void NodeSlotChange::put_into_tree(NodeLookup& nodes) {
  if (holder.empty()) return;
  if (nodes.insert_child(parent_id, index, std::move(holder.front()))) holder.clear();
}

// Takes into a local first, so a failed take leaves the holder as it was.
void NodeSlotChange::take_from_tree(NodeLookup& nodes) {
  Node taken;
  if (!nodes.take_child(parent_id, index, &taken)) return;
  holder.clear();
  holder.push_back(std::move(taken));
}

// A filled holder means that the nodes are out of the tree, an empty one that they are in it;
// apply and unapply each act on one of the two cases.
void InsertNodesChange::apply(NodeLookup& nodes) {
  if (!holder.empty()) nodes.insert_children(parent_id, places, holder);
}

void InsertNodesChange::unapply(NodeLookup& nodes) {
  if (holder.empty()) nodes.take_children(parent_id, places, &holder);
}

void InsertNodesChange::collect(IdSet& ids) const {
  ids.insert(parent_id);
  ids.insert(node_ids.begin(), node_ids.end());
}

// Passes the id expected at `index` before the swap: the old node's here, the new node's in
// unapply. The holder keeps one node throughout, since the two trade places.
void ReplaceNodeChange::apply(NodeLookup& nodes) {
  if (holder.size() == 1) nodes.swap_child(parent_id, index, node_id, holder.front());
}

void ReplaceNodeChange::unapply(NodeLookup& nodes) {
  if (holder.size() == 1) nodes.swap_child(parent_id, index, new_id, holder.front());
}

void ReplaceNodeChange::collect(IdSet& ids) const {
  NodeSlotChange::collect(ids);
  ids.insert(new_id);
}

void ReplaceNodesChange::collect(IdSet& ids) const {
  ids.insert(parent_id);
  ids.insert(old_ids.begin(), old_ids.end());
  ids.insert(new_ids.begin(), new_ids.end());
}

// Checks both sides before taking anything, so a missing parent cannot leave the move half done.
void MoveNodesChange::shift(NodeLookup& nodes, const std::vector<Side>& out, const std::vector<Side>& in) const {
  for (const Side& side : out) {
    const Node* parent = nodes.find(side.parent_id);
    // The places rise, so checking the last one covers the rest.
    if (parent == nullptr || side.places.empty() || side.places.back() >= parent->children.size()) return;
  }
  for (const Side& side : in) {
    if (nodes.find(side.parent_id) == nullptr) return;
  }
  // Each node goes straight from its old place into its slot in the list of
  // its new parent, so that the nodes are held once on the way.
  struct Slot {
    std::size_t side = 0;
    std::size_t at = 0;
  };
  // Maps a node's position in `node_ids` to its place on the arriving side. For nodes A and B
  // arriving in the order {1, 0}, slot_of[0] is {0, 1} and slot_of[1] is {0, 0}, so B comes first.
  std::vector<Slot> slot_of(node_ids.size());
  std::vector<std::vector<Node>> arriving(in.size());
  for (std::size_t s = 0; s < in.size(); ++s) {
    arriving[s].resize(in[s].order.size());
    for (std::size_t k = 0; k < in[s].order.size(); ++k) slot_of[in[s].order[k]] = {s, k};
  }
  std::vector<Node> taken;
  for (const Side& side : out) {
    if (!nodes.take_children(side.parent_id, side.places, &taken)) continue;
    for (std::size_t j = 0; j < taken.size(); ++j) {
      const Slot& slot = slot_of[side.order[j]];
      arriving[slot.side][slot.at] = std::move(taken[j]);
    }
  }
  // Swapping with an empty vector gives the buffer back before the inserts need memory; clear()
  // would keep it.
  std::vector<Node>().swap(taken);
  // Inserts start after the last take because a parent may be on both sides, and an early insert
  // would shift the children that the `out` places count.
  for (std::size_t s = 0; s < in.size(); ++s) {
    nodes.insert_children(in[s].parent_id, in[s].places, arriving[s]);
  }
}

void MoveNodesChange::collect(IdSet& ids) const {
  for (const Side& side : from) ids.insert(side.parent_id);
  for (const Side& side : to) ids.insert(side.parent_id);
  ids.insert(node_ids.begin(), node_ids.end());
}

void ReorderNodeChange::apply(NodeLookup& nodes) { move_child(nodes, from, to); }

void ReorderNodeChange::unapply(NodeLookup& nodes) { move_child(nodes, to, from); }

void ReorderNodeChange::collect(IdSet& ids) const {
  ids.insert(node_id);
  ids.insert(from.parent_id);
  ids.insert(to.parent_id);
}

void ChangeSet::apply(NodeLookup& nodes) {
  for (auto& change : changes) change->apply(nodes);
}

// Reverse order matters for stored indexes. After X is inserted at 0 and then Y at 0, undo takes Y
// first and X second; the other way round, X's record would pick up Y.
void ChangeSet::unapply(NodeLookup& nodes) {
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) (*it)->unapply(nodes);
}

void ChangeSet::collect(IdSet& ids) const {
  for (const auto& change : changes) change->collect(ids);
}

}  // namespace svgscene
