#include "vector-engine/scene/transaction.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/worker_pool.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

namespace {

char quote_for_new_attribute(const Node& node) {
  for (const Attr& a : node.attrs) {
    if (a.quote == '"' || a.quote == '\'') return a.quote;
  }
  return '"';
}

void assign_fresh_ids(Node& node, std::uint64_t& next_id) {
  if (node.id == 0) node.id = next_id++;
  for (Node& child : node.children) assign_fresh_ids(child, next_id);
}

}  // namespace

std::size_t Transaction::AttrChangeIndex::hash_of(std::uint64_t id, std::string_view local) {
  return std::hash<std::uint64_t>{}(id) * 31u ^ std::hash<std::string_view>{}(local);
}

const Transaction::AttrChangeIndex::Slot* Transaction::AttrChangeIndex::slot_of(std::uint64_t id,
                                                                               std::string_view local,
                                                                               std::size_t hash) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (!slot.used) return nullptr;
    if (slot.change != nullptr && slot.id == id && slot.hash == hash && slot.change->name() == local) return &slot;
  }
}

SetAttrChange* Transaction::AttrChangeIndex::find(std::uint64_t id, std::string_view local) const {
  const Slot* slot = slot_of(id, local, hash_of(id, local));
  return slot != nullptr ? slot->change : nullptr;
}

void Transaction::AttrChangeIndex::insert(std::uint64_t id, std::string_view local, SetAttrChange* change) {
  // At most three quarters taken, so a probe always ends at a free slot.
  if ((used_ + 1) * 4 > slots_.size() * 3) grow();
  const std::size_t hash = hash_of(id, local);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].used) at = (at + 1) & mask;
  slots_[at] = {id, hash, change, true};
  ++used_;
}

void Transaction::AttrChangeIndex::erase(std::uint64_t id, std::string_view local) {
  // The slot stays taken, so that probes for later entries pass over it.
  if (const Slot* slot = slot_of(id, local, hash_of(id, local))) const_cast<Slot*>(slot)->change = nullptr;
}

void Transaction::AttrChangeIndex::reserve(std::size_t more) {
  if ((used_ + more) * 4 > slots_.size() * 3) grow(more);
}

void Transaction::AttrChangeIndex::grow(std::size_t more) {
  std::vector<Slot> old = std::move(slots_);
  std::size_t live = more;
  for (const Slot& slot : old) live += slot.change != nullptr;
  std::size_t size = 64;
  while (size * 3 < (live + 1) * 8) size *= 2;
  slots_.assign(size, Slot{});
  used_ = 0;
  const std::size_t mask = size - 1;
  for (const Slot& slot : old) {
    if (slot.change == nullptr) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].used) at = (at + 1) & mask;
    slots_[at] = slot;
    ++used_;
  }
}

bool is_attribute_name(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;
    switch (c) {
      case '"': case '\'': case '<': case '>': case '/': case '=': case '&': return false;
      default: break;
    }
  }
  return true;
}

Transaction::Transaction(Transaction&& other) noexcept
    : scene(other.scene),
      changes(std::move(other.changes)),
      preview(other.preview),
      frames_placed(other.frames_placed),
      open(std::exchange(other.open, false)),
      initial_selection(std::move(other.initial_selection)),
      attr_changes_(std::move(other.attr_changes_)),
      set_back_(std::exchange(other.set_back_, {})) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
  if (this != &other) {
    rollback();
    scene = other.scene;
    changes = std::move(other.changes);
    preview = other.preview;
    frames_placed = other.frames_placed;
    open = std::exchange(other.open, false);
    initial_selection = std::move(other.initial_selection);
    attr_changes_ = std::move(other.attr_changes_);
    set_back_ = std::exchange(other.set_back_, {});
    // The rollback above cleared the flag that the incoming transaction holds.
    if (open) scene->in_transaction = true;
  }
  return *this;
}

Transaction::~Transaction() { rollback(); }

