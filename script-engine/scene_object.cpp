// The members of "__scene" that find, create, insert, move, copy and remove
// nodes, read and write attributes and text, walk the tree, make gradient
// definitions and read the document. Every change goes through the run's
// transaction; no member throws into the script.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "script-engine/script_context.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/effects/gradient_definitions.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {

namespace {

using json = nlohmann::json;

// The signature JavaScriptCore calls a native function with. The exception slot is left unnamed,
// so a member written with it answers bad input with 0, null, an empty value or no change. Each
// body takes its run from `current_run()` and uses it unchecked, so a member may only be called
// while a run is in progress.
#define SCRIPT_MEMBER(name)                                                                                 \
  JSValueRef name(JSContextRef ctx, JSObjectRef /*function*/, JSObjectRef /*self*/, size_t count,         \
                  const JSValueRef args[], JSValueRef* /*exception*/)

// A missing argument reads as handle 0, which `resolve_handle` takes for no node, so the members
// need not check `count` themselves.
std::uint64_t handle_arg(JSContextRef ctx, size_t count, const JSValueRef args[], size_t index) {
  return index < count ? js_handle(ctx, args[index]) : 0;
}

// Missing, undefined and null arguments become empty text here, before `js_text` could turn them
// into words.
std::string text_arg(JSContextRef ctx, size_t count, const JSValueRef args[], size_t index) {
  if (index >= count || JSValueIsUndefined(ctx, args[index]) || JSValueIsNull(ctx, args[index])) return {};
  return js_text(ctx, args[index]);
}

// A pending handle is `kPendingHandleBase` plus an index into `run.pending`: base + 3 is the
// fourth entry. Entries are not erased when a node is placed or detached, since that would shift
// the index behind every later handle.
PendingNode* pending_at(RunCtx& run, std::uint64_t handle) {
  if (handle < kPendingHandleBase) return nullptr;
  const std::uint64_t index = handle - kPendingHandleBase;
  return index < run.pending.size() ? &run.pending[index] : nullptr;
}

// The scene id a placed handle stands for, or the handle itself.
std::uint64_t list_key(RunCtx& run, std::uint64_t handle) {
  // A script may go on using the pending handle of a node that was placed since, while
  // `element_children` lists scene ids for a placed parent. Searching such a list for the raw
  // handle would miss the node, so base + 3 placed as node 57 is looked for as 57.
  ResolvedNode r = resolve_handle(run, handle);
  if (r.node) return r.node->id;
  return handle;
}

// `m_create` stores whatever tag the script gave; this is where the tag is tested before it can
// enter the scene.
bool usable_tag(const std::string& tag) { return !tag.empty() && is_attribute_name(tag); }

// Nodes below (and including) a pending node, or -1 past the depth limit or
// for a tag that cannot be written.
long count_pending_tree(RunCtx& run, std::uint64_t handle, int depth) {
  // Depth starts at 0 for the node being placed, so a node exactly at the limit still counts and
  // one a level below it refuses the tree.
  PendingNode* p = pending_at(run, handle);
  if (!p || depth > kScriptTreeDepthLimit || !usable_tag(p->tag)) return -1;
  // Non-empty text counts as one node more because `materialise` makes a text child of it: a group
  // with text and two empty shapes counts 1 + 1 + 1 + 1 = 4.
  long total = 1 + (p->text.empty() ? 0 : 1);
  for (std::uint64_t child : std::vector<std::uint64_t>(p->children)) {
    long sub = count_pending_tree(run, child, depth + 1);
    // One refused descendant refuses the whole tree, so a tree is placed complete or not at all.
    if (sub < 0) return -1;
    total += sub;
  }
  return total;
}

// Builds the whole subtree as scene nodes by value, so that the transaction gets it in a single
// insert. It looks up entries without a null check and recurses without a depth limit: call it
// only after `count_pending_tree` gave a count of 0 or more for the same handle.
Node materialise(RunCtx& run, std::uint64_t handle) {
  const PendingNode source = *pending_at(run, handle);
  std::vector<std::pair<std::string, std::string>> attrs;
  for (const auto& [name, value] : source.attributes) {
    // An attribute whose name cannot be written is left out and the node is still made, unlike a
    // bad tag, which refuses the tree.
    if (is_attribute_name(name)) attrs.emplace_back(name, value);
  }
  Node node = make_container_element(source.tag, attrs);
  node.kind = element_kind(source.tag);
  // The text goes in as the first child, ahead of the elements; `record_scene_ids` counts on that
  // place. Pending text is held as the script gave it, so it is escaped on its way into the scene.
  if (!source.text.empty()) node.children.push_back(make_text_node(escape_text(source.text)));
  for (std::uint64_t child : source.children) node.children.push_back(materialise(run, child));
  return node;
}

// Walks a pending tree and the nodes made from it in step, and notes each node's scene id in its
// pending entry. From then on `resolve_handle` leads the handles the script already holds to the
// placed nodes.
void record_scene_ids(RunCtx& run, std::uint64_t handle, const Node& node) {
  PendingNode* p = pending_at(run, handle);
  if (!p) return;
  p->scene_id = node.id;
  // Skips the text child `materialise` puts first: with text, the first pending child matches
  // scene child 1, without it child 0.
  std::size_t k = p->text.empty() ? 0 : 1;
  const std::vector<std::uint64_t> children = p->children;
  for (std::uint64_t child : children) {
    if (k < node.children.size()) record_scene_ids(run, child, node.children[k]);
    ++k;
  }
}

// Index among all children of the parent's element child number `position`
// (after the last child for a negative or too large position).
std::size_t child_index_for(const Node& parent, long position) {
  // Scripts count element children only, while the transaction counts text and other nodes too.
  // With children text, rect, text, circle, position 1 gives index 3, and position 2 is past the
  // last element and gives 4, the end.
  if (position < 0) return parent.children.size();
  long seen = 0;
  for (std::size_t i = 0; i < parent.children.size(); ++i) {
    if (parent.children[i].type != NodeType::element) continue;
    if (seen == position) return i;
    ++seen;
  }
  return parent.children.size();
}

// What happens depends on where the two nodes are. Under a placed parent, a placed child is moved
// and a pending one is turned into scene nodes; under a pending parent, only the links between
// pending entries change. Unknown handles change nothing.
void insert_at(RunCtx& run, std::uint64_t parent_handle, std::uint64_t child_handle, long position) {
  ResolvedNode parent = resolve_handle(run, parent_handle);
  if (parent.node) {
    const std::uint64_t parent_id = parent.node->id;
    std::size_t index = child_index_for(*parent.node, position);
    ResolvedNode child = resolve_handle(run, child_handle);
    if (child.node) {
      // The index was counted with the child still in its old place. When it leaves an earlier
      // place under the same parent, everything after it shifts down by one: moving a before d in
      // a, b, c, d finds index 3, and 2 is passed on, which gives b, c, a, d.
      std::uint64_t old_parent = 0;
      std::size_t old_index = 0;
      if (run.scene.find_parent_index(child.node->id, &old_parent, &old_index) && old_parent == parent_id &&
          old_index < index) {
        --index;
      }
      run.transaction->move(child.node->id, parent_id, index);
    } else if (child.pending) {
      // Counted before anything is built, because `materialise` does no checking of its own and
      // the count also tells how many new ids the insert will need.
      const long nodes = count_pending_tree(run, child.handle, 0);
      // Handles below 2^30 name scene nodes: ids from there on are refused.
      if (nodes < 0 || run.scene.next_id + std::uint64_t(nodes) >= kPendingHandleBase) return;
      const std::uint64_t id = run.transaction->insert(parent_id, index, materialise(run, child.handle));
      // An id of 0 is taken as nothing placed: the handles then stay pending and can be used
      // again.
      if (const Node* placed = id ? run.scene.find(id) : nullptr) record_scene_ids(run, child.handle, *placed);
    }
    return;
  }
  // A pending parent holds pending handles only, so a child named by a scene id is turned away
  // here, as is a parent handle that resolves to nothing.
  if (!parent.pending || child_handle < kPendingHandleBase) return;
  PendingNode* child = pending_at(run, child_handle);
  if (!child) return;
  // A node appended into itself or into its own pending descendant would
  // make a cycle: nothing changes.
  for (std::uint64_t up = parent.handle; up != 0;) {
    if (up == child_handle) return;
    PendingNode* p = pending_at(run, up);
    // A parent of 0 marks the top of a pending tree and ends the walk, as does an entry that
    // cannot be found.
    up = p ? p->parent : 0;
  }
  // The child leaves its former parent before it joins the new one, so that it is not listed under
  // both. A child with no parent has 0 there, for which `pending_at` gives null.
  if (PendingNode* old = pending_at(run, child->parent)) {
    old->children.erase(std::remove(old->children.begin(), old->children.end(), child_handle), old->children.end());
  }
  PendingNode* target = pending_at(run, parent.handle);
  if (position >= 0 && std::size_t(position) < target->children.size()) {
    target->children.insert(target->children.begin() + position, child_handle);
  } else {
    target->children.push_back(child_handle);
  }
  pending_at(run, child_handle)->parent = parent.handle;
}

// For a placed node the scene tree answers, even when the handle is a pending one: the parent
// noted in its pending entry is not consulted after placement. 0 means no parent or an unknown
// handle.
std::uint64_t parent_of(RunCtx& run, std::uint64_t handle) {
  ResolvedNode r = resolve_handle(run, handle);
  if (r.node) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!run.scene.find_parent_index(r.node->id, &parent, &index)) return 0;
    return parent;
  }
  if (r.pending) return r.pending->parent;
  return 0;
}

