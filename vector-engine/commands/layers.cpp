/*
 * Finds the layers among the root svg element's children and edits them through scene
 * transactions. list_layers takes a snapshot of LayerInfo records in child order; the commands
 * look a layer up there or by node id, refuse what does not fit, then open a transaction, edit and
 * commit. identify_layers is meant for a freshly loaded document: it first wraps or titles stray
 * content, then gives out ids, and commits both steps untracked. Duplicating takes two calls:
 * layer_clone_plan says how many ids are needed, and layer_clone spends them through reassign_ids
 * in the same count. Titles hold escaped text, so names pass through xml_escape on their way in.
 */
#include "vector-engine/commands/layers.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/numbers.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/inline_style.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/text/text_codecs.h"

namespace svgscene {

namespace {

// Tags that draw something; what a loaded document may hold outside layers
// only by mistake, and what receives an id at load.
constexpr std::array<std::string_view, 15> kDrawableNames = {
    "a", "circle", "ellipse", "foreignObject", "g", "image", "line", "path",
    "polygon", "polyline", "rect", "svg", "text", "tspan", "use"};

bool is_element(const Node& node) { return node.type == NodeType::element; }

// Compares the local name, so a prefixed tag such as "svg:rect" counts as well.
bool is_drawable(const Node& node) {
  return is_element(node) && std::find(kDrawableNames.begin(), kDrawableNames.end(), local_name(node.tag)) !=
                                  kDrawableNames.end();
}

// A style's display wins over the attribute, as in drawing; other editors
// hide a layer that way.
bool layer_visible(const Node& layer) {
  const std::string declared = style_declaration_value(layer, "display");
  if (!declared.empty()) return ascii_lower(declared) != "none";
  return layer.attr("display") != "none";
}

// The attribute alone says it from now on, so that a layer hidden by its
// style can be shown.
void write_display(Transaction& tx, std::uint64_t layer, bool visible) {
  remove_style_property(tx, layer, "display");
  tx.set_attr(layer, "display", visible ? "inline" : "none");
}

// A title element is enough, even an empty one. identify_layers is stricter: it treats a group
// whose title has no text as stray content and wraps it.
bool is_layer_node(const Node& node) {
  return is_element(node) && local_name(node.tag) == "g" && find_title(node) != nullptr;
}

// Stores the text as it is given, so markup characters must be escaped by the caller first.
Node text_node(std::string text) {
  Node node;
  node.type = NodeType::text;
  node.text = std::move(text);
  return node;
}

// Takes the plain name and escapes it here; passing an already escaped name would escape it twice,
// "&amp;" becoming "&amp;amp;".
Node title_element(std::string_view name) {
  Node title = make_container_element("se:title", {});
  title.children.push_back(text_node(xml_escape(name)));
  return title;
}

// The title goes in as the first child, so find_title meets it before any content that is appended
// later.
Node layer_element(std::string_view name, std::vector<std::pair<std::string, std::string>> attrs = {}) {
  Node layer = make_container_element("g", attrs);
  layer.children.push_back(title_element(name));
  return layer;
}

// "Layer N" for the smallest N from 1 that no name in the list has.
std::string unused_layer_name(const std::vector<std::string>& names) {
  // Ends because the list is finite: with "Layer 1" and "Layer 3" taken, n = 1 is found, n = 2 is
  // not, and "Layer 2" is returned.
  for (long long n = 1;; ++n) {
    std::string name = "Layer " + platform::format_fixed(static_cast<double>(n), 0);
    if (std::find(names.begin(), names.end(), name) == names.end()) return name;
  }
}

// The result points into the caller's vector and lasts no longer than it. Callers that pass a
// temporary list may only compare the result with null.
const LayerInfo* find_layer(const std::vector<LayerInfo>& layers, std::uint64_t id) {
  auto it = std::find_if(layers.begin(), layers.end(), [&](const LayerInfo& l) { return l.id == id; });
  return it == layers.end() ? nullptr : &*it;
}

// A LayerInfo does not say whether it is the guides layer, so the node is looked up again among
// the root's children. An id that is not found there is not artwork.
bool is_artwork_layer(const Scene& scene, const LayerInfo& layer) {
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return false;
  for (const Node& child : svg->children) {
    if (child.id == layer.id) return !is_guides_layer(child);
  }
  return false;
}

// The change list is read before the commit, as the answer is about this transaction. The commit
// happens even when nothing was recorded; the result then is false.
bool commit_changed(Scene& scene, Transaction& tx) {
  const bool changed = !tx.changes.changes.empty();
  scene.commit(tx);
  return changed;
}

// Replaces the title's children by the escaped name.
void write_title(Transaction& tx, const Node& title, std::string_view name) {
  // Goes from last to first, so that a removal does not shift the children still to be visited.
  for (auto it = title.children.rbegin(); it != title.children.rend(); ++it) tx.remove(it->id);
  tx.insert(title.id, 0, text_node(xml_escape(name)));
}

// list_layers takes either attribute as locked. Locking therefore needs to write just one, while
// unlocking has to clear both, or a layer locked through "data-locked" would stay locked.
void apply_lock(Transaction& tx, std::uint64_t id, bool locked) {
  if (locked) {
    tx.set_attr(id, "data-wexo-locked", "true");
  } else {
    tx.set_attr(id, "data-wexo-locked", std::nullopt);
    tx.set_attr(id, "data-locked", std::nullopt);
  }
}

// Lists descendants but not `node` itself, parents before their children. The descent goes through
// elements that are not drawable too, so a path inside "defs" is found.
void collect_unnamed_drawables(const Node& node, std::vector<std::uint64_t>& out) {
  for (const Node& child : node.children) {
    if (!is_element(child)) continue;
    if (is_drawable(child) && child.attr("id").empty()) out.push_back(child.id);
    collect_unnamed_drawables(child, out);
  }
}

// The content ids of a layer: every child but its title elements.
std::vector<std::uint64_t> content_ids(const Node& layer) {
  // Text and other non-element children are included, so a merge carries them along. layer_clone
  // differs here: it copies elements alone.
  std::vector<std::uint64_t> ids;
  for (const Node& child : layer.children) {
    if (is_element(child) && local_name(child.tag) == "title") continue;
    ids.push_back(child.id);
  }
  return ids;
}


}  // namespace

const Node* find_title(const Node& node) {
  for (const Node& child : node.children) {
    if (is_element(child) && local_name(child.tag) == "title") return &child;
  }
  return nullptr;
}

// Reads direct text children; text inside an element nested in the title is left out.
std::string title_text(const Node& title) {
  std::string out;
  for (const Node& child : title.children) {
    if (child.type == NodeType::text) out += child.text;
  }
  return out;
}

// layer_clone_plan relies on this giving the same number as reassign_ids counts, so the two must
// agree on what an element is.
std::size_t count_elements(const Node& node) {
  std::size_t count = is_element(node) ? 1 : 0;
  for (const Node& child : node.children) count += count_elements(child);
  return count;
}

// Positions in this list are layer positions, not child indexes: "defs" or an untitled group
// between two layers takes no place here. layer_move translates between the two.
std::vector<LayerInfo> list_layers(const Scene& scene) {
  std::vector<LayerInfo> out;
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return out;
  for (const Node& child : svg->children) {
    if (!is_layer_node(child)) continue;
    const std::string locked = child.attr("data-wexo-locked");
    out.push_back({child.id, title_text(*find_title(child)), layer_visible(child),
                   locked == "true" || child.attr("data-locked") == "true"});
  }
  return out;
}

// Works in two passes, and their order matters: the first moves stray content into a layer, so the
// second, which looks below the root's children, reaches that content and can give it ids.
bool identify_layers(Scene& scene, const IdSource& make_id) {
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return false;
  // The root is kept by node id and looked up again later, so that no pointer into the tree is
  // used across the edits.
  const std::uint64_t svg_id = svg->id;
  bool seen_group = false;
  std::vector<std::string> names;
  std::vector<std::uint64_t> orphans;
  // Inkscape's layers carry their name in "inkscape:label" instead of a title.
  std::vector<std::pair<std::uint64_t, std::string>> labelled;
  // Sorts the root's children into named layers, labelled groups and orphans. Elements that are
  // neither groups nor drawable, such as "defs", stay where they are.
  for (const Node& child : svg->children) {
    if (!is_element(child)) continue;
    if (local_name(child.tag) == "g") {
      seen_group = true;
      const Node* title = find_title(child);
      if (title != nullptr && !title_text(*title).empty()) {
        // A group counts as named when its title has text. The label is a fallback for a group
        // with no title at all; an empty title makes the group an orphan whatever its label says.
        names.push_back(title_text(*title));
      } else if (title == nullptr && child.attr("groupmode") == "layer" && !child.attr("label").empty()) {
        labelled.emplace_back(child.id, child.attr("label"));
        // Titles are stored escaped, so the label is escaped here to be comparable in
        // unused_layer_name.
        names.push_back(xml_escape(child.attr("label")));
      } else {
        orphans.push_back(child.id);
      }
    } else if (is_drawable(child)) {
      orphans.push_back(child.id);
    }
  }

  bool changed = false;
  // A document without a group gets a layer even when there is nothing to move, so an empty
  // drawing starts with "Layer 1". With a layer "Layer 1" and a stray rect beside it, the rect
  // ends up in a new "Layer 2".
  const bool new_layer = !seen_group || !orphans.empty();
  if (new_layer || !labelled.empty()) {
    Transaction tx = scene.begin("Identify Layers");
    // Comes before the titles, as they are written with the "se" prefix, which has to be declared
    // in the document.
    tx.bind_editor_prefix();
    for (const auto& [id, label] : labelled) tx.insert(id, 0, title_element(label));
    if (new_layer) {
      // The index equals the root's child count, which puts the layer on top. The titles inserted
      // just before went into the labelled groups and did not change that count.
      const std::uint64_t layer = tx.insert(svg_id, scene.find(svg_id)->children.size(), layer_element(unused_layer_name(names)));
      // After its title, in their order, as one batch.
      tx.move_each(orphans, layer);
    }
    changed = !tx.changes.changes.empty();
    scene.commit_untracked(tx);
  }

  // The root's direct children, layers included, get no id here; what lies below them does.
  // Without an id source the pass is skipped.
  if (make_id) {
    std::vector<std::uint64_t> unnamed;
    for (const Node& child : scene.find(svg_id)->children) {
      if (is_element(child)) collect_unnamed_drawables(child, unnamed);
    }
    if (!unnamed.empty()) {
      Transaction tx = scene.begin("Seed Element Ids");
      // make_id is called once per element, in document order.
      for (std::uint64_t id : unnamed) tx.set_attr(id, "id", make_id());
      changed = changed || !tx.changes.changes.empty();
      scene.commit_untracked(tx);
    }
  }
  return changed;
}

// The name is taken as it is, without a check against other layers. The result is the node id, not
// the "id" attribute that make_id supplies.
std::uint64_t layer_create(Scene& scene, std::string_view name, const IdSource& make_id) {
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return 0;
  const std::uint64_t svg_id = svg->id;
  const std::size_t top = svg->children.size();
  // Drawn before the transaction opens; the fallback allocator is built over the scene as it
  // stands at this moment.
  std::string id = make_id ? make_id() : IdAllocator(scene).next();
  Transaction tx = scene.begin("Create Layer");
  // The layer's name is an "se:title": a document that never declared the
  // prefix would no longer parse.
  tx.bind_editor_prefix();
  const std::uint64_t layer = tx.insert(svg_id, top, layer_element(name, {{"id", std::move(id)}}));
  scene.commit(tx);
  return layer;
}

bool layer_delete(Scene& scene, std::uint64_t layer) {
  const std::vector<LayerInfo> layers = list_layers(scene);
  const LayerInfo* target = find_layer(layers, layer);
  if (target == nullptr) return false;
  // The guides layer skips this check, so it can be deleted even when one artwork layer is left.
  if (is_artwork_layer(scene, *target)) {
    const auto artwork = std::count_if(layers.begin(), layers.end(),
                                       [&](const LayerInfo& l) { return is_artwork_layer(scene, l); });
    // The count includes the target itself, so 1 means that it is the last one.
    if (artwork < 2) return false;
  }
  Transaction tx = scene.begin("Delete Layer");
  tx.remove(layer);
  // The selection may hold the layer or nodes inside it, which are gone after the removal.
  tx.set_selection({});
  return commit_changed(scene, tx);
}

bool layer_rename(Scene& scene, std::uint64_t layer, std::string_view name) {
  const std::vector<LayerInfo> layers = list_layers(scene);
  if (layers.empty()) return false;
  const LayerInfo* target = nullptr;
  // One pass looks for both the target and a clash. It has to run over the whole list, since a
  // layer with the same name may come after the target.
  for (const LayerInfo& l : layers) {
    if (l.id == layer) {
      target = &l;
    } else if (l.name == name) {
      return false;
    }
  }
  // Renaming to the present name is refused before a transaction is opened, so it leaves no undo
  // step.
  if (target == nullptr || target->name == name) return false;
  const Node* node = scene.find(layer);
  const Node* title = node != nullptr ? find_title(*node) : nullptr;
  if (title == nullptr) return false;
  Transaction tx = scene.begin("Rename Layer");
  write_title(tx, *title, name);
  scene.commit(tx);
  return true;
}

bool layer_set_visible(Scene& scene, std::uint64_t layer, bool visible) {
  // The true below means that the layer exists, not that its display changed: showing a visible
  // layer also returns true.
  if (find_layer(list_layers(scene), layer) == nullptr) return false;
  Transaction tx = scene.begin("Layer Visibility");
  write_display(tx, layer, visible);
  scene.commit(tx);
  return true;
}

bool layer_set_locked(Scene& scene, std::uint64_t layer, bool locked) {
  if (find_layer(list_layers(scene), layer) == nullptr) return false;
  Transaction tx = scene.begin("Layer Lock");
  apply_lock(tx, layer, locked);
  scene.commit(tx);
  return true;
}

// Turns a layer position into a child index for the move. With children defs, A, B, C, moving A to
// position 1 aims at C's index 3; A leaves index 1, so 3 becomes 2 and the order is defs, B, A, C.
// Moving C to position 0 aims at A's index 1, needs no correction and gives defs, C, A, B.
bool layer_move(Scene& scene, std::uint64_t layer, std::size_t position) {
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return false;
  const std::uint64_t svg_id = svg->id;
  const std::vector<LayerInfo> layers = list_layers(scene);
  const std::size_t n = layers.size();
  if (position >= n) return false;
  auto child_index = [&](std::size_t k) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    scene.find_parent_index(layers[k].id, &parent, &index);
    return index;
  };
  std::size_t i = 0;
  while (i < n && layers[i].id != layer) ++i;
  // An unknown layer and one already in place are both refused.
  if (i == n || i == position) return false;
  std::size_t destination = 0;
  if (i > position) {
    destination = child_index(position);
  } else if (position < n - 1) {
    // On the way up the layer has to pass the one now at `position`, hence the index of the layer
    // after it.
    destination = child_index(position + 1);
  } else {
    // The top position lies after all of the root's children, including those that are not layers.
    destination = svg->children.size();
  }
  const std::size_t from = child_index(i);
  Transaction tx = scene.begin("Move Layer");
  // The index counts with the layer already taken out, so a destination behind its old place is
  // one less.
  tx.move(layer, svg_id, from < destination ? destination - 1 : destination);
  return commit_changed(scene, tx);
}