void Transaction::bind_editor_prefix() {
  if (!open) return;
  const Node* top = scene->svg_root();
  if (top == nullptr) return;
  const bool declared =
      std::any_of(top->attrs.begin(), top->attrs.end(), [](const Attr& a) { return a.qname == "xmlns:se"; });
  if (!declared) set_attr(top->id, "xmlns:se", kEditorNamespaceUri);
}

bool Transaction::record(std::unique_ptr<Change> change) {
  change->apply(scene->lookup_);
  changes.changes.push_back(std::move(change));
  return true;
}

namespace {

// What one set did to its attribute's open change in the step.
struct SetOutcome {
  std::unique_ptr<SetAttrChange> added;  // a new change, already applied
  bool reverted = false;                 // the open change was set back and must go
};

// A set of the attribute `local` of `node`, whose open change in the step
// is `merged` (or none), applied to the node.
void apply_attr_set(Node& node, std::uint64_t id, std::string_view name, std::string_view local,
                    std::optional<std::string_view> value, SetAttrChange* merged, SetOutcome& out) {
  Attr* first = node.find_attr(local);
  const std::size_t at = first == nullptr ? node.attrs.size() : static_cast<std::size_t>(first - node.attrs.data());
  const auto index = static_cast<std::int32_t>(std::min<std::size_t>(at, std::numeric_limits<std::int32_t>::max()));

  if (merged == nullptr) {
    // The common first change of an entry in a step, made without copying
    // the entry: nothing to do, a new value in place, or the general road.
    if (first == nullptr && !value) return;
    if (first != nullptr && value) {
      if (first->has_value && first->value == *value) return;
      auto change = std::make_unique<SetAttrChange>();
      change->node_id = id;
      change->index = index;
      change->set_value_states(*first, *value);
      first->has_value = true;
      first->value.assign(value->data(), value->size());
      first->dirty = true;
      out.added = std::move(change);
      return;
    }
  }

  // Within one transaction the attribute keeps the slot of its first change,
  // also after a removal has let a second entry of the same local name move up.
  std::optional<Attr> old_state;
  if (merged != nullptr) {
    old_state = merged->new_state();
  } else if (first != nullptr) {
    old_state = *first;
  }

  std::optional<Attr> new_state;
  if (value) {
    if (old_state) {
      new_state = std::move(old_state);
    } else {
      new_state = Attr{};
      new_state->lead = " ";
      new_state->qname = name;
      new_state->quote = quote_for_new_attribute(node);
    }
    new_state->has_value = true;
    new_state->value = *value;
    new_state->dirty = true;
  }

  if (merged != nullptr) {
    if (merged->is_old_state(new_state)) {
      set_attr_state(node, local, merged->has_new_state(), merged->old_state(), merged->index);
      out.reverted = true;
    } else {
      const bool occupied = merged->has_new_state();
      merged->set_new_state(new_state);
      set_attr_state(node, local, occupied, std::move(new_state), merged->index);
    }
    return;
  }
  // Here an entry is added or removed, which always changes the state.

  auto change = std::make_unique<SetAttrChange>();
  change->node_id = id;
  change->set_states(old_state, new_state);
  change->index = index;
  set_attr_state(node, local, old_state.has_value(), std::move(new_state), change->index);
  out.added = std::move(change);
}

}  // namespace

void Transaction::drop_set_back(SetAttrChange* change) {
  auto& list = changes.changes;
  // Taking a change out moves every later one, which for the set backs of
  // a large step adds up to the square of its size: there it stays, doing
  // nothing, until those left so are half the step.
  constexpr std::size_t kTakenOutAtOnce = 256;
  if (list.size() <= kTakenOutAtOnce && set_back_.empty()) {
    list.erase(std::find_if(list.rbegin(), list.rend(), [&](const auto& c) { return c.get() == change; }).base() - 1);
    return;
  }
  // Its node holds the old state again, which applying or unapplying it now
  // writes back unchanged.
  change->set_new_state(change->old_state());
  set_back_.push_back(change);
  if (set_back_.size() * 2 >= list.size()) compact();
}