// Steps through the parent's element list, so text between elements is passed over. In the list
// 12, 15, 20, handle 15 with step -1 gives 12.
std::uint64_t sibling(RunCtx& run, std::uint64_t handle, int step) {
  if (!resolve_handle(run, handle)) return 0;
  const std::uint64_t parent = parent_of(run, handle);
  if (parent == 0) return 0;
  const std::vector<std::uint64_t> list = element_children(run, parent);
  const std::uint64_t key = list_key(run, handle);
  auto at = std::find(list.begin(), list.end(), key);
  if (at == list.end()) return 0;
  // Signed, so that stepping back from the first child gives -1, which the range test below turns
  // into 0 for no sibling.
  const long i = long(at - list.begin()) + step;
  return i >= 0 && std::size_t(i) < list.size() ? list[std::size_t(i)] : 0;
}

// The copy is a new, unattached pending node whether its source was placed or pending, so cloning
// alone leaves the scene as it is. Attributes are copied as they are, "id" included. An unknown
// source still yields a handle, but to an entry with an empty tag, which `count_pending_tree`
// refuses to place.
std::uint64_t clone_node(RunCtx& run, std::uint64_t source, bool deep, int depth) {
  PendingNode copy;
  ResolvedNode r = resolve_handle(run, source);
  if (r.node) {
    copy.tag = std::string(local_name(r.node->tag));
    for (const Attr& a : r.node->attrs) copy.attributes.emplace_back(a.qname, a.value);
  } else if (r.pending) {
    copy.tag = std::string(local_name(r.pending->tag));
    copy.attributes = r.pending->attributes;
  }
  if (r) copy.text = effText(run, source);
  run.pending.push_back(std::move(copy));
  // Worked out before the recursion below, which pushes more entries and so changes the size.
  const std::uint64_t handle = kPendingHandleBase + run.pending.size() - 1;
  // Below the depth limit children are left out of the copy. The deepest node copied is at depth
  // `kScriptTreeDepthLimit`, the last one `count_pending_tree` accepts, so a full copy does not
  // fail placement for its depth.
  if (deep && r && depth < kScriptTreeDepthLimit) {
    for (std::uint64_t child : element_children(run, source)) {
      const std::uint64_t sub = clone_node(run, child, true, depth + 1);
      // Both entries are looked up by handle after the recursive call, since that call has grown
      // `run.pending` and no pointer into it is kept across that.
      pending_at(run, sub)->parent = handle;
      pending_at(run, handle)->children.push_back(sub);
    }
  }
  return handle;
}

