/*
 * Translates between nids, the text ids held in the kNidAttr attribute, and the scene's numeric
 * node ids, and gathers the helpers commands use to pick layers, pair area texts with their
 * frames, copy subtrees and move elements. An id of 0 stands for "no node" throughout. Copying is
 * done in steps that share a map: wexo_clone_reid fills it with old and fresh element ids, and the
 * clip and relink functions then read it to tell references inside the copy from those outside.
 * Some helpers write to nodes directly, others go through the transaction they are given.
 */
#include "SkiaBridge/master/master_nodes.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>
#include <utility>

#include "platform/worker_pool.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/commands/clone_following.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/text_links.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::NodeType;
using svgscene::Scene;

namespace {

// Pre-order over the node and its descendants; visit(node) returns false to
// skip the node's subtree.
template <class N, class Visit>
void walk_tree(N& node, const Visit& visit) {
  std::vector<N*> stack{&node};
  while (!stack.empty()) {
    N* current = stack.back();
    stack.pop_back();
    if (!visit(*current)) continue;
    // The children are read after the visit, so a visit may change the node it is given. The stack
    // holds pointers into child vectors, so a visit must not add or remove siblings of nodes still
    // waiting.
    for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(&*it);
  }
}

bool is_element(const Node& node) { return node.type == NodeType::element; }

// The first attribute whose whole name is `name` (prefixed variants do not count).
svgscene::Attr* exact_attr(Node& node, std::string_view name) {
  for (svgscene::Attr& attr : node.attrs) {
    if (attr.qname == name) return &attr;
  }
  return nullptr;
}


// Leading decimal integer after blanks; false when the text starts with none.
bool leading_integer(std::string_view text, std::int64_t* out) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  // std::from_chars does not accept a leading plus sign, so it is stepped over first.
  if (i < text.size() && text[i] == '+') ++i;
  const char* begin = text.data() + i;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), *out);
  // Text after the digits is ignored, so " 12px" gives 12; a number too large for 64 bits sets an
  // error and counts as no number.
  return ec == std::errc() && end != begin;
}

// The id named by a "url(#id)" reference: after "url(", blanks and one quote;
// up to the next blank, quote or ')'.
std::string url_reference_id(std::string_view value) {
  std::size_t at = value.find("url(");
  if (at == std::string_view::npos) return {};
  at += 4;
  while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
  if (at < value.size() && (value[at] == '"' || value[at] == '\'')) ++at;
  // Only references within the document qualify: url("#clip1") gives clip1, while
  // url(other.svg#clip1) gives an empty string.
  if (at >= value.size() || value[at] != '#') return {};
  ++at;
  std::size_t end = at;
  while (end < value.size() && value[end] != ' ' && value[end] != '"' && value[end] != '\'' && value[end] != ')') ++end;
  return std::string(value.substr(at, end - at));
}

void set_in_place(Node& node, std::string_view name, std::string_view value) {
  // An existing attribute is updated where it stands, which keeps the attribute order; a new one
  // goes to the end.
  if (svgscene::Attr* attr = node.find_attr(name)) {
    wexo_assign_value(*attr, value);
    return;
  }
  node.attrs.push_back(svgscene::make_attr(name, value));
}

}  // namespace

// The single place where an attribute's value is replaced. The value, its stored raw text and the
// dirty mark have to change together, or the raw text would still describe the old value. An
// attribute that had no quote character gets a double quote.
void wexo_assign_value(svgscene::Attr& attr, std::string_view value) {
  attr.value = std::string(value);
  attr.has_value = true;
  if (attr.quote == 0) attr.quote = '"';
  attr.raw.clear();
  attr.dirty = true;
}

void wexo_write_nid(Node& node, std::int64_t value) {
  const std::string text = std::to_string(value);
  // The match is on the whole name, so a prefixed attribute with the same local name is not
  // overwritten.
  if (svgscene::Attr* attr = exact_attr(node, kNidAttr)) {
    wexo_assign_value(*attr, text);
    return;
  }
  node.attrs.push_back(svgscene::make_attr(kNidAttr, text));
}

