#include "vector-engine/scene/node_lookup.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

#include "platform/worker_pool.h"

namespace svgscene {

NodeLookup::Slot* NodeLookup::Slots::find(std::uint64_t id) {
  return const_cast<Slot*>(static_cast<const Slots&>(*this).find(id));
}

const NodeLookup::Slot* NodeLookup::Slots::find(std::uint64_t id) const {
  if (id < dense_.size()) return dense_[id].used ? &dense_[id].slot : nullptr;
  if (sparse_.empty()) return nullptr;
  auto it = sparse_.find(id);
  return it == sparse_.end() ? nullptr : &it->second;
}

bool NodeLookup::Slots::try_emplace(std::uint64_t id, Slot slot) {
  if (id >= dense_.size() && id < 2 * count_ + 4096) {
    // Grown by half again, taking in the mapped ids the table now reaches.
    dense_.resize(static_cast<std::size_t>(id + id / 2 + 1));
    for (auto it = sparse_.begin(); it != sparse_.end();) {
      if (it->first < dense_.size()) {
        dense_[it->first] = {it->second, true};
        it = sparse_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (id < dense_.size()) {
    Entry& entry = dense_[id];
    if (entry.used) return false;
    entry = {slot, true};
  } else if (!sparse_.try_emplace(id, slot).second) {
    return false;
  }
  ++count_;
  return true;
}

void NodeLookup::Slots::erase(std::uint64_t id) {
  if (id < dense_.size()) {
    if (dense_[id].used) --count_;
    dense_[id].used = false;
  } else {
    count_ -= sparse_.erase(id);
  }
}

bool NodeLookup::Slots::erase_within(std::uint64_t id, std::size_t* erased) {
  if (id >= dense_.size()) return false;
  // A band adding this id may read the flag at the same time.
  if (std::atomic_ref<bool>(dense_[id].used).exchange(false, std::memory_order_relaxed)) ++*erased;
  return true;
}

bool NodeLookup::Slots::emplace_within(std::uint64_t id, Slot slot, std::size_t* added) {
  if (id >= dense_.size()) return false;
  Entry& entry = dense_[id];
  bool used = false;
  if (!std::atomic_ref<bool>(entry.used).compare_exchange_strong(used, true, std::memory_order_relaxed)) return false;
  entry.slot = slot;
  ++*added;
  return true;
}

void NodeLookup::Slots::clear() {
  dense_.clear();
  sparse_.clear();
  count_ = 0;
}

bool NodeLookup::fresh() const {
  return built_ && root_->id == root_id_ && root_->children.data() == root_children_ &&
         root_->children.size() == root_child_count_;
}

void NodeLookup::remember_root_children() {
  root_id_ = root_->id;
  root_children_ = root_->children.data();
  root_child_count_ = root_->children.size();
}

void NodeLookup::rebuild() {
  slots_.clear();
  ambiguous_ = false;
  for (std::size_t i = 0; i < root_->children.size(); ++i) add_subtree(root_->children[i], root_->id, i);
  built_ = true;
  ++builds_;
  remember_root_children();
}

void NodeLookup::add_subtree(const Node& node, std::uint64_t parent_id, std::size_t index) {
  const bool added = slots_.try_emplace(node.id, Slot{parent_id, index});
  if (!added || node.id == root_->id) {
    // Lookups walk from now until the next build.
    ambiguous_ = true;
    return;
  }
  for (std::size_t i = 0; i < node.children.size(); ++i) add_subtree(node.children[i], node.id, i);
}

void NodeLookup::drop_subtree(const Node& node) {
  slots_.erase(node.id);
  for (const Node& child : node.children) drop_subtree(child);
}

void NodeLookup::renumber_children(const Node& parent, std::size_t from, std::size_t end) {
  const std::size_t last = std::min(end, parent.children.size());
  if (from < last) renumbered_ += last - from;
  for (std::size_t i = from; i < last; ++i) {
    if (Slot* slot = slots_.find(parent.children[i].id)) slot->index = i;
  }
}

// Follows the recorded path from the root down to `id`, checking each step.
// Entries only ever join as leaves of entries already present, so the recorded
// parents cannot form a cycle, even when the tree was changed behind the index.
NodeLookup::Resolved NodeLookup::resolve(std::uint64_t id, const Node** out) const {
  if (id == root_->id) {
    *out = root_;
    return Resolved::found;
  }
  const Slot* slot = slots_.find(id);
  if (slot == nullptr) return Resolved::absent;
  const Node* parent = nullptr;
  if (resolve(slot->parent_id, &parent) != Resolved::found) return Resolved::stale;
  const std::size_t i = slot->index;
  if (i >= parent->children.size() || parent->children[i].id != id) return Resolved::stale;
  *out = &parent->children[i];
  return Resolved::found;
}

Node* NodeLookup::find(std::uint64_t id) {
  if (!fresh()) rebuild();
  if (ambiguous_) return root_->find(id);
  const Node* node = nullptr;
  Resolved resolved = resolve(id, &node);
  if (resolved == Resolved::stale) {
    rebuild();
    if (ambiguous_) return root_->find(id);
    resolved = resolve(id, &node);
  }
  // The index only reads the tree; the node is the caller's to change.
  return resolved == Resolved::found ? const_cast<Node*>(node) : nullptr;
}

const Node* NodeLookup::find(std::uint64_t id) const {
  const Node& root = *root_;
  if (!fresh() || ambiguous_) return root.find(id);
  const Node* node = nullptr;
  switch (resolve(id, &node)) {
    case Resolved::found: return node;
    case Resolved::absent: return nullptr;
    case Resolved::stale: break;
  }
  return root.find(id);
}

bool NodeLookup::find_parent_index(std::uint64_t id, std::uint64_t* parent_id, std::size_t* index) {
  const Node* node = find(id);
  if (node == nullptr || node == root_) return false;
  if (ambiguous_) return root_->find_parent_index(id, parent_id, index);
  const Slot* slot = slots_.find(id);
  if (slot == nullptr) return false;
  if (parent_id) *parent_id = slot->parent_id;
  if (index) *index = slot->index;
  return true;
}

bool NodeLookup::contains(std::uint64_t ancestor_id, std::uint64_t id) {
  const Node* ancestor = find(ancestor_id);
  if (ancestor == nullptr || find(id) == nullptr) return false;
  if (ambiguous_) return ancestor->find(id) != nullptr;
  // find(id) checked every step of this path against the tree.
  for (std::uint64_t at = id;;) {
    if (at == ancestor_id) return true;
    if (at == root_->id) return false;
    const Slot* slot = slots_.find(at);
    if (slot == nullptr) return false;
    at = slot->parent_id;
  }
}

bool NodeLookup::insert_child(std::uint64_t parent_id, std::size_t index, Node&& node) {
  Node* parent = find(parent_id);
  if (parent == nullptr) return false;
  std::vector<Node>& children = parent->children;
  const std::size_t at = std::min(index, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  if (!ambiguous_) {
    renumber_children(*parent, at + 1);
    add_subtree(children[at], parent->id, at);
  }
  if (parent == root_) remember_root_children();
  return true;
}

bool NodeLookup::take_child(std::uint64_t parent_id, std::size_t index, Node* out) {
  Node* parent = find(parent_id);
  if (parent == nullptr || index >= parent->children.size()) return false;
  std::vector<Node>& children = parent->children;
  Node taken = std::move(children[index]);
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
  if (ambiguous_) {
    // The twin may just have left; count again on the next lookup.
    invalidate();
  } else {
    drop_subtree(taken);
    renumber_children(*parent, index);
    if (parent == root_) remember_root_children();
  }
  *out = std::move(taken);
  return true;
}

namespace {

// From this many nodes a batch swap runs on the pool, in at most
// kSwapBands bands of at least kSwapBand; fewer swap quicker here than
// handed over. Each thread woken costs this one a wake-up, about as long
// as a few hundred swaps, so a few bands beat one for every thread.
constexpr std::size_t kPooledSwaps = 2048;
constexpr int kSwapBand = 128;
constexpr int kSwapBands = 8;

// How many swaps ahead a batch swap asks for the lines it will write. When
// other threads read the children last, each line must first be taken back
// from them; a swap that waits for each in turn costs several times one
// whose lines arrive while it works on those before.
constexpr std::size_t kSwapAhead = 8;

// Whether this processor takes a prefetch for writing; elsewhere the plain
// prefetch brings the lines in shared and the write still waits.
bool prefetches_for_writing() {
#if defined(__x86_64__) || defined(__i386__)
  // CPUID 0x80000001, ECX bit 8 (asked directly: not every compiler names
  // the feature for __builtin_cpu_supports).
  static const bool available = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0 && (c & (1u << 8)) != 0;
  }();
  return available;
#else
  return true;
#endif
}

void prefetch_line_for_writing(const char* at, bool for_writing) {
#if defined(__x86_64__) || defined(__i386__)
  if (for_writing) {
    asm volatile("prefetchw %0" : : "m"(*at));
    return;
  }
#endif
  (void)for_writing;
  __builtin_prefetch(at, 1, 3);
}

// Asks for every line of `node` ready to be written.
void prefetch_for_writing(const Node& node, bool for_writing) {
  const char* bytes = reinterpret_cast<const char*>(&node);
  for (std::size_t at = 0; at < sizeof(Node); at += 64) prefetch_line_for_writing(bytes + at, for_writing);
  prefetch_line_for_writing(bytes + sizeof(Node) - 1, for_writing);
}

// Swaps nodes[k] with the child at at[k] for k in [first, last), the lines of
// both asked for kSwapAhead swaps before.
void swap_run(std::vector<Node>& children, const std::vector<std::size_t>& at, std::vector<Node>& nodes,
              std::size_t first, std::size_t last) {
  const bool for_writing = prefetches_for_writing();
  for (std::size_t k = first; k < std::min(last, first + kSwapAhead); ++k) {
    prefetch_for_writing(children[at[k]], for_writing);
    prefetch_for_writing(nodes[k], for_writing);
  }
  for (std::size_t k = first; k < last; ++k) {
    if (k + kSwapAhead < last) {
      prefetch_for_writing(children[at[k + kSwapAhead]], for_writing);
      prefetch_for_writing(nodes[k + kSwapAhead], for_writing);
    }
    std::swap(children[at[k]], nodes[k]);
  }
}

// An id and the place it holds: its parent's id and its child index there.
struct Placed {
  std::uint64_t id = 0;
  std::uint64_t parent_id = 0;
  std::size_t index = 0;
};

// What one band of a batch swap leaves to the index: the ids it took out
// that `drop` did not take, how many `drop` took, the ids it put in that
// `add` did not take, and how many `add` took.
struct SwapBand {
  std::vector<std::uint64_t> gone;
  std::size_t dropped = 0;
  std::vector<Placed> came;
  std::size_t added = 0;
};

// How the bands change the index: each call false, with nothing done, for an
// id the caller must take once all bands are done. Calls for different ids
// may run at once.
struct BandIndex {
  std::function<bool(std::uint64_t, std::size_t*)> drop;
  std::function<bool(const Placed&, std::size_t*)> add;
};

void gather_ids(const Node& node, const BandIndex& index, SwapBand& band) {
  if (!index.drop(node.id, &band.dropped)) band.gone.push_back(node.id);
  for (const Node& child : node.children) gather_ids(child, index, band);
}

void add_places(const Node& node, std::uint64_t parent_id, std::size_t place, const BandIndex& index,
                SwapBand& band) {
  const Placed placed{node.id, parent_id, place};
  if (!index.add(placed, &band.added)) band.came.push_back(placed);
  for (std::size_t i = 0; i < node.children.size(); ++i) add_places(node.children[i], node.id, i, index, band);
}

// Swaps nodes[k] with the child at at[k] of `parent` for every k, on the
// pool. Where the threads that described or drew the children share their
// lines, a swap on one thread costs several times one of nodes only it has
// touched. Each band drops the ids it took out and adds the ones it put in
// through `index`, and notes those it could not, so that the caller reads
// short lists and not the nodes the bands wrote.
std::vector<SwapBand> swap_in_bands(Node& parent, const std::vector<std::size_t>& at, std::vector<Node>& nodes,
                                    const BandIndex& index) {
  std::vector<Node>& children = parent.children;
  const int count = static_cast<int>(at.size());
  const platform::BandPlan plan = platform::plan_bands(count, kSwapBand, kSwapBands);
  std::vector<SwapBand> bands(static_cast<std::size_t>(plan.bands));
  platform::parallel_bands(count, plan, [&](int first, int last) {
    SwapBand& band = bands[static_cast<std::size_t>(first / plan.band_length)];
    swap_run(children, at, nodes, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    for (int k = first; k < last; ++k) {
      const auto j = static_cast<std::size_t>(k);
      gather_ids(nodes[j], index, band);
      add_places(children[at[j]], parent.id, at[j], index, band);
    }
  });
  return bands;
}

bool rising_below(const std::vector<std::size_t>& at, std::size_t end) {
  for (std::size_t j = 0; j < at.size(); ++j) {
    if (at[j] >= end || (j > 0 && at[j] <= at[j - 1])) return false;
  }
  return true;
}

}  // namespace

bool NodeLookup::insert_children(std::uint64_t parent_id, const std::vector<std::size_t>& at,
                                 std::vector<Node>& nodes) {
  if (at.size() != nodes.size()) return false;
  Node* parent = find(parent_id);
  if (parent == nullptr) return false;
  std::vector<Node>& children = parent->children;
  const std::size_t total = children.size() + nodes.size();
  if (!rising_below(at, total)) return false;
  if (nodes.empty()) return true;
  // Merged from the back within the list's own storage, grown as the
  // inserts one by one would grow it: the children before the first place
  // stay where they would have stayed.
  std::size_t capacity = children.capacity();
  while (capacity < total) capacity = capacity == 0 ? 1 : 2 * capacity;
  children.reserve(capacity);
  std::size_t old = children.size();
  children.resize(total);
  std::size_t next = at.size();
  for (std::size_t place = total; place-- > at.front();) {
    if (next > 0 && at[next - 1] == place) {
      children[place] = std::move(nodes[--next]);
    } else {
      children[place] = std::move(children[--old]);
    }
  }
  // The emptied list gives its storage back, which a step holding it would
  // otherwise keep for as long as the history keeps the step.
  std::vector<Node>().swap(nodes);
  if (!ambiguous_) {
    renumber_children(*parent, at.front());
    for (std::size_t place : at) add_subtree(children[place], parent->id, place);
  }
  if (parent == root_) remember_root_children();
  return true;
}

bool NodeLookup::take_children(std::uint64_t parent_id, const std::vector<std::size_t>& at, std::vector<Node>* out) {
  Node* parent = find(parent_id);
  if (parent == nullptr) return false;
  std::vector<Node>& children = parent->children;
  if (!rising_below(at, children.size())) return false;
  if (at.empty()) return true;
  std::vector<Node> taken;
  taken.reserve(at.size());
  std::size_t next = 0;
  std::size_t kept = at.front();
  for (std::size_t place = at.front(); place < children.size(); ++place) {
    if (next < at.size() && at[next] == place) {
      taken.push_back(std::move(children[place]));
      ++next;
    } else {
      children[kept++] = std::move(children[place]);
    }
  }
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(kept), children.end());
  if (ambiguous_) {
    invalidate();
  } else {
    for (const Node& node : taken) drop_subtree(node);
    renumber_children(*parent, at.front());
    if (parent == root_) remember_root_children();
  }
  *out = std::move(taken);
  return true;
}

bool NodeLookup::swap_child(std::uint64_t parent_id, std::size_t index, std::uint64_t id, Node& node) {
  Node* parent = find(parent_id);
  if (parent == nullptr || index >= parent->children.size() || parent->children[index].id != id) return false;
  std::swap(parent->children[index], node);
  if (ambiguous_) {
    invalidate();
  } else {
    drop_subtree(node);
    add_subtree(parent->children[index], parent->id, index);
  }
  return true;
}

bool NodeLookup::swap_children(std::uint64_t parent_id, const std::vector<std::size_t>& at,
                               const std::vector<std::uint64_t>& ids, std::vector<Node>& nodes, bool on_pool) {
  if (at.size() != ids.size() || at.size() != nodes.size()) return false;
  Node* parent = find(parent_id);
  if (parent == nullptr) return false;
  std::vector<Node>& children = parent->children;
  for (std::size_t k = 0; k < at.size(); ++k) {
    if (at[k] >= children.size() || children[at[k]].id != ids[k]) return false;
  }
  if (on_pool && at.size() >= kPooledSwaps && !ambiguous_) {
    // Every node that left is dropped before any that came is added, as
    // below. The ids in the tree are distinct, so the bands drop different
    // ones; a band adds only an id without a slot, and leaves one that still
    // has one (another band may have yet to drop it, or it is a twin) here,
    // for after every drop.
    const std::uint64_t root_id = root_->id;
    const BandIndex index{
        [this](std::uint64_t id, std::size_t* erased) { return slots_.erase_within(id, erased); },
        [this, root_id](const Placed& p, std::size_t* added) {
          return p.id != root_id && slots_.emplace_within(p.id, Slot{p.parent_id, p.index}, added);
        }};
    const std::vector<SwapBand> bands = swap_in_bands(*parent, at, nodes, index);
    for (const SwapBand& band : bands) {
      slots_.settle(band.dropped, band.added);
      for (const std::uint64_t id : band.gone) slots_.erase(id);
    }
    for (const SwapBand& band : bands) {
      for (const Placed& p : band.came) {
        if (!slots_.try_emplace(p.id, Slot{p.parent_id, p.index}) || p.id == root_->id) {
          // Lookups walk from now until the next build, as add_subtree leaves them.
          ambiguous_ = true;
          return true;
        }
      }
    }
    return true;
  }
  swap_run(children, at, nodes, 0, at.size());
  if (ambiguous_) {
    invalidate();
    return true;
  }
  // Every node that left is dropped before any that came is added: an id
  // may pass from one to another within the batch.
  for (const Node& gone : nodes) drop_subtree(gone);
  for (std::size_t k = 0; k < at.size(); ++k) add_subtree(children[at[k]], parent_id, at[k]);
  return true;
}

bool NodeLookup::reorder_child(std::uint64_t parent_id, std::size_t from, std::size_t to) {
  Node* parent = find(parent_id);
  if (parent == nullptr || from >= parent->children.size()) return false;
  std::vector<Node>& children = parent->children;
  to = std::min(to, children.size() - 1);
  const auto at = [&](std::size_t i) { return children.begin() + static_cast<std::ptrdiff_t>(i); };
  if (from < to) {
    std::rotate(at(from), at(from + 1), at(to + 1));
  } else if (to < from) {
    std::rotate(at(to), at(from), at(from + 1));
  }
  if (!ambiguous_) renumber_children(*parent, std::min(from, to), std::max(from, to) + 1);
  return true;
}

}  // namespace svgscene