// Lists matches in document order, a parent before the matches inside it, and goes on below a
// match. The starting node itself is not tested. Branches past the depth limit are left out
// without notice.
void collect_descendants(RunCtx& run, std::uint64_t handle, const std::vector<std::string>& names,
                         std::vector<std::uint64_t>& out, int depth) {
  if (depth > kScriptTreeDepthLimit) return;
  for (std::uint64_t entry : element_children(run, handle)) {
    const std::string tag = handle_tag(run, entry);
    if (std::find(names.begin(), names.end(), tag) != names.end()) out.push_back(entry);
    collect_descendants(run, entry, names, out, depth + 1);
  }
}

// The first match in document order wins when several elements share an id. The search covers the
// scene tree only, so a pending node is not found by its id until it is placed.
const Node* find_by_id_attr(const Node& node, const std::string& id, int depth) {
  if (depth > kScriptTreeDepthLimit) return nullptr;
  if (node.type == NodeType::element) {
    if (const Attr* a = node.find_attr("id"); a && a->value == id) return &node;
  }
  for (const Node& child : node.children) {
    if (const Node* found = find_by_id_attr(child, id, depth + 1)) return found;
  }
  return nullptr;
}

// Script numbers are doubles, which hold whole numbers exactly up to 2^53, so handles pass through
// them unchanged.
JSValueRef handles_value(JSContextRef ctx, const std::vector<std::uint64_t>& handles) {
  std::vector<double> numbers(handles.begin(), handles.end());
  return js_number_array(ctx, numbers);
}

SCRIPT_MEMBER(m_get_element_by_id) {
  RunCtx& run = *current_run();
  const std::string id = text_arg(ctx, count, args, 0);
  // This name stands for the root and is answered without a search, so an element that carries it
  // as its id is not looked for.
  if (id == "svgcontent") return js_number_value(ctx, double(run.svg_root_id));
  const Node* found = find_by_id_attr(run.scene.root, id, 0);
  // An id at or above the base would come back from the script as a pending handle, so such a node
  // counts as not found.
  return js_number_value(ctx, found && found->id < kPendingHandleBase ? double(found->id) : 0);
}