void Transaction::compact() {
  if (set_back_.empty()) return;
  std::sort(set_back_.begin(), set_back_.end());
  std::erase_if(changes.changes,
                [&](const auto& c) { return std::binary_search(set_back_.begin(), set_back_.end(), c.get()); });
  set_back_.clear();
}

bool Transaction::set_attr(std::uint64_t id, std::string_view name, std::optional<std::string_view> value) {
  if (!open || !is_attribute_name(name)) return false;
  Node* node = scene->find(id);
  if (node == nullptr) return false;

  if (value && name.starts_with("se:")) {
    const std::size_t before = changes.changes.size();
    bind_editor_prefix();
    if (changes.changes.size() != before) node = scene->find(id);
  }

  const std::string local(local_name(name));
  SetAttrChange* const merged = attr_changes_.find(id, local);
  SetOutcome out;
  apply_attr_set(*node, id, name, local, value, merged, out);
  if (out.reverted) {
    // Out of the index while the change, which holds its name, lives.
    attr_changes_.erase(id, local);
    drop_set_back(merged);
  }
  if (out.added) {
    attr_changes_.insert(id, local, out.added.get());
    changes.changes.push_back(std::move(out.added));
  }
  return true;
}

void Transaction::set_attr_each(const std::vector<AttrSet>& sets, int min_band) {
  const auto one_by_one = [&] {
    for (const AttrSet& set : sets) set_attr(set.id, set.name, set.value);
  };
  if (!open || sets.empty()) return;
  // Where set_attr would declare the editor prefix first, the serial road
  // keeps that change in its place.
  const Node* top = scene->svg_root();
  const bool declared = top != nullptr && std::any_of(top->attrs.begin(), top->attrs.end(),
                                                      [](const Attr& a) { return a.qname == "xmlns:se"; });
  std::vector<std::size_t> starts;
  std::vector<bool> seen(scene->next_id + 1);
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const AttrSet& set = sets[k];
    if (set.value && !declared && set.name.starts_with("se:")) return one_by_one();
    if (k > 0 && sets[k - 1].id == set.id) continue;
    if (set.id >= seen.size()) seen.resize(set.id + 1);
    if (seen[set.id]) return one_by_one();
    seen[set.id] = true;
    starts.push_back(k);
  }
  // Fewer nodes are set quicker here than handed to a busy pool.
  min_band = std::max(1, min_band);
  if (starts.size() < 8 * static_cast<std::size_t>(min_band)) return one_by_one();
  starts.push_back(sets.size());
  // Built here if stale; the bands then only read it.
  scene->find(sets.front().id);
  const Scene& reader = *scene;

  std::vector<SetOutcome> outcomes(sets.size());
  const int groups = static_cast<int>(starts.size() - 1);
  platform::parallel_bands(groups, min_band, 0, [&](int first, int last) {
    // The open change of each attribute this node's sets have touched so far.
    struct Touched {
      std::string_view local;
      SetAttrChange* change = nullptr;
      std::size_t added_at = 0;  // the set whose outcome owns `change`, or npos
    };
    constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::vector<Touched> touched;
    for (int g = first; g < last; ++g) {
      const std::uint64_t id = sets[starts[static_cast<std::size_t>(g)]].id;
      // Only this band edits the node, and only its entries.
      Node* node = const_cast<Node*>(reader.find(id));
      if (node == nullptr) continue;
      touched.clear();
      for (std::size_t k = starts[static_cast<std::size_t>(g)]; k < starts[static_cast<std::size_t>(g) + 1]; ++k) {
        const AttrSet& set = sets[k];
        if (!is_attribute_name(set.name)) continue;
        const std::string_view local = local_name(set.name);
        auto entry = std::find_if(touched.begin(), touched.end(), [&](const Touched& t) { return t.local == local; });
        SetAttrChange* const merged = entry != touched.end() ? entry->change : attr_changes_.find(id, local);
        SetOutcome& out = outcomes[k];
        apply_attr_set(*node, id, set.name, local, set.value, merged, out);
        if (entry == touched.end()) {
          touched.push_back({local, merged, npos});
          entry = touched.end() - 1;
        }
        if (out.reverted) {
          // A change made in this call just goes; one from before goes at the end.
          if (entry->added_at != npos) {
            outcomes[entry->added_at].added.reset();
            out.reverted = false;
          }
          entry->change = nullptr;
          entry->added_at = npos;
        } else if (out.added) {
          entry->change = out.added.get();
          entry->added_at = k;
        }
      }
    }
  });

  std::size_t added = 0;
  for (const SetOutcome& out : outcomes) added += out.added != nullptr;
  attr_changes_.reserve(added);
  changes.changes.reserve(changes.changes.size() + added);
  std::vector<const Change*> gone;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    SetOutcome& out = outcomes[k];
    const std::string_view local = local_name(sets[k].name);
    if (out.reverted) {
      gone.push_back(attr_changes_.find(sets[k].id, local));
      attr_changes_.erase(sets[k].id, local);
    }
    if (out.added) {
      attr_changes_.insert(sets[k].id, local, out.added.get());
      changes.changes.push_back(std::move(out.added));
    }
  }
  if (!gone.empty()) {
    set_back_.insert(set_back_.end(), gone.begin(), gone.end());
    compact();
  }
}