NidIndex::NidIndex(const Node& root) {
  walk_tree(root, [this](const Node& node) {
    if (is_element(node)) {
      if (const svgscene::Attr* nid = node.find_attr(kNidAttr); nid != nullptr && !nid->value.empty()) {
        // emplace leaves an existing key alone, so when elements share a nid the first in document
        // order wins, as in wexo_node_id_for_nid.
        ids_.emplace(nid->value, node.id);
      }
    }
    return true;
  });
}

std::uint64_t NidIndex::find(std::string_view nid) const {
  if (nid.empty()) return 0;
  const auto it = ids_.find(nid);
  return it == ids_.end() ? 0 : it->second;
}

std::uint64_t wexo_node_id_for_nid(const Node& root, std::string_view nid) {
  if (nid.empty()) return 0;
  std::uint64_t found = 0;
  walk_tree(root, [&](const Node& node) {
    // walk_tree has no early exit. Once a match is held, the nodes still on the stack are popped
    // without descending into them.
    if (found != 0) return false;
    if (is_element(node) && node.attr(kNidAttr) == nid) {
      found = node.id;
      return false;
    }
    return true;
  });
  return found;
}

namespace {

// How a read of `count` nodes' nids is cut. One read costs less than the
// cache lines the pool's threads would then share with this one, which the
// command's own edit of those nodes must take back from them right after:
// a selection of thousands is read here, and only a far larger one is cut
// finer than one band a thread, for the threads that wake late.
platform::BandPlan named_plan(int count) {
  constexpr int kMinPooled = 1 << 15;
  constexpr int kMinBand = 2048;
  // Below 32768 nodes the band size equals the count and one band is asked for, so a selection of
  // 5000 is read as a single band of 5000.
  return count < kMinPooled ? platform::plan_bands(count, count, 1)
                            : platform::plan_bands(count, kMinBand, platform::band_budget() * 4);
}

// The selection's ids when `nids` are, in order, exactly the nids its nodes
// carry: the usual question after a command, answered without walking the
// tree. Empty otherwise.
std::vector<std::uint64_t> selection_named_by(Scene& scene, const std::vector<std::string>& nids) {
  // An empty result means "not the selection". That is unambiguous because wexo_resolve_nids has
  // already returned for an empty `nids`.
  if (scene.selection.size() != nids.size()) return {};
  const std::vector<WexoNamedNode> named = wexo_named_nodes(scene, scene.selection);
  for (std::size_t i = 0; i < nids.size(); ++i) {
    const auto [node, nid] = named[i];
    if (node == nullptr || nids[i].empty() || !is_element(*node)) return {};
    // Order matters: nids "7", "5" do not match a selection carrying "5", "7", and the caller then
    // falls back to the index.
    if (nid == nullptr || nid->value != nids[i]) return {};
  }
  return scene.selection;
}

}  // namespace

std::vector<WexoNamedNode> wexo_named_nodes(Scene& scene, const std::vector<std::uint64_t>& ids) {
  // The result runs parallel to `ids`; an id that is not found leaves its entry without a node.
  // The entries point into the scene, so use them before the tree is edited.
  std::vector<WexoNamedNode> out(ids.size());
  if (ids.empty()) return out;
  // One lookup here brings the index up to date, so that the bands' lookups,
  // which never repair it, answer through it.
  (void)scene.find(ids.front());
  // Through a const reference the const overload of find is chosen, the one that leaves the index
  // untouched while several threads read it.
  const Scene& reading = scene;
  const int count = static_cast<int>(ids.size());
  platform::parallel_bands(count, named_plan(count), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      // Each band writes only its own slots of the presized vector, so no lock is needed.
      WexoNamedNode& named = out[static_cast<std::size_t>(i)];
      named.node = reading.find(ids[static_cast<std::size_t>(i)]);
      if (named.node != nullptr) named.nid = named.node->find_attr(kNidAttr);
    }
  });
  return out;
}