// The node exists only in `run.pending` until it is inserted under a placed parent; one that is
// never inserted leaves no trace in the document. The tag is not judged here but at placement.
SCRIPT_MEMBER(m_create) {
  RunCtx& run = *current_run();
  PendingNode node;
  node.tag = text_arg(ctx, count, args, 0);
  run.pending.push_back(std::move(node));
  return js_number_value(ctx, double(kPendingHandleBase + run.pending.size() - 1));
}

// Draws from the same `run.ids` as `m_gradient_def`, so ids the script asks for and ids offered
// for gradients come from one sequence.
SCRIPT_MEMBER(m_next_id) {
  (void)count;
  (void)args;
  return js_string(ctx, current_run()->ids->next());
}

SCRIPT_MEMBER(m_current_layer) {
  (void)count;
  (void)args;
  RunCtx& run = *current_run();
  // The layer may have been removed during the run, so its id is looked up again at each call, and
  // 0 is given once it is gone.
  const std::uint64_t id = run.current_layer_id && run.scene.find(run.current_layer_id) ? run.current_layer_id : 0;
  return js_number_value(ctx, double(id));
}

// The layer the run's new items go into: a layer the editor lists or an
// Inkscape layer below the root; anything else changes nothing.
SCRIPT_MEMBER(m_set_current_layer) {
  RunCtx& run = *current_run();
  ResolvedNode r = resolve_handle(run, handle_arg(ctx, count, args, 0));
  std::uint64_t parent = 0;
  std::size_t index = 0;
  // The test is a "g" element whose parent is the svg root. A group nested in another group or a
  // group still pending leaves the current layer as it was.
  if (r.node && local_name(r.node->tag) == "g" && run.scene.find_parent_index(r.node->id, &parent, &index) &&
      parent == run.svg_root_id) {
    run.current_layer_id = r.node->id;
  }
  return JSValueMakeUndefined(ctx);
}

SCRIPT_MEMBER(m_selection) {
  (void)count;
  (void)args;
  RunCtx& run = *current_run();
  std::vector<std::uint64_t> present;
  for (std::uint64_t id : run.selection) {
    // Drops nodes that are no longer in the scene, so the script gets only handles that resolve at
    // this moment.
    if (id != 0 && id < kPendingHandleBase && run.scene.find(id)) present.push_back(id);
  }
  return handles_value(ctx, present);
}

// The selection the run leaves: the placed nodes among the handles, each
// once, in the order given (unplaced and unknown handles are skipped).
SCRIPT_MEMBER(m_set_selection) {
  RunCtx& run = *current_run();
  std::vector<std::uint64_t> chosen;
  if (count > 0 && JSValueIsObject(ctx, args[0])) {
    JSObjectRef list = JSValueToObject(ctx, args[0], nullptr);
    const double length = list ? js_number(ctx, js_get(ctx, list, "length")) : 0;
    // Any object with a "length" is read like an array. A missing, negative or infinite length
    // gives no entries. The cap bounds the loop, and it comes before the cast because converting a
    // double too large for the integer type is undefined.
    const std::size_t n = std::isfinite(length) && length > 0 ? std::size_t(std::min(length, 100000.0)) : 0;
    for (std::size_t i = 0; i < n; ++i) {
      ResolvedNode r = resolve_handle(run, js_handle(ctx, JSObjectGetPropertyAtIndex(ctx, list, unsigned(i), nullptr)));
      // Compared by scene id, so a node given once by its old pending handle and once by its scene
      // id is taken once.
      if (!r.node || std::find(chosen.begin(), chosen.end(), r.node->id) != chosen.end()) continue;
      chosen.push_back(r.node->id);
    }
  }
  run.selection = std::move(chosen);
  // Set even when the list is empty or no object was given, so a selection the script cleared can
  // be told from one it did not touch.
  run.selection_set = true;
  return JSValueMakeUndefined(ctx);
}