bool layer_move_elements(Scene& scene, const std::vector<std::uint64_t>& ids, std::uint64_t layer) {
  const std::vector<LayerInfo> layers = list_layers(scene);
  const LayerInfo* target = find_layer(layers, layer);
  if (target == nullptr || !is_artwork_layer(scene, *target)) return false;
  Transaction tx = scene.begin("Move Elements to Layer");
  std::vector<std::uint64_t> moved;
  // Unknown ids and the guides layer are dropped without refusing the rest; when nothing remains
  // the result is false.
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node != nullptr && !is_guides_layer(*node)) moved.push_back(id);
  }
  tx.move_each(moved, layer);
  return commit_changed(scene, tx);
}

bool layer_set_color(Scene& scene, std::uint64_t layer, std::string_view colour) {
  const Node* node = scene.find(layer);
  if (node == nullptr || find_title(*node) == nullptr) return false;
  Transaction tx = scene.begin("Layer Color");
  tx.set_attr(layer, "data-wexo-color", colour);
  return commit_changed(scene, tx);
}

bool layer_set_options(Scene& scene, std::uint64_t layer, std::string_view name, std::string_view colour, bool visible,
                       std::optional<bool> locked) {
  const std::vector<LayerInfo> layers = list_layers(scene);
  if (layers.empty()) return false;
  const LayerInfo* target = find_layer(layers, layer);
  // A clash does not refuse the command: the name is left as it was while colour, visibility and
  // lock are still applied.
  const bool clash = !name.empty() && std::any_of(layers.begin(), layers.end(), [&](const LayerInfo& l) {
    return l.id != layer && l.name == name;
  });
  const Node* node = scene.find(layer);
  const Node* title = node != nullptr ? find_title(*node) : nullptr;
  if (target == nullptr || title == nullptr) return false;
  const std::uint64_t title_id = title->id;
  Transaction tx = scene.begin("Layer Options");
  if (!colour.empty()) tx.set_attr(layer, "data-wexo-color", colour);
  write_display(tx, layer, visible);
  if (locked) apply_lock(tx, layer, *locked);
  // The title is found again by id, because the edits above have run since the pointer was taken.
  if (!name.empty() && name != target->name && !clash) write_title(tx, *scene.find(title_id), name);
  return commit_changed(scene, tx);
}