// The result has one id per nid, in the same order, with 0 for a nid that no element carries.
// Callers may therefore pair the two lists by position.
std::vector<std::uint64_t> wexo_resolve_nids(Scene& scene, const std::vector<std::string>& nids) {
  if (nids.empty()) return {};
  if (std::vector<std::uint64_t> ids = selection_named_by(scene, nids); !ids.empty()) return ids;
  std::vector<std::uint64_t> ids;
  ids.reserve(nids.size());
  // One walk builds the index and each nid is then a lookup, where wexo_node_id_for_nid would walk
  // the tree again for every nid.
  const NidIndex index(scene.root);
  for (const std::string& nid : nids) ids.push_back(index.find(nid));
  return ids;
}

WexoNamedSelection wexo_named_selection(Scene& scene) {
  WexoNamedSelection out;
  const std::vector<std::uint64_t>& ids = scene.selection;
  if (ids.empty()) return out;
  // Read as wexo_named_nodes reads, with each nid copied in the same visit.
  enum Named : unsigned char { unnamed, element, other };
  // One byte per node lets bands write neighbouring entries without interfering, which packed bits
  // would not allow. The default covers both a missing node and an empty nid.
  std::vector<Named> named(ids.size(), unnamed);
  out.nids.resize(ids.size());
  (void)scene.find(ids.front());
  const Scene& reading = scene;
  // As the selection report cuts its bands: none below two thousand, and
  // finer than one a thread above, for the threads that wake late. Read
  // after a command, its lines are no command's to write next.
  constexpr int kMinPooled = 2048;
  constexpr int kMinBand = 256;
  const int count = static_cast<int>(ids.size());
  const platform::BandPlan plan = count < kMinPooled
                                      ? platform::plan_bands(count, count, 1)
                                      : platform::plan_bands(count, kMinBand, platform::band_budget() * 4);
  platform::parallel_bands(count, plan, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const auto at = static_cast<std::size_t>(i);
      const Node* node = reading.find(ids[at]);
      if (node == nullptr) continue;
      const svgscene::Attr* nid = node->find_attr(kNidAttr);
      if (nid == nullptr || nid->value.empty()) continue;
      out.nids[at] = nid->value;
      named[at] = is_element(*node) ? element : other;
    }
  });
  // Every node there, an element, named: the selection is its own resolution.
  const bool own = std::all_of(named.begin(), named.end(), [](Named n) { return n == element; });
  // Closes the gaps left by unnamed entries while keeping the order: nids "5", "", "7" shrink to
  // "5", "7". The bands could not do this themselves, since each knows only its own range.
  if (std::find(named.begin(), named.end(), unnamed) != named.end()) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (named[i] == unnamed) continue;
      // A string moved onto itself is left empty.
      if (kept != i) out.nids[kept] = std::move(out.nids[i]);
      ++kept;
    }
    out.nids.resize(kept);
  }
  // Either way the ids stay parallel to the nids. A selected non-element with a nid keeps its nid
  // in the list but forces the lookup, and since the index holds only elements, its id may come
  // back as 0 or as that of an element with the same nid.
  out.ids = own ? scene.selection : wexo_resolve_nids(scene, out.nids);
  return out;
}

std::vector<std::uint64_t> wexo_node_ids_for_nids(Scene& scene, const std::vector<std::string>& nids) {
  std::vector<std::uint64_t> ids = wexo_resolve_nids(scene, nids);
  // Dropping the zeros means the result can be shorter than `nids`, so positions no longer
  // correspond.
  std::erase(ids, 0);
  return ids;
}

std::vector<std::uint64_t> wexo_node_ids_for_nids(const Scene& scene, const std::vector<std::string>& nids) {
  std::vector<std::uint64_t> ids;
  if (nids.empty()) return ids;
  // With a const scene the shortcut through the selection is not available, so this overload walks
  // the tree for every non-empty request.
  const NidIndex index(scene.root);
  for (const std::string& nid : nids) {
    if (const std::uint64_t id = index.find(nid)) ids.push_back(id);
  }
  return ids;
}

// Besides reading, this gives a nid to each listed node that lacks one, writing it straight into
// the scene. Ids without a node are skipped, so the result can be shorter than `ids`.
std::vector<std::string> nids_array(Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::string> out;
  std::int64_t next = -1;  // computed on the first element that needs a nid
  for (const std::uint64_t id : ids) {
    Node* node = scene.find(id);
    if (node == nullptr) continue;
    std::string nid = node->attr(kNidAttr);
    if (nid.empty()) {
      // The tree is walked at most once per call, because the maximum is never below 0 and so ends
      // the -1 state. With a highest nid of 41, the first two nodes in need get 42 and 43.
      if (next < 0) next = wexo_max_nid(scene.root, 0);
      ++next;
      wexo_write_nid(*node, next);
      nid = std::to_string(next);
    }
    out.push_back(std::move(nid));
  }
  return out;
}