// Absent and non-number values, such as the string "5", give nullopt, so the spec can tell a field
// left out from one set to 0.
std::optional<double> json_number(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

SCRIPT_MEMBER(m_gradient_def) {
  RunCtx& run = *current_run();
  // With exceptions switched off, text that is no JSON gives a discarded value; the object test
  // turns that away along with arrays and plain values, and the script gets null.
  const json def = json::parse(text_arg(ctx, count, args, 0), nullptr, false);
  if (!def.is_object()) return JSValueMakeNull(ctx);
  GradientSpec spec;
  if (auto t = def.find("type"); t != def.end() && t->is_string()) {
    const std::string type = t->get<std::string>();
    // A type that is none of these names falls back to linear.
    spec.kind = type == "radial"    ? GradientKind::radial
                : type == "sweep"   ? GradientKind::sweep
                : type == "conical" ? GradientKind::conical
                                    : GradientKind::linear;
  }
  spec.start_radius = json_number(def, "startRadius");
  spec.end_radius = json_number(def, "endRadius");
  spec.focus_offset = json_number(def, "focusOffset");
  spec.angle = json_number(def, "angle").value_or(0);
  if (auto s = def.find("spreadMethod"); s != def.end() && s->is_string()) spec.spread_method = s->get<std::string>();
  spec.x1 = json_number(def, "x1");
  spec.y1 = json_number(def, "y1");
  spec.x2 = json_number(def, "x2");
  spec.y2 = json_number(def, "y2");
  spec.cx = json_number(def, "cx");
  spec.cy = json_number(def, "cy");
  spec.r = json_number(def, "r");
  spec.fx = json_number(def, "fx");
  spec.fy = json_number(def, "fy");
  if (auto stops = def.find("stops"); stops != def.end() && stops->is_array()) {
    for (const json& stop : *stops) {
      // Entries that are no objects are skipped. A stop's missing fields are filled in: offset 0,
      // black, opacity 1.
      if (!stop.is_object()) continue;
      ColorStop s;
      s.offset = json_number(stop, "offset").value_or(0);
      auto c = stop.find("color");
      s.color = c != stop.end() && c->is_string() ? c->get<std::string>() : "#000000";
      s.opacity = json_number(stop, "opacity").value_or(1);
      spec.stops.push_back(std::move(s));
    }
  }
  // Counts the stops kept, not the entries given: three entries of which two are no objects leave
  // one, and the result is null. This comes before an id is drawn or the scene is touched.
  if (spec.stops.size() < 2) return JSValueMakeNull(ctx);
  const std::string fresh = run.ids->next();
  GradientDefResult made = ensure_gradient_def(run.scene, *run.transaction, spec, fresh);
  if (!made.ok || made.gradient_id.empty()) return JSValueMakeNull(ctx);
  // Gives back the id `ensure_gradient_def` reports, not `fresh`, which is only what it was
  // offered.
  return js_string(ctx, made.gradient_id);
}

SCRIPT_MEMBER(m_get_attr) {
  RunCtx& run = *current_run();
  std::optional<std::string> value = handle_attr(run, handle_arg(ctx, count, args, 0), text_arg(ctx, count, args, 1));
  // Null means there is no such attribute, while one with an empty value gives an empty string.
  return value ? js_string(ctx, *value) : JSValueMakeNull(ctx);
}

// A value writes the attribute, nullopt removes it. Placed nodes change through the transaction;
// pending ones are edited in their own list, which the transaction does not see until they are
// inserted.
void write_attr(RunCtx& run, std::uint64_t handle, const std::string& name, std::optional<std::string> value) {
  ResolvedNode r = resolve_handle(run, handle);
  if (r.node) {
    // The view points into `value`, this function's own copy, which outlives the call.
    run.transaction->set_attr(r.node->id, name, value ? std::optional<std::string_view>(*value) : std::nullopt);
    return;
  }
  if (!r.pending) return;
  auto& attrs = r.pending->attributes;
  const std::string_view local = local_name(name);
  // Matched by local name, as `handle_attr` reads it. Writing "href" where "xlink:href" is stored
  // changes that entry's value and keeps its stored name, instead of adding a second one.
  auto it = std::find_if(attrs.begin(), attrs.end(), [&](const auto& a) { return local_name(a.first) == local; });
  if (value) {
    if (it != attrs.end()) {
      it->second = *value;
    } else {
      attrs.emplace_back(name, *value);
    }
  } else if (it != attrs.end()) {
    attrs.erase(it);
  }
}

// A missing or null value arrives as empty text and is written as an empty value; removing an
// attribute takes `m_remove_attr`.
SCRIPT_MEMBER(m_set_attr) {
  write_attr(*current_run(), handle_arg(ctx, count, args, 0), text_arg(ctx, count, args, 1),
             text_arg(ctx, count, args, 2));
  return JSValueMakeUndefined(ctx);
}

SCRIPT_MEMBER(m_remove_attr) {
  write_attr(*current_run(), handle_arg(ctx, count, args, 0), text_arg(ctx, count, args, 1), std::nullopt);
  return JSValueMakeUndefined(ctx);
}

SCRIPT_MEMBER(m_append) {
  insert_at(*current_run(), handle_arg(ctx, count, args, 0), handle_arg(ctx, count, args, 1), -1);
  return JSValueMakeUndefined(ctx);
}

// Takes the parent, the new child and the reference child, in that order. Without a reference, or
// with one that is not among the parent's children, the position stays -1 and the child goes last.
SCRIPT_MEMBER(m_insert_before) {
  RunCtx& run = *current_run();
  const std::uint64_t parent = handle_arg(ctx, count, args, 0);
  const std::uint64_t reference = handle_arg(ctx, count, args, 2);
  long position = -1;
  if (reference != 0) {
    const std::vector<std::uint64_t> list = element_children(run, parent);
    auto at = std::find(list.begin(), list.end(), list_key(run, reference));
    if (at != list.end()) position = long(at - list.begin());
  }
  insert_at(run, parent, handle_arg(ctx, count, args, 1), position);
  return JSValueMakeUndefined(ctx);
}

SCRIPT_MEMBER(m_remove) {
  RunCtx& run = *current_run();
  // The node to remove is the second argument; the first is not read.
  const std::uint64_t handle = handle_arg(ctx, count, args, 1);
  ResolvedNode r = resolve_handle(run, handle);
  if (r.node) {
    run.transaction->remove(r.node->id);
  } else if (r.pending) {
    if (PendingNode* parent = pending_at(run, r.pending->parent)) {
      parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), handle),
                             parent->children.end());
    }
    // A detached pending node keeps its entry and its handle, so the script can insert it again
    // later.
    pending_at(run, handle)->parent = 0;
  }
  return JSValueMakeUndefined(ctx);
}