// Must count what layer_clone hands to reassign_ids: the layer itself and its direct title are
// left out, nested elements are in. A layer with a title, a rect and a group of two paths needs 1
// + 3 = 4 ids.
std::size_t layer_clone_plan(Scene& scene, std::uint64_t layer) {
  const Node* node = scene.find(layer);
  if (node == nullptr || find_title(*node) == nullptr) return 0;
  std::size_t count = 0;
  for (const Node& child : node->children) {
    if (is_element(child) && local_name(child.tag) != "title") count += count_elements(child);
  }
  return count;
}

std::uint64_t layer_clone(Scene& scene, std::uint64_t layer, std::string_view name, const std::vector<std::string>& ids) {
  const Node* svg = scene.svg_root();
  const Node* source = scene.find(layer);
  if (svg == nullptr || source == nullptr || find_title(*source) == nullptr) return 0;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  // Only a direct child of the root can be duplicated, since the copy is inserted beside it as a
  // layer.
  if (!scene.find_parent_index(layer, &parent, &index) || parent != svg->id) return 0;
  // Built from the name alone, so lock, colour, display and "id" of the source do not pass to the
  // copy.
  Node copy = layer_element(name);
  // Shared by all the parts, so that each continues in `ids` where the one before it stopped.
  std::size_t next = 0;
  for (const Node& child : source->children) {
    if (!is_element(child) || local_name(child.tag) == "title") continue;
    Node part = child;
    reassign_ids(part, ids, next);
    copy.children.push_back(std::move(part));
  }
  Transaction tx = scene.begin("Duplicate Layer");
  tx.bind_editor_prefix();
  const std::uint64_t id = tx.insert(parent, index + 1, std::move(copy));
  scene.commit(tx);
  return id;
}