// `start` is the floor of the result: nids that are not numeric, or not above it, have no effect.
std::int64_t wexo_max_nid(const Node& node, std::int64_t start) {
  std::int64_t best = start;
  walk_tree(node, [&](const Node& n) {
    if (is_element(n)) {
      std::int64_t value = 0;
      if (const svgscene::Attr* nid = n.find_attr(kNidAttr);
          nid != nullptr && !nid->value.empty() && leading_integer(nid->value, &value) && value > best) {
        best = value;
      }
    }
    return true;
  });
  return best;
}

// The first element with a nid keeps it and later ones are renumbered: nids 3, 3, 4 with start 4
// become 3, 5, 4, and 5 is returned. `start` must be no lower than the highest numeric nid, or a
// fresh number may equal one already met.
std::int64_t wexo_dedupe_nids(Node& root, std::int64_t start) {
  std::unordered_set<std::string> seen;
  std::int64_t counter = start;
  walk_tree(root, [&](Node& node) {
    if (!is_element(node)) return true;
    const std::string value = node.attr(kNidAttr);
    if (value.empty()) return true;
    if (seen.insert(value).second) return true;
    ++counter;
    wexo_write_nid(node, counter);
    // The fresh number is recorded as well, so a later element that already carries it is
    // renumbered in turn.
    seen.insert(std::to_string(counter));
    return true;
  });
  return counter;
}

void wexo_strip_nids(Node& node) {
  walk_tree(node, [](Node& n) {
    std::erase_if(n.attrs, [](const svgscene::Attr& attr) { return attr.qname == kNidAttr; });
    return true;
  });
}

std::string layer_display_name(const std::string& stored_name) { return svgscene::decode_xml_entities(stored_name); }

std::uint64_t wexo_layer_id_by_name(const Scene& scene, std::string_view name) {
  for (const svgscene::LayerInfo& layer : svgscene::list_layers(scene)) {
    // Stored names may hold XML entities, so they are decoded before comparing: "A &amp; B" is
    // found by "A & B".
    if (layer_display_name(layer.name) == name) return layer.id;
  }
  return 0;
}

std::uint64_t wexo_target_layer(const Scene& scene, std::string_view preferred, std::string_view current) {
  const std::vector<svgscene::LayerInfo> layers = svgscene::list_layers(scene);
  // All layers are tried for the preferred name before the current one is considered. A layer
  // found by name is returned even if it is hidden or locked; those states count only in the
  // unnamed search below.
  for (std::string_view wanted : {preferred, current}) {
    if (wanted.empty()) continue;
    for (const svgscene::LayerInfo& layer : layers) {
      if (layer_display_name(layer.name) == wanted) return layer.id;
    }
  }
  // Without a named layer: the top-most one that shows what is drawn into it
  // and takes edits, else the top-most at all.
  std::uint64_t fallback = 0;
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const Node* group = scene.find(it->id);
    if (group == nullptr || group->attr("id") == svgscene::kGuidesLayerId) continue;
    if (it->visible && !it->locked) return it->id;
    if (fallback == 0) fallback = it->id;
  }
  return fallback;
}

std::string style_value(const Node& element, std::string_view property) {
  // A non-empty attribute answers first, and the style is parsed only when there is none; within
  // the style the first matching declaration is returned.
  if (std::string value = element.attr(property); !value.empty()) return value;
  const std::string style = element.attr("style");
  if (style.empty()) return {};
  for (const svgscene::StyleDeclaration& declaration : svgscene::parse_style_declarations(style)) {
    if (declaration.name == property) return declaration.value;
  }
  return {};
}