SCRIPT_MEMBER(m_clone) {
  RunCtx& run = *current_run();
  // Follows the script's truth rules: 1 or a non-empty string asks for a deep copy, and a missing
  // argument for a shallow one.
  const bool deep = count > 1 && JSValueToBoolean(ctx, args[1]);
  return js_number_value(ctx, double(clone_node(run, handle_arg(ctx, count, args, 0), deep, 0)));
}

SCRIPT_MEMBER(m_parent) {
  return js_number_value(ctx, double(parent_of(*current_run(), handle_arg(ctx, count, args, 0))));
}

SCRIPT_MEMBER(m_first_child) {
  const std::vector<std::uint64_t> list = element_children(*current_run(), handle_arg(ctx, count, args, 0));
  return js_number_value(ctx, list.empty() ? 0 : double(list.front()));
}

SCRIPT_MEMBER(m_next_sibling) {
  return js_number_value(ctx, double(sibling(*current_run(), handle_arg(ctx, count, args, 0), 1)));
}

SCRIPT_MEMBER(m_prev_sibling) {
  return js_number_value(ctx, double(sibling(*current_run(), handle_arg(ctx, count, args, 0), -1)));
}

SCRIPT_MEMBER(m_tag) { return js_string(ctx, handle_tag(*current_run(), handle_arg(ctx, count, args, 0))); }

SCRIPT_MEMBER(m_get_text) { return js_string(ctx, effText(*current_run(), handle_arg(ctx, count, args, 0))); }

SCRIPT_MEMBER(m_set_text) {
  RunCtx& run = *current_run();
  const std::string text = text_arg(ctx, count, args, 1);
  ResolvedNode r = resolve_handle(run, handle_arg(ctx, count, args, 0));
  if (r.node) {
    const std::uint64_t id = r.node->id;
    std::vector<std::uint64_t> children;
    // The ids are gathered first because each removal changes the very list being walked. Children
    // of every type go, elements as well as text.
    for (const Node& child : r.node->children) children.push_back(child.id);
    for (std::uint64_t child : children) run.transaction->remove(child);
    // Escaped so that "a < b" stays text and is not read as markup. Empty text leaves the node
    // without children.
    if (!text.empty()) run.transaction->insert(id, 0, make_text_node(escape_text(text)));
  } else if (r.pending) {
    r.pending->text = text;
  }
  return JSValueMakeUndefined(ctx);
}

SCRIPT_MEMBER(m_children) {
  return handles_value(ctx, element_children(*current_run(), handle_arg(ctx, count, args, 0)));
}