// Children come before their parent: a group of two paths with ids a, b, c gives a and b to the
// paths and c to the group. Callers must order their ids to match.
void reassign_ids(Node& node, const std::vector<std::string>& ids, std::size_t& next) {
  for (Node& child : node.children) reassign_ids(child, ids, next);
  node.id = 0;
  if (!is_element(node)) return;
  std::erase_if(node.attrs, [](const Attr& a) { return local_name(a.qname) == "data-wexo-pivot"; });
  // Past the end of the list an element keeps the "id" it was copied with, which is why the list
  // should be as long as layer_clone_plan says.
  if (next < ids.size()) {
    if (Attr* id = node.find_attr("id")) {
      // The copy is not in the scene yet, so the attribute is edited directly and its flags are
      // set by hand.
      id->value = ids[next];
      id->has_value = true;
      id->dirty = true;
    } else {
      node.attrs.push_back(make_attr("id", ids[next]));
    }
  }
  ++next;
}

bool layer_merge_down(Scene& scene, std::uint64_t layer) {
  const Node* svg = scene.svg_root();
  const Node* node = scene.find(layer);
  if (svg == nullptr || node == nullptr || find_title(*node) == nullptr || is_guides_layer(*node)) return false;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!scene.find_parent_index(layer, &parent, &index) || parent != svg->id) return false;
  std::uint64_t target = 0;
  // Looks downwards from the child just below the layer, index - 1 to 0, passing over the guides
  // layer and whatever is not a layer. For index 0 the loop does not run and the merge is refused.
  for (std::size_t k = index; k-- > 0;) {
    const Node& sibling = svg->children[k];
    if (is_layer_node(sibling) && !is_guides_layer(sibling)) {
      target = sibling.id;
      break;
    }
  }
  if (target == 0) return false;
  const std::vector<std::uint64_t> moved = content_ids(*node);
  Transaction tx = scene.begin("Merge Layer");
  // The content has to leave before the layer is removed, or it would go with it. The layer's
  // title stays behind and is removed.
  tx.move_each(moved, target);
  tx.remove(layer);
  return commit_changed(scene, tx);
}