const Node* area_text_partner(Scene& scene, const Node& element) {
  if (!is_element(element)) return nullptr;
  const std::string_view tag = svgscene::local_name(element.tag);
  std::string_view wanted_tag;
  std::string_view link;
  std::string_view back_link;
  if (tag == "text") {
    link = "data-wexo-area-shape";
    back_link = "data-wexo-area-text";
    wanted_tag = "rect";
  } else if (tag == "rect") {
    link = "data-wexo-area-text";
    back_link = "data-wexo-area-shape";
    wanted_tag = "text";
  } else {
    return nullptr;
  }
  const std::string ref = element.attr(link);
  // A usable link is a '#' followed by at least one character.
  if (ref.size() < 2 || ref[0] != '#') return nullptr;
  const Node* partner = svgscene::find_element_by_id(scene.root, std::string_view(ref).substr(1));
  if (partner == nullptr || svgscene::local_name(partner->tag) != wanted_tag) return nullptr;
  const std::string back = partner->attr(back_link);
  // The partner may lack a back link, but one that is present must name this element. Thus a
  // copied text whose link still names the original frame is not paired with it when that frame
  // points back to the original text.
  if (!back.empty()) {
    const std::string own = element.attr("id");
    if (own.empty() || svgscene::id_ref_without_hash(back) != own) return nullptr;
  }
  return partner;
}

std::vector<std::uint64_t> wexo_with_area_partners(Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> listed;
  // Each id is listed once, at its first push, and 0 is dropped. For a linked text 7 and frame 6,
  // the input 7, 6 gives 6, 7: the frame precedes its text whichever of the two was listed first.
  auto push = [&](std::uint64_t id) {
    if (id != 0 && listed.insert(id).second) out.push_back(id);
  };
  for (const std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node == nullptr) {
      push(id);
      continue;
    }
    const Node* partner = area_text_partner(scene, *node);
    if (partner == nullptr) {
      push(id);
    } else if (svgscene::local_name(node->tag) == "text") {
      push(partner->id);
      push(id);
    } else {
      push(id);
      push(partner->id);
    }
  }
  return out;
}

void wexo_add_area_partners(Scene& scene, std::vector<std::uint64_t>& ids) {
  std::unordered_set<std::uint64_t> listed(ids.begin(), ids.end());
  // The count is fixed before the loop, so partners appended below are not examined themselves.
  // Access goes by index because push_back may reallocate the vector.
  const std::size_t count = ids.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Node* node = scene.find(ids[i]);
    if (node == nullptr) continue;
    const Node* partner = area_text_partner(scene, *node);
    if (partner != nullptr && listed.insert(partner->id).second) ids.push_back(partner->id);
  }
}

std::vector<std::uint64_t> wexo_top_level(Scene& scene, const std::vector<std::uint64_t>& ids) {
  const std::unordered_set<std::uint64_t> listed(ids.begin(), ids.end());
  std::unordered_set<std::uint64_t> kept;
  std::vector<std::uint64_t> out;
  for (const std::uint64_t id : ids) {
    if (kept.count(id) != 0) continue;
    bool below_listed = false;
    std::uint64_t current = id;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    while (scene.find_parent_index(current, &parent, &index)) {
      // Ancestors are checked against the whole input, not just the ids kept so far, so the
      // outcome does not depend on whether a parent is listed before or after its descendant.
      if (listed.count(parent) != 0) {
        below_listed = true;
        break;
      }
      current = parent;
    }
    if (below_listed) continue;
    kept.insert(id);
    out.push_back(id);
  }
  return out;
}

Node wexo_clone_reid(const Node& node, svgscene::IdAllocator& ids, CopiedIds* map) {
  Node copy = node;
  walk_tree(copy, [&](Node& n) {
    // The node ids came along with the copy and still belong to the source's nodes, so they are
    // cleared on every node, elements or not.
    n.id = 0;
    if (!is_element(n)) return true;
    const std::string old_id = n.attr("id");
    if (old_id.empty()) return true;
    const std::string fresh = ids.next();
    set_in_place(n, "id", fresh);
    // Only elements that had an id attribute get a fresh one and an entry. wexo_relink_clone_refs
    // needs this map to point the copy's references at the copy.
    if (map != nullptr) (*map)[old_id] = fresh;
    return true;
  });
  return copy;
}