bool Transaction::set_attrs(std::uint64_t id, std::vector<Attr> attrs) {
  if (!open) return false;
  Node* node = scene->find(id);
  if (node == nullptr) return false;
  auto change = std::make_unique<SetOrderedAttrsChange>();
  change->node_id = id;
  change->old_attrs = node->attrs;
  change->new_attrs = std::move(attrs);
  return record(std::move(change));
}

std::uint64_t Transaction::insert(std::uint64_t parent_id, std::size_t index, Node node) {
  if (!open) return 0;
  Node* parent = scene->find(parent_id);
  if (parent == nullptr) return 0;
  assign_fresh_ids(node, scene->next_id);
  // Ids the caller kept must not be handed out again later.
  scene->next_id = std::max(scene->next_id, max_node_id(node) + 1);
  auto change = std::make_unique<InsertNodeChange>();
  change->parent_id = parent_id;
  // Stored clamped, so that undo takes out the child that was put in.
  change->index = std::min(index, parent->children.size());
  change->node_id = node.id;
  change->holder.push_back(std::move(node));
  std::uint64_t id = change->node_id;
  record(std::move(change));
  return id;
}

std::vector<std::uint64_t> Transaction::insert_each(std::uint64_t parent_id,
                                                    std::vector<std::pair<std::size_t, Node>> nodes) {
  std::vector<std::uint64_t> ids;
  if (!open) return ids;
  const Node* parent = scene->find(parent_id);
  if (parent == nullptr) return ids;
  ids.reserve(nodes.size());
  bool rising = true;
  for (std::size_t j = 1; j < nodes.size() && rising; ++j) rising = nodes[j].first > nodes[j - 1].first;
  if (!rising || nodes.size() < 2) {
    for (auto& [index, node] : nodes) ids.push_back(insert(parent_id, index, std::move(node)));
    return ids;
  }
  auto change = std::make_unique<InsertNodesChange>();
  change->parent_id = parent_id;
  change->places.reserve(nodes.size());
  change->holder.reserve(nodes.size());
  const std::size_t count = parent->children.size();
  for (std::size_t j = 0; j < nodes.size(); ++j) {
    Node& node = nodes[j].second;
    assign_fresh_ids(node, scene->next_id);
    scene->next_id = std::max(scene->next_id, max_node_id(node) + 1);
    // Stored clamped as insert stores it; clamped places still rise.
    change->places.push_back(std::min(nodes[j].first, count + j));
    ids.push_back(node.id);
    change->holder.push_back(std::move(node));
  }
  change->node_ids = ids;
  record(std::move(change));
  return ids;
}