bool layer_merge_all(Scene& scene) {
  std::vector<LayerInfo> layers = list_layers(scene);
  // After this the first entry is the bottom artwork layer, which receives the content.
  std::erase_if(layers, [&](const LayerInfo& l) { return !is_artwork_layer(scene, l); });
  if (layers.size() < 2) return false;
  Transaction tx = scene.begin("Merge all Layers");
  const std::uint64_t target = layers.front().id;
  // The content of every other layer moves to the end of the first, layer
  // by layer, and the emptied layers go, each as one batch.
  std::vector<std::uint64_t> moved;
  std::vector<std::uint64_t> emptied;
  // Goes upwards from the second layer, so content of a higher layer still ends up above that of a
  // lower one.
  for (std::size_t k = 1; k < layers.size(); ++k) {
    const Node* node = scene.find(layers[k].id);
    if (node == nullptr) continue;
    const std::vector<std::uint64_t> content = content_ids(*node);
    moved.insert(moved.end(), content.begin(), content.end());
    emptied.push_back(layers[k].id);
  }
  tx.move_each(moved, target);
  tx.remove_each(emptied);
  return commit_changed(scene, tx);
}

bool layers_reverse(Scene& scene) {
  const Node* svg = scene.svg_root();
  if (svg == nullptr) return false;
  const std::uint64_t svg_id = svg->id;
  std::vector<std::uint64_t> groups;
  for (const Node& child : svg->children) {
    if (is_element(child) && local_name(child.tag) == "g") groups.push_back(child.id);
  }
  if (groups.size() < 2) return false;
  Transaction tx = scene.begin("Reverse Layer Order");
  // Moving the groups to the end one after another, last group first, reverses them: defs, A, B,
  // rect becomes defs, rect, B, A.
  tx.move_each(std::vector<std::uint64_t>(groups.rbegin(), groups.rend()), svg_id);
  return commit_changed(scene, tx);
}

}  // namespace svgscene