std::uint64_t ElementsById::find(const std::string& id) {
  // The index is built at the first lookup and not refreshed, so elements inserted afterwards are
  // not found through it. For a repeated id the first element in document order is kept.
  if (!built_) {
    built_ = true;
    walk_tree(scene_.root, [&](Node& node) {
      if (is_element(node)) {
        if (const svgscene::Attr* attr = node.find_attr("id"); attr != nullptr && !attr->value.empty()) {
          ids_.try_emplace(attr->value, node.id);
        }
      }
      return true;
    });
  }
  const auto it = ids_.find(id);
  return it != ids_.end() ? it->second : 0;
}

void wexo_clone_external_clip_defs(svgscene::Transaction& tx, Node& copy, svgscene::IdAllocator& ids,
                                   ElementsById& definitions, const CopiedIds& map) {
  svgscene::Scene& scene = *tx.scene;
  // The inserts below go to places outside the copy and do not disturb the walk.
  walk_tree(copy, [&](Node& element) {
    if (!is_element(element)) return true;
    for (std::string_view attribute : {"clip-path", "mask"}) {
      const std::string old_id = url_reference_id(element.attr(attribute));
      // An id in the map belongs to a definition copied along with the element;
      // wexo_relink_clone_refs redirects that reference, so no second copy is made here.
      if (old_id.empty() || map.count(old_id) != 0) continue;
      const std::uint64_t definition_id = definitions.find(old_id);
      // The definition is looked up by id on each round instead of holding a pointer, since an
      // insert can move nodes in memory.
      const Node* definition = definition_id != 0 ? scene.find(definition_id) : nullptr;
      if (definition == nullptr) continue;
      const std::string_view tag = svgscene::local_name(definition->tag);
      if (tag != "mask" && tag != "clipPath") continue;
      std::uint64_t parent_id = 0;
      std::size_t index = 0;
      if (!scene.find_parent_index(definition_id, &parent_id, &index)) continue;
      Node definition_copy = wexo_clone_reid(*definition, ids, nullptr);
      // The copied definition would otherwise carry the same nids as its original.
      wexo_strip_nids(definition_copy);
      const std::string new_id = definition_copy.attr("id");
      if (new_id.empty()) continue;
      const std::size_t end = scene.find(parent_id)->children.size();
      // The reference is rewritten only after the insert has succeeded; if it fails, the element
      // goes on using the original definition.
      if (tx.insert(parent_id, end, std::move(definition_copy)) == 0) continue;
      set_in_place(element, attribute, "url(#" + new_id + ")");
      // This attribute holds the bare id, without '#' or url().
      if (element.attr("data-wexo-mask") == old_id) set_in_place(element, "data-wexo-mask", new_id);
    }
    return true;
  });
}