std::vector<std::uint64_t> Transaction::insert_after_each(std::vector<std::pair<std::uint64_t, Node>> nodes) {
  std::vector<std::uint64_t> ids(nodes.size(), 0);
  if (!open) return ids;
  struct Place {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    std::size_t order = 0;
  };
  std::vector<Place> places;
  places.reserve(nodes.size());
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    Place place{0, 0, k};
    if (scene->lookup_.find_parent_index(nodes[k].first, &place.parent, &place.index)) places.push_back(place);
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.parent != b.parent ? a.parent < b.parent : a.index < b.index;
  });
  const auto twice = std::adjacent_find(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.parent == b.parent && a.index == b.index;
  });
  if (twice != places.end()) {
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      std::uint64_t parent = 0;
      std::size_t index = 0;
      if (scene->lookup_.find_parent_index(nodes[k].first, &parent, &index)) {
        ids[k] = insert(parent, index + 1, std::move(nodes[k].second));
      }
    }
    return ids;
  }
  // Ids are handed out in the order of the call, as one insert after another
  // would hand them out.
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.order < b.order; });
  for (const Place& place : places) {
    Node& node = nodes[place.order].second;
    assign_fresh_ids(node, scene->next_id);
    scene->next_id = std::max(scene->next_id, max_node_id(node) + 1);
    ids[place.order] = node.id;
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.parent != b.parent ? a.parent < b.parent : a.index < b.index;
  });
  // Each earlier copy in the parent moves the later sources one place on.
  for (std::size_t first = 0; first < places.size();) {
    std::size_t last = first;
    while (last < places.size() && places[last].parent == places[first].parent) ++last;
    std::vector<std::pair<std::size_t, Node>> group;
    group.reserve(last - first);
    for (std::size_t j = first; j < last; ++j) {
      group.emplace_back(places[j].index + 1 + (j - first), std::move(nodes[places[j].order].second));
    }
    insert_each(places[first].parent, std::move(group));
    first = last;
  }
  return ids;
}

void Transaction::assign_ids(Node& node) {
  assign_fresh_ids(node, scene->next_id);
  scene->next_id = std::max(scene->next_id, max_node_id(node) + 1);
}

bool Transaction::remove(std::uint64_t id) {
  if (!open) return false;
  std::uint64_t parent_id = 0;
  std::size_t index = 0;
  if (!scene->lookup_.find_parent_index(id, &parent_id, &index)) return false;
  auto change = std::make_unique<RemoveNodeChange>();
  change->parent_id = parent_id;
  change->index = index;
  change->node_id = id;
  return record(std::move(change));
}

namespace {

// Whether a node lies in (or is) one of a set of marked nodes, remembering
// the paths found clear, so that many nodes under one parent walk it once.
class MarkedAncestry {
 public:
  MarkedAncestry(NodeLookup& lookup, const std::unordered_set<std::uint64_t>& marked)
      : lookup_(lookup), marked_(marked) {}

  bool within(std::uint64_t id) {
    path_.clear();
    for (std::uint64_t at = id;;) {
      if (clear_.count(at) != 0) break;
      if (marked_.count(at) != 0) return true;
      path_.push_back(at);
      std::uint64_t up = 0;
      if (!lookup_.find_parent_index(at, &up, nullptr)) break;
      at = up;
    }
    clear_.insert(path_.begin(), path_.end());
    return false;
  }

 private:
  NodeLookup& lookup_;
  const std::unordered_set<std::uint64_t>& marked_;
  std::unordered_set<std::uint64_t> clear_;
  std::vector<std::uint64_t> path_;
};

// Items grouped by parent in order of first appearance.
template <typename Item>
std::vector<std::pair<std::uint64_t, std::vector<Item>>> by_parent(const std::vector<std::pair<std::uint64_t, Item>>& items) {
  std::vector<std::pair<std::uint64_t, std::vector<Item>>> groups;
  std::unordered_map<std::uint64_t, std::size_t> slot;
  for (const auto& [parent, item] : items) {
    auto [it, fresh] = slot.try_emplace(parent, groups.size());
    if (fresh) groups.emplace_back(parent, std::vector<Item>{});
    groups[it->second].second.push_back(item);
  }
  return groups;
}

}  // namespace