SCRIPT_MEMBER(m_descendants) {
  RunCtx& run = *current_run();
  std::vector<std::string> names;
  std::string piece;
  // The added comma closes the last name. "rect, circle" gives "rect" at its comma, nothing at the
  // space, since the piece is empty there, and "circle" at the added comma.
  for (char c : text_arg(ctx, count, args, 1) + ",") {
    if (c == ',' || c == ' ') {
      if (!piece.empty()) names.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  std::vector<std::uint64_t> out;
  // No names means no matches, not every descendant.
  if (!names.empty()) collect_descendants(run, handle_arg(ctx, count, args, 0), names, out, 0);
  return handles_value(ctx, out);
}

// The document's layers, bottom first, each {handle, name}: the layers the
// editor lists, Inkscape's among them once the document is read.
SCRIPT_MEMBER(m_layers) {
  (void)count;
  (void)args;
  std::vector<JSValueRef> items;
  for (const LayerInfo& layer : list_layers(current_run()->scene)) {
    JSObjectRef item = JSObjectMake(ctx, nullptr, nullptr);
    js_set(ctx, item, "handle", js_number_value(ctx, double(layer.id)));
    // The name is checked after its character references are decoded. One that is not valid UTF-8
    // becomes empty, but the layer stays in the list with its handle.
    const std::string name = decode_char_refs(layer.name);
    js_set(ctx, item, "name", js_string(ctx, valid_utf8(name) ? name : std::string()));
    items.push_back(item);
  }
  return js_array(ctx, items);
}

// [width, height]: the size the caller gave (a raster document's pixels),
// else the root's "width" and "height" numbers, 0 where absent.
SCRIPT_MEMBER(m_document_size) {
  (void)count;
  (void)args;
  RunCtx& run = *current_run();
  // Both sizes must be above 0 to be used; with only one of them given, both numbers come from the
  // root.
  if (run.page_width > 0 && run.page_height > 0) return js_number_array(ctx, {run.page_width, run.page_height});
  const Node* root = run.scene.svg_root();
  const double w = root ? leading_number(root->attr("width")) : 0;
  const double h = root ? leading_number(root->attr("height")) : 0;
  return js_number_array(ctx, {std::isfinite(w) ? w : 0, std::isfinite(h) ? h : 0});
}

SCRIPT_MEMBER(m_document_name) {
  (void)count;
  (void)args;
  const std::string& name = current_run()->document_name;
  // A name that is not valid UTF-8 counts as no name.
  return js_string(ctx, name.empty() || !valid_utf8(name) ? std::string("Untitled") : name);
}

// The document's file; empty while it has none.
SCRIPT_MEMBER(m_document_path) {
  (void)count;
  (void)args;
  const std::string& path = current_run()->document_path;
  return js_string(ctx, valid_utf8(path) ? path : std::string());
}

SCRIPT_MEMBER(m_serialize) {
  (void)count;
  (void)args;
  // Writes the scene as it stands at this point of the run: changes already made are in it,
  // pending nodes are not. Output that is not valid UTF-8 gives an empty string.
  std::string xml = current_run()->scene.to_xml();
  return js_string(ctx, valid_utf8(xml) ? xml : std::string());
}

SCRIPT_MEMBER(m_matrix) {
  RunCtx& run = *current_run();
  ResolvedNode r = resolve_handle(run, handle_arg(ctx, count, args, 0));
  Mat3 m;
  // The transform down to the node, its ancestors' included. Only placed nodes have one; other
  // handles get the default matrix.
  if (r.node) m = world_transform(run.scene, r.node->id);
  return js_number_array(ctx, {m.a, m.b, m.c, m.d, m.e, m.f});
}

}  // namespace

// The one place that tells the kinds of handle apart: 0 is none, below the base a scene id, from
// the base up a pending entry. At most one of `node` and `pending` is set, and neither for an
// unknown handle. The pointers are good only until the tree or the pending list changes, so
// callers keep handles or ids across changes and resolve again.
ResolvedNode resolve_handle(RunCtx& ctx, std::uint64_t handle) {
  ResolvedNode out;
  if (handle == 0) return out;
  if (handle < kPendingHandleBase) {
    out.node = ctx.scene.find(handle);
    return out;
  }
  PendingNode* p = pending_at(ctx, handle);
  if (!p) return out;
  // Once placed, a node is reached through its scene id alone: base + 2 with `scene_id` 41 gives
  // scene node 41. If that node is gone the result is empty, with no return to the pending entry.
  if (p->scene_id != 0) {
    out.node = ctx.scene.find(p->scene_id);
    return out;
  }
  out.pending = p;
  out.handle = handle;
  return out;
}

// Returned by value, so a caller may change the tree while it walks the list. A placed parent
// gives scene ids, a pending one the handles of its pending children.
std::vector<std::uint64_t> element_children(RunCtx& ctx, std::uint64_t handle) {
  ResolvedNode r = resolve_handle(ctx, handle);
  std::vector<std::uint64_t> out;
  if (r.node) {
    for (const Node& child : r.node->children) {
      if (child.type == NodeType::element && child.id < kPendingHandleBase) out.push_back(child.id);
    }
  } else if (r.pending) {
    out = r.pending->children;
  }
  return out;
}

namespace {

std::atomic<std::size_t>& scene_objects() {
  static std::atomic<std::size_t> count{0};
  return count;
}

// Joins the text in document order, so "a", a tspan holding "b", then "c" give "abc". Nodes that
// are neither text nor elements add nothing.
void gather_text(const Node& node, std::string& out, int depth) {
  if (depth > kScriptTreeDepthLimit) return;
  for (const Node& child : node.children) {
    if (child.type == NodeType::text) {
      out += decode_char_refs(child.text);
    } else if (child.type == NodeType::element) {
      gather_text(child, out, depth + 1);
    }
  }
}

}  // namespace

std::string effText(RunCtx& ctx, std::uint64_t handle) {
  ResolvedNode r = resolve_handle(ctx, handle);
  // Pending text was stored unescaped, so it is returned without decoding, and the text of pending
  // children is not added.
  if (r.pending) return r.pending->text;
  if (!r.node) return {};
  std::string out;
  gather_text(*r.node, out, 0);
  return out;
}

std::string handle_tag(RunCtx& ctx, std::uint64_t handle) {
  ResolvedNode r = resolve_handle(ctx, handle);
  if (r.node) return std::string(local_name(r.node->tag));
  if (r.pending) return std::string(local_name(r.pending->tag));
  return {};
}

std::optional<std::string> handle_attr(RunCtx& ctx, std::uint64_t handle, std::string_view name) {
  ResolvedNode r = resolve_handle(ctx, handle);
  if (r.node) return r.node->attr_opt(name);
  if (r.pending) {
    const std::string_view local = local_name(name);
    // The first attribute with the same local name answers, the same rule by which `write_attr`
    // picks the one to change.
    for (const auto& [n, v] : r.pending->attributes) {
      if (local_name(n) == local) return v;
    }
  }
  return std::nullopt;
}

JSObjectRef make_scene_object(JSContextRef ctx) {
  // One class for every run: its functions are made in a run's global only
  // when a script first reaches them, not all of them up front.
  static const JSStaticFunction members[] = {
      {"getElementById", m_get_element_by_id, kJSPropertyAttributeNone},
      {"create", m_create, kJSPropertyAttributeNone},
      {"nextId", m_next_id, kJSPropertyAttributeNone},
      {"currentLayer", m_current_layer, kJSPropertyAttributeNone},
      {"setCurrentLayer", m_set_current_layer, kJSPropertyAttributeNone},
      {"selection", m_selection, kJSPropertyAttributeNone},
      {"setSelection", m_set_selection, kJSPropertyAttributeNone},
      {"gradientDef", m_gradient_def, kJSPropertyAttributeNone},
      {"getAttr", m_get_attr, kJSPropertyAttributeNone},
      {"setAttr", m_set_attr, kJSPropertyAttributeNone},
      {"removeAttr", m_remove_attr, kJSPropertyAttributeNone},
      {"append", m_append, kJSPropertyAttributeNone},
      {"insertBefore", m_insert_before, kJSPropertyAttributeNone},
      {"remove", m_remove, kJSPropertyAttributeNone},
      {"clone", m_clone, kJSPropertyAttributeNone},
      {"parent", m_parent, kJSPropertyAttributeNone},
      {"firstChild", m_first_child, kJSPropertyAttributeNone},
      {"nextSibling", m_next_sibling, kJSPropertyAttributeNone},
      {"prevSibling", m_prev_sibling, kJSPropertyAttributeNone},
      {"tag", m_tag, kJSPropertyAttributeNone},
      {"getText", m_get_text, kJSPropertyAttributeNone},
      {"setText", m_set_text, kJSPropertyAttributeNone},
      {"children", m_children, kJSPropertyAttributeNone},
      {"descendants", m_descendants, kJSPropertyAttributeNone},
      {"bbox", scene_bbox, kJSPropertyAttributeNone},
      {"worldBox", scene_world_box, kJSPropertyAttributeNone},
      {"serialize", m_serialize, kJSPropertyAttributeNone},
      {"layers", m_layers, kJSPropertyAttributeNone},
      {"documentSize", m_document_size, kJSPropertyAttributeNone},
      {"documentName", m_document_name, kJSPropertyAttributeNone},
      {"documentPath", m_document_path, kJSPropertyAttributeNone},
      {"matrix", m_matrix, kJSPropertyAttributeNone},
      {"fontAxes", scene_font_axes, kJSPropertyAttributeNone},
      {"fontList", scene_font_list, kJSPropertyAttributeNone},
      {"textRuns", scene_text_runs, kJSPropertyAttributeNone},
      {"setTextRuns", scene_set_text_runs, kJSPropertyAttributeNone},
      {"rasterSize", scene_raster_size, kJSPropertyAttributeNone},
      {"rasterPixel", scene_raster_pixel, kJSPropertyAttributeNone},
      {"rasterMatrix", scene_raster_matrix, kJSPropertyAttributeNone},
      {"rasterAverage", scene_raster_average, kJSPropertyAttributeNone},
      {nullptr, nullptr, 0},
  };
  // Made at the first call and kept for the life of the process; the initialisation of a local
  // static runs once even when several threads arrive together.
  static JSClassRef scene_class = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "Scene";
    definition.staticFunctions = members;
    // Runs when the engine collects the object, which may be on another thread than the run's,
    // hence the atomic counter. Relaxed order is enough, as no other data is published through it.
    definition.finalize = [](JSObjectRef) { scene_objects().fetch_sub(1, std::memory_order_relaxed); };
    return JSClassCreate(&definition);
  }();
  // Counted before the object exists, so its finalizer cannot subtract first and wrap the unsigned
  // count below 0.
  scene_objects().fetch_add(1, std::memory_order_relaxed);
  return JSObjectMake(ctx, scene_class, nullptr);
}

// Falls only when the engine collects an object, so it can stay above 0 for a while after the runs
// have ended.
std::size_t scene_objects_alive() { return scene_objects().load(std::memory_order_relaxed); }

}  // namespace svgscene