void wexo_relink_clone_refs(Node& copy, const CopiedIds& map) {
  static constexpr std::string_view kLinks[] = {"data-wexo-area-shape", "data-wexo-area-text", "data-wexo-thread-next"};
  walk_tree(copy, [&](Node& element) {
    if (!is_element(element)) return true;
    for (std::string_view link : kLinks) {
      const std::string value = element.attr(link);
      if (value.empty()) continue;
      const auto it = map.find(std::string(svgscene::id_ref_without_hash(value)));
      if (it != map.end()) {
        set_in_place(element, link, "#" + it->second);
      } else {
        // A link whose target was not copied would tie the copy to the original's partner, so it
        // is removed, along with prefixed forms of the same name.
        std::erase_if(element.attrs,
                      [&](const svgscene::Attr& attr) { return svgscene::local_name(attr.qname) == link; });
      }
    }
    // Other references to copied elements (paint servers, clip paths,
    // markers, filters, use and textPath targets defined inside the copy).
    for (svgscene::Attr& attr : element.attrs) {
      const std::string_view local = svgscene::local_name(attr.qname);
      if (local == "id" || local == kNidAttr) continue;
      bool is_link = false;
      for (std::string_view link : kLinks) is_link = is_link || local == link;
      if (is_link || attr.value.find('#') == std::string::npos) continue;
      std::string rewritten;
      std::size_t at = 0;
      bool changed = false;
      // An href is one whole reference, so everything after '#' is the id; other attributes, style
      // included, may hold several url() references and are scanned.
      if (local == "href" && attr.value.size() > 1 && attr.value[0] == '#') {
        const auto it = map.find(attr.value.substr(1));
        if (it != map.end()) {
          rewritten = "#" + it->second;
          changed = true;
        }
      } else {
        while (at < attr.value.size()) {
          const std::size_t url = attr.value.find("url(", at);
          if (url == std::string::npos) break;
          const std::size_t hash = attr.value.find('#', url);
          const std::size_t close = attr.value.find(')', url);
          // A '#' beyond the closing parenthesis belongs to later text, so the scan moves just
          // past this "url(" and tries again.
          if (hash == std::string::npos || close == std::string::npos || hash > close) {
            at = url + 4;
            continue;
          }
          std::size_t end = hash + 1;
          while (end < close && attr.value[end] != '"' && attr.value[end] != '\'' && attr.value[end] != ' ') ++end;
          const auto it = map.find(attr.value.substr(hash + 1, end - hash - 1));
          if (it != map.end()) {
            if (!changed) rewritten = attr.value;
            // Positions are the source's; earlier rewrites shifted the working text.
            const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(rewritten.size()) -
                                         static_cast<std::ptrdiff_t>(attr.value.size());
            // With a mapped to id10 and b to id11, "url(#a) url(#b)" first becomes "url(#id10)
            // url(#b)", three characters longer. The b at source position 13 is then replaced at
            // position 16.
            rewritten.replace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(hash + 1) + shift),
                              end - hash - 1, it->second);
            changed = true;
          }
          at = close + 1;
        }
      }
      // Attributes without a copied target are not assigned, so they keep their raw text and are
      // not marked dirty.
      if (changed) wexo_assign_value(attr, rewritten);
    }
    return true;
  });
}

bool wexo_paint_is_none(std::string_view paint) { return paint.empty() || paint == "none" || paint == "transparent"; }

void wexo_new_paint_attrs(std::vector<std::pair<std::string, std::string>>& attrs, const std::string& fill,
                          const std::string& stroke, const std::string& stroke_width, bool round_joins) {
  attrs.emplace_back("fill", fill);
  const bool stroked = !wexo_paint_is_none(stroke);
  if (stroked) attrs.emplace_back("stroke", stroke);
  // The width is written even without a stroke, whereas the round joins and caps below depend on
  // one.
  attrs.emplace_back("stroke-width", stroke_width);
  if (round_joins && stroked) {
    attrs.emplace_back("stroke-linejoin", "round");
    attrs.emplace_back("stroke-linecap", "round");
  }
}

std::string wexo_number_or_default(std::optional<double> value, std::string_view fallback) {
  // The test is whether a value is present, so a given 0 is formatted and does not turn into the
  // fallback.
  return value ? svgscene::format_number(*value) : std::string(fallback);
}

void wexo_move_elements(Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids, double dx,
                        double dy, svgscene::RewriteResult& moved) {
  // The reference map is built once, before anything moves, and serves every element of the call.
  const svgscene::ElementIdMap references(scene.root);
  svgscene::change_clones_last(scene, ids, [&](std::size_t i, double carried_x, double carried_y) {
    // The callback receives how far the element has already been carried, and only the remainder
    // is applied. With dx 10, a carried 10 leaves 0 and nothing is done, while a carried 4 leaves
    // 6; without this a clone would move twice.
    const double x = dx - carried_x;
    const double y = dy - carried_y;
    if (x == 0 && y == 0) return;
    const svgscene::RewriteResult result = svgscene::translate_nodes(scene, references, tx, {ids[i]}, x, y);
    moved.rewritten.insert(moved.rewritten.end(), result.rewritten.begin(), result.rewritten.end());
    // The move goes through a transform only when translate_nodes rewrote nothing and reports the
    // element as needing one. Such an element is not added to `moved`, which gathers only the
    // rewritten ones.
    if (result.rewritten.empty() && !result.needs_transform.empty()) {
      svgscene::translate_by_transform(scene, tx, ids[i], x, y);
    }
  });
}

}  // namespace skiabridge