std::size_t Transaction::remove_each(const std::vector<std::uint64_t>& ids) {
  if (!open) return 0;
  NodeLookup& lookup = scene->lookup_;
  const std::unordered_set<std::uint64_t> listed(ids.begin(), ids.end());
  MarkedAncestry ancestry(lookup, listed);
  std::unordered_set<std::uint64_t> seen;
  // (index, id) by parent; a node inside another listed one leaves with it.
  std::vector<std::pair<std::uint64_t, std::pair<std::size_t, std::uint64_t>>> places;
  for (std::uint64_t id : ids) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!seen.insert(id).second || !lookup.find_parent_index(id, &parent, &index)) continue;
    if (!ancestry.within(parent)) places.push_back({parent, {index, id}});
  }
  std::size_t removed = 0;
  for (auto& [parent, group] : by_parent(places)) {
    if (group.size() == 1) {
      removed += remove(group.front().second) ? 1 : 0;
      continue;
    }
    std::sort(group.begin(), group.end());
    auto change = std::make_unique<RemoveNodesChange>();
    change->parent_id = parent;
    for (const auto& [index, id] : group) {
      change->places.push_back(index);
      change->node_ids.push_back(id);
    }
    removed += group.size();
    record(std::move(change));
  }
  return removed;
}

std::uint64_t Transaction::replace(std::uint64_t id, Node node) {
  if (!open) return 0;
  std::uint64_t parent_id = 0;
  std::size_t index = 0;
  if (!scene->lookup_.find_parent_index(id, &parent_id, &index)) return 0;
  assign_fresh_ids(node, scene->next_id);
  scene->next_id = std::max(scene->next_id, max_node_id(node) + 1);
  auto change = std::make_unique<ReplaceNodeChange>();
  change->parent_id = parent_id;
  change->index = index;
  change->node_id = id;
  change->new_id = node.id;
  change->holder.push_back(std::move(node));
  const std::uint64_t new_id = change->new_id;
  record(std::move(change));
  return new_id;
}

std::vector<std::uint64_t> Transaction::replace_each(std::vector<std::pair<std::uint64_t, Node>> nodes) {
  std::vector<std::uint64_t> made(nodes.size(), 0);
  if (!open) return made;
  NodeLookup& lookup = scene->lookup_;
  std::unordered_set<std::uint64_t> listed;
  listed.reserve(nodes.size());
  bool apart = true;
  for (const auto& entry : nodes) apart = listed.insert(entry.first).second && apart;
  // (place in `nodes`, child index) by parent.
  std::vector<std::pair<std::uint64_t, std::pair<std::size_t, std::size_t>>> places;
  places.reserve(nodes.size());
  if (apart) {
    MarkedAncestry ancestry(lookup, listed);
    for (std::size_t k = 0; k < nodes.size() && apart; ++k) {
      std::uint64_t parent = 0;
      std::size_t index = 0;
      if (!lookup.find_parent_index(nodes[k].first, &parent, &index)) continue;
      apart = !ancestry.within(parent);
      places.push_back({parent, {k, index}});
    }
  }
  if (!apart) {
    for (std::size_t k = 0; k < nodes.size(); ++k) made[k] = replace(nodes[k].first, std::move(nodes[k].second));
    return made;
  }
  // Fresh ids in the order replace would hand them out.
  for (const auto& [parent, place] : places) {
    Node& node = nodes[place.first].second;
    assign_fresh_ids(node, scene->next_id);
    scene->next_id = std::max(scene->next_id, max_node_id(node) + 1);
    made[place.first] = node.id;
  }
  for (auto& [parent, group] : by_parent(places)) {
    std::sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    auto change = std::make_unique<ReplaceNodesChange>();
    change->parent_id = parent;
    change->places.reserve(group.size());
    change->old_ids.reserve(group.size());
    change->new_ids.reserve(group.size());
    change->holder.reserve(group.size());
    for (const auto& [k, index] : group) {
      change->places.push_back(index);
      change->old_ids.push_back(nodes[k].first);
      change->new_ids.push_back(made[k]);
      change->holder.push_back(std::move(nodes[k].second));
    }
    record(std::move(change));
  }
  return made;
}

