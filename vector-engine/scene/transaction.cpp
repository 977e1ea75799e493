#include "vector-engine/scene/transaction.h"

#include <algorithm>
#include <limits>
#include <utility>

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

void Transaction::AttrChangeIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  std::size_t live = 0;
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
      attr_changes_(std::move(other.attr_changes_)) {}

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
  Attr* first = node->find_attr(local);
  const std::size_t at = first == nullptr ? node->attrs.size() : static_cast<std::size_t>(first - node->attrs.data());
  SetAttrChange* const merged = attr_changes_.find(id, local);

  if (merged == nullptr) {
    // The common first change of an entry in a step, made without copying
    // the entry: nothing to do, a new value in place, or the general road.
    if (first == nullptr && !value) return true;
    if (first != nullptr && value) {
      if (first->has_value && first->value == *value) return true;
      auto change = std::make_unique<SetAttrChange>();
      change->node_id = id;
      change->index = static_cast<std::int32_t>(std::min<std::size_t>(at, std::numeric_limits<std::int32_t>::max()));
      change->set_value_states(*first, *value);
      first->has_value = true;
      first->value.assign(value->data(), value->size());
      first->dirty = true;
      attr_changes_.insert(id, local, change.get());
      changes.changes.push_back(std::move(change));
      return true;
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
      new_state->quote = quote_for_new_attribute(*node);
    }
    new_state->has_value = true;
    new_state->value = *value;
    new_state->dirty = true;
  }

  if (merged != nullptr) {
    SetAttrChange* change = merged;
    if (change->is_old_state(new_state)) {
      set_attr_state(*node, local, change->has_new_state(), change->old_state(), change->index);
      // Out of the index while the change, which holds its name, lives.
      attr_changes_.erase(id, local);
      auto& list = changes.changes;
      list.erase(std::find_if(list.rbegin(), list.rend(), [&](const auto& c) { return c.get() == change; }).base() - 1);
    } else {
      const bool occupied = change->has_new_state();
      change->set_new_state(new_state);
      set_attr_state(*node, local, occupied, std::move(new_state), change->index);
    }
    return true;
  }
  // Here an entry is added or removed, which always changes the state.

  auto change = std::make_unique<SetAttrChange>();
  change->node_id = id;
  change->set_states(old_state, new_state);
  change->index = static_cast<std::int32_t>(std::min<std::size_t>(at, std::numeric_limits<std::int32_t>::max()));
  attr_changes_.insert(id, local, change.get());
  // Applied here rather than through record: the node and its slot are at hand.
  set_attr_state(*node, local, old_state.has_value(), std::move(new_state), change->index);
  changes.changes.push_back(std::move(change));
  return true;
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
  open = false;
  scene->in_transaction = false;
  changes.unapply(scene->lookup_);
  scene->selection = initial_selection;
  if (!changes.changes.empty()) scene->notify(changes, ChangeReason::undo);
}

}  // namespace svgscene