std::size_t Transaction::move_each(const std::vector<std::uint64_t>& ids, std::uint64_t new_parent_id) {
  std::vector<NodeMove> moves;
  moves.reserve(ids.size());
  for (std::uint64_t id : ids) moves.push_back({id, Where::end, new_parent_id, 0, 0});
  return move_batch(moves);
}

std::size_t Transaction::move_to_each(const std::vector<std::uint64_t>& ids, std::uint64_t new_parent_id,
                                      std::size_t index) {
  std::vector<NodeMove> moves;
  moves.reserve(ids.size());
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) moves.push_back({*it, Where::at, new_parent_id, index, 0});
  return move_batch(moves);
}

std::size_t Transaction::move_before_each(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& moves) {
  std::vector<NodeMove> list;
  list.reserve(moves.size());
  for (const auto& [id, anchor] : moves) list.push_back({id, Where::before, 0, 0, anchor});
  return move_batch(list);
}

std::size_t Transaction::move_one_by_one(const std::vector<NodeMove>& moves) {
  std::size_t done = 0;
  for (const NodeMove& m : moves) {
    if (m.where != Where::before) {
      const Node* parent = scene->find(m.parent);
      if (parent == nullptr) continue;
      done += move(m.id, m.parent, m.where == Where::end ? parent->children.size() : m.index) ? 1 : 0;
      continue;
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    std::uint64_t from_parent = 0;
    std::size_t from_index = 0;
    if (!scene->lookup_.find_parent_index(m.anchor, &parent, &index) ||
        !scene->lookup_.find_parent_index(m.id, &from_parent, &from_index)) {
      continue;
    }
    // The place is counted after the node has left its own.
    if (from_parent == parent && from_index < index) --index;
    done += move(m.id, parent, index) ? 1 : 0;
  }
  return done;
}

std::size_t Transaction::move_batch(const std::vector<NodeMove>& moves) {
  if (!open) return 0;
  if (moves.size() < 2) return move_one_by_one(moves);
  NodeLookup& lookup = scene->lookup_;
  std::unordered_set<std::uint64_t> moving;
  for (const NodeMove& m : moves) {
    if (!moving.insert(m.id).second) return move_one_by_one(moves);
  }
  struct Resolved {
    std::uint64_t id = 0;
    std::uint64_t from_parent = 0;
    std::size_t from_index = 0;
    std::uint64_t to_parent = 0;
    std::size_t anchor_index = 0;  // the anchor's place, or the index to move to
  };
  std::vector<Resolved> list;
  list.reserve(moves.size());
  MarkedAncestry ancestry(lookup, moving);
  for (const NodeMove& m : moves) {
    Resolved r;
    r.id = m.id;
    if (!lookup.find_parent_index(m.id, &r.from_parent, &r.from_index)) continue;
    if (m.where != Where::before) {
      const Node* parent = lookup.find(m.parent);
      if (parent == nullptr) continue;
      r.to_parent = m.parent;
      r.anchor_index = m.index;
      // A node of the parent below the index, or an index past the children
      // that stay, moves the place of the others.
      if (m.where == Where::at && ((r.from_parent == m.parent && r.from_index < m.index) ||
                                   m.index + moves.size() > parent->children.size())) {
        return move_one_by_one(moves);
      }
    } else {
      if (moving.count(m.anchor) != 0) return move_one_by_one(moves);
      if (!lookup.find_parent_index(m.anchor, &r.to_parent, &r.anchor_index)) continue;
    }
    // Where a moved node holds a parent that others leave or reach, or is
    // refused, the order of the moves matters.
    if (ancestry.within(r.from_parent) || ancestry.within(r.to_parent)) return move_one_by_one(moves);
    list.push_back(r);
  }
  if (list.size() < 2) return move_one_by_one(moves);

  auto change = std::make_unique<MoveNodesChange>();
  std::vector<std::pair<std::uint64_t, std::pair<std::size_t, std::size_t>>> leaving;
  leaving.reserve(list.size());
  for (std::size_t j = 0; j < list.size(); ++j) {
    leaving.push_back({list[j].from_parent, {list[j].from_index, j}});
    change->node_ids.push_back(list[j].id);
  }
  // Places the nodes leave, sorted, by parent: a target's remaining children
  // are counted from them.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> left;
  for (auto& [parent, group] : by_parent(leaving)) {
    std::sort(group.begin(), group.end());
    MoveNodesChange::Side side;
    side.parent_id = parent;
    for (const auto& [index, j] : group) {
      side.places.push_back(index);
      side.order.push_back(j);
    }
    left[parent] = side.places;
    change->from.push_back(std::move(side));
  }
  // Each node arrives before its anchor among the children that stay, at
  // the index, or after all of them; those at one place in the order of the
  // moves, or the other way round for moves to an index.
  const Where where = moves.front().where;
  const std::size_t n = list.size();
  std::vector<std::pair<std::uint64_t, std::pair<std::size_t, std::size_t>>> arriving;
  arriving.reserve(n);
  const std::vector<std::size_t> none;
  for (std::size_t j = 0; j < n; ++j) {
    const Resolved& r = list[j];
    const auto it = left.find(r.to_parent);
    const std::vector<std::size_t>& gone = it != left.end() ? it->second : none;
    std::size_t rank = r.anchor_index;
    if (where == Where::end) {
      rank = lookup.find(r.to_parent)->children.size() - gone.size();
    } else if (where == Where::before) {
      rank -= static_cast<std::size_t>(std::lower_bound(gone.begin(), gone.end(), r.anchor_index) - gone.begin());
    }
    arriving.push_back({r.to_parent, {rank, where == Where::at ? n - 1 - j : j}});
  }
  // Each move alone puts its node back where it is only when all of them
  // do; then nothing is recorded, as for a single move.
  bool unchanged = true;
  for (const Resolved& r : list) {
    std::size_t stay = r.anchor_index;
    if (where == Where::end) stay = lookup.find(r.to_parent)->children.size() - 1;
    if (where == Where::before) stay = r.anchor_index - 1;
    unchanged = unchanged && r.from_parent == r.to_parent && r.from_index == stay;
  }
  for (auto& [parent, group] : by_parent(arriving)) {
    std::sort(group.begin(), group.end());
    MoveNodesChange::Side side;
    side.parent_id = parent;
    for (std::size_t k = 0; k < group.size(); ++k) {
      side.places.push_back(group[k].first + k);
      side.order.push_back(where == Where::at ? n - 1 - group[k].second : group[k].second);
    }
    change->to.push_back(std::move(side));
  }
  if (!unchanged) record(std::move(change));
  return list.size();
}

bool Transaction::move(std::uint64_t id, std::uint64_t new_parent_id, std::size_t index) {
  if (!open) return false;
  std::uint64_t old_parent_id = 0;
  std::size_t old_index = 0;
  if (!scene->lookup_.find_parent_index(id, &old_parent_id, &old_index)) return false;
  if (scene->lookup_.contains(id, new_parent_id)) return false;
  const Node* new_parent = scene->find(new_parent_id);
  if (new_parent == nullptr) return false;
  std::size_t count = new_parent->children.size();
  if (new_parent_id == old_parent_id) --count;
  // A node put back where it is records nothing, so no empty step remains.
  if (new_parent_id == old_parent_id && std::min(index, count) == old_index) return true;
  auto change = std::make_unique<ReorderNodeChange>();
  change->node_id = id;
  change->from = {old_parent_id, old_index};
  change->to = {new_parent_id, std::min(index, count)};
  return record(std::move(change));
}

void Transaction::set_selection(std::vector<std::uint64_t> ids) { changes.selection_after = std::move(ids); }

void Transaction::rollback() {
  if (!open) return;
  compact();
  open = false;
  scene->in_transaction = false;
  changes.unapply(scene->lookup_);
  scene->selection = initial_selection;
  if (!changes.changes.empty()) scene->notify(changes, ChangeReason::undo);
}

}  // namespace svgscene
