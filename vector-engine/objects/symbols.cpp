/*
 * Creates, deletes, duplicates and renames symbols, and turns their instances into groups. Each
 * command first reads and checks the scene, building the nodes it needs as detached copies, and
 * opens a transaction only when its preconditions hold. The copies carry node id 0 and no element
 * id, so they can be inserted beside or in place of their source. Creating a symbol writes the
 * same rounded numbers as viewBox and as instance placement, which keeps the artwork where it was;
 * breaking a link turns such a placement into a transform string.
 */
#include "vector-engine/objects/symbols.h"

#include <cmath>
#include <unordered_set>

#include "platform/numbers.h"
#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/objects/element_frames.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/text/text_codecs.h"

namespace svgscene {

namespace {

bool is_element(const Node* node) { return node != nullptr && node->type == NodeType::element; }

bool has_local_tag(const Node& node, std::string_view tag) {
  return node.type == NodeType::element && local_name(node.tag) == tag;
}

bool is_symbol(const Node* node) { return is_element(node) && local_name(node->tag) == "symbol"; }

// The text of the symbol's first title as written (entities not decoded).
std::string title_text_of(const Node& symbol) {
  for (const Node& child : symbol.children) {
    if (!has_local_tag(child, "title")) continue;
    std::string out;
    for (const Node& part : child.children) {
      if (part.type == NodeType::text) out += part.text;
    }
    return out;
  }
  return {};
}

// Falls back to the first top-level element when the scene reports no svg root; null means the
// document has no element at all.
const Node* document_svg(const Scene& scene) {
  if (const Node* svg = scene.svg_root()) return svg;
  for (const Node& top : scene.root.children) {
    if (top.type == NodeType::element) return &top;
  }
  return nullptr;
}

// Whether an ancestor of the node is one of `others`.
bool is_inside(Scene& scene, std::uint64_t id, const std::unordered_set<std::uint64_t>& others) {
  // The climb starts at the node's parent, so a node that is itself in `others` doesn't count as
  // inside. It ends when find_parent_index finds no further parent.
  std::uint64_t at = id;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  while (scene.find_parent_index(at, &parent, &index)) {
    if (others.contains(parent)) return true;
    at = parent;
  }
  return false;
}

// Leading numbers separated by commas and white space, up to the first text
// that is not one.
std::vector<double> number_list(std::string_view text) {
  std::vector<double> out;
  std::size_t position = 0;
  double value = 0;
  while (read_number(text, position, &value)) out.push_back(value);
  return out;
}

}  // namespace

std::string format_number_trim3(double value) {
  // Infinity and NaN become "0", since neither can be written as an attribute number. Otherwise 3
  // gives "3", 2.5 goes through "2.500" to "2.5", and 2.0004 goes through "2.000" and "2." to "2".
  if (!std::isfinite(value)) return "0";
  if (std::fabs(value) < 1e15 && value == std::floor(value)) return platform::format_fixed(value, 0);
  std::string text = platform::format_fixed(value, 3);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

Node copy_without_ids(const Node& node) {
  Node copy = node;
  // The lambda takes itself as a parameter so that it can recurse through the whole subtree.
  auto strip = [](auto& self, Node& n) -> void {
    n.id = 0;
    if (n.type == NodeType::element) {
      for (auto it = n.attrs.begin(); it != n.attrs.end(); ++it) {
        if (local_name(it->qname) == "id") {
          n.attrs.erase(it);
          // The erase invalidates the iterator, so the loop has to end here.
          break;
        }
      }
      std::erase_if(n.attrs, [](const Attr& a) { return a.qname == "data-wexo-nid"; });
      // Every remaining attribute is marked dirty and given a quote character if it had none, so
      // the copy does not rely on how the source was written.
      for (Attr& attr : n.attrs) {
        attr.dirty = true;
        if (attr.quote == 0) attr.quote = '"';
      }
      n.tail = n.self_closing ? "/>" : ">";
    }
    for (Node& child : n.children) self(self, child);
  };
  strip(strip, copy);
  return copy;
}

Node make_title(std::string_view text) {
  Node title = make_container_element("title", {});
  title.children.push_back(make_text_node(xml_escape(text)));
  return title;
}

SymbolCreateResult symbol_create(Scene& scene, const std::vector<std::uint64_t>& selection,
                                 std::string_view symbol_id, std::string_view instance_id, std::string_view name) {
  SymbolCreateResult result;
  std::vector<std::uint64_t> kept;
  for (std::uint64_t id : selection) {
    if (is_element(scene.find(id))) kept.push_back(id);
  }
  // A member selected with its group is copied once, inside its group.
  const std::unordered_set<std::uint64_t> chosen(kept.begin(), kept.end());
  // The test runs against the full set of chosen ids, not the shrinking list, so a grandchild goes
  // even when the member between them is dropped as well.
  std::erase_if(kept, [&](std::uint64_t id) { return is_inside(scene, id, chosen); });
  if (kept.empty()) {
    result.error = "empty selection";
    return result;
  }
  kept = sort_by_child_order(scene, kept);
  {
    // insert reports false for an id already seen, so the first occurrence stays and the sorted
    // order is kept. A repeated id would otherwise be copied into the symbol twice.
    std::unordered_set<std::uint64_t> seen;
    std::erase_if(kept, [&seen](std::uint64_t id) { return !seen.insert(id).second; });
  }

  const Node* svg = document_svg(scene);
  if (svg == nullptr) {
    result.error = "the document has no svg element";
    return result;
  }
  // Kept as an id because nodes live by value in their parent's child vector: the inserts below
  // can move them and leave a pointer dangling.
  const std::uint64_t svg_id = svg->id;
  // The document element, or a group holding the definitions, cannot move
  // into a symbol that the definitions hold.
  std::uint64_t existing_defs = 0;
  for (const Node& child : svg->children) {
    if (has_local_tag(child, "defs")) {
      existing_defs = child.id;
      break;
    }
  }
  std::erase_if(kept, [&](std::uint64_t id) {
    return id == svg_id || id == existing_defs || (existing_defs != 0 && is_inside(scene, existing_defs, {id}));
  });
  // Checked a second time, because the exclusions above may have emptied the list.
  if (kept.empty()) {
    result.error = "empty selection";
    return result;
  }

  Rect bounds;
  for (std::uint64_t id : kept) {
    const Node& node = *scene.find(id);
    PathData path = framed_shape_path(scene, node);
    // Falls back to the raw "d" when the framed outline of a path element comes back without
    // segments.
    if (path.segments.empty() && local_name(node.tag) == "path") path = parse_path_data(node.attr("d"));
    // Only the element's own transform is applied, not those of its ancestors, so the union is in
    // the coordinates of each element's parent.
    const Mat3 own = node.transform();
    if (!own.is_identity()) path.transform(own);
    const Rect box = path_bounds(path);
    if (!box.empty()) bounds.unite(box);
  }
  double x = 0, y = 0, w = 1, h = 1;
  if (!bounds.empty()) {
    x = bounds.x0;
    y = bounds.y0;
    // Each side is at least 1, as a viewBox without width or height gives no usable scale. A
    // horizontal line from 10,20 to 110,20.5 gives x 10, y 20, width 100 and height 1.
    w = std::max(bounds.x1 - bounds.x0, 1.0);
    h = std::max(bounds.y1 - bounds.y0, 1.0);
  }
  // The symbol and its instance share these strings, so rounding cannot make them differ. With "10
  // 20 100 50" in both, the scale is 1 and the viewBox offset of -10,-20 cancels the instance's x
  // and y.
  const std::string sx = format_number_trim3(x), sy = format_number_trim3(y), sw = format_number_trim3(w),
                    sh = format_number_trim3(h);
  Node definition = make_container_element(
      "symbol", {{"id", std::string(symbol_id)}, {"viewBox", sx + " " + sy + " " + sw + " " + sh}, {"overflow", "visible"}});
  definition.children.push_back(make_title(name.empty() ? symbol_id : name));
  // The copies are taken before the transaction opens, while the originals are still in the scene.
  for (std::uint64_t id : kept) definition.children.push_back(copy_without_ids(*scene.find(id)));

  std::uint64_t parent = 0;
  std::size_t index = 0;
  // Looked up before the transaction begins, so that a failure returns with nothing to undo.
  if (!scene.find_parent_index(kept.front(), &parent, &index)) {
    result.error = "empty selection";
    return result;
  }
  Transaction tx = scene.begin("Create Symbol");
  std::uint64_t defs = existing_defs;
  // The definitions go in as the first child of the document element, which moves its other
  // children back by one.
  if (defs == 0) defs = tx.insert(svg_id, 0, make_container_element("defs", {}));
  result.symbol = tx.insert(defs, scene.find(defs)->children.size(), std::move(definition));
  // New definitions may stand in front of the first element now.
  scene.find_parent_index(kept.front(), &parent, &index);
  tx.remove_each(kept);
  // The reference is written under both names, for readers that know only xlink:href as well as
  // those that use plain href.
  Node instance = make_element("use", {{"id", std::string(instance_id)},
                                       {"xlink:href", "#" + std::string(symbol_id)},
                                       {"href", "#" + std::string(symbol_id)},
                                       {"x", sx},
                                       {"y", sy},
                                       {"width", sw},
                                       {"height", sh}});
  const Node* p = scene.find(parent);
  // An index past the end is clamped to append, as the parent may have lost children to the
  // removal.
  const std::size_t at = p != nullptr && index <= p->children.size() ? index : (p ? p->children.size() : 0);
  result.instance = tx.insert(parent, at, std::move(instance));
  tx.set_selection({result.instance});
  scene.commit(tx);
  result.ok = true;
  return result;
}

bool symbol_delete(Scene& scene, std::uint64_t symbol) {
  const Node* definition = scene.find(symbol);
  if (!is_symbol(definition)) return false;
  const std::string reference = "#" + definition->attr("id");
  std::vector<std::uint64_t> instances;
  // The walk covers the whole tree, including the definitions, so instances used inside other
  // symbols are collected too. Only ids are stored, which stay usable once editing starts.
  auto collect = [&](auto& self, const Node& node) -> void {
    if (has_local_tag(node, "use") && node.href() == reference) instances.push_back(node.id);
    for (const Node& child : node.children) self(self, child);
  };
  collect(collect, scene.root);
  Transaction tx = scene.begin("Delete Symbol");
  // As one batch: the instances may be most of a long layer.
  tx.remove_each(instances);
  tx.remove(symbol);
  tx.set_selection({});
  scene.commit(tx);
  return true;
}

std::uint64_t symbol_duplicate(Scene& scene, std::uint64_t symbol, std::string_view new_id, std::string_view name) {
  const Node* definition = scene.find(symbol);
  // An id already in use is refused because references by "#" and id would become ambiguous.
  if (!is_symbol(definition) || new_id.empty() || find_element_by_id(scene.root, new_id) != nullptr) return 0;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!scene.find_parent_index(symbol, &parent, &index)) return 0;
  Node copy = copy_without_ids(*definition);
  // The copy lost its id in copy_without_ids, so the new one can be put in front without a
  // duplicate.
  copy.attrs.insert(copy.attrs.begin(), make_attr("id", new_id));
  // All direct title children go before the new one is added, so the duplicate has exactly one
  // title.
  std::erase_if(copy.children, [](const Node& child) { return has_local_tag(child, "title"); });
  copy.children.insert(copy.children.begin(), make_title(name.empty() ? new_id : name));
  Transaction tx = scene.begin("Duplicate Symbol");
  const std::uint64_t inserted = tx.insert(parent, index + 1, std::move(copy));
  // Passes the current selection on unchanged, since duplicating a definition selects nothing new.
  tx.set_selection(scene.selection);
  scene.commit(tx);
  return inserted;
}

bool symbol_rename(Scene& scene, std::uint64_t symbol, std::string_view name) {
  const Node* definition = scene.find(symbol);
  if (!is_symbol(definition) || name.empty()) return false;
  // The stored title is still escaped, so the name is escaped for the comparison: "A&B" is
  // compared as "A&amp;B".
  if (title_text_of(*definition) == xml_escape(name)) return false;
  std::uint64_t title = 0;
  std::size_t index = 0;
  for (std::size_t i = 0; i < definition->children.size(); ++i) {
    if (has_local_tag(definition->children[i], "title")) {
      title = definition->children[i].id;
      index = i;
      break;
    }
  }
  Transaction tx = scene.begin("Symbol Options");
  // The new title takes the place of the old one. Without an old title the index is still 0, and
  // the new one becomes the first child.
  if (title != 0) tx.remove(title);
  tx.insert(symbol, index, make_title(name));
  tx.set_selection(scene.selection);
  scene.commit(tx);
  return true;
}

BreakLinkResult break_link_to_symbol(Scene& scene, const std::vector<std::uint64_t>& selection) {
  BreakLinkResult result;
  std::vector<std::uint64_t> instances;
  for (std::uint64_t id : selection) {
    const Node* node = scene.find(id);
    if (is_element(node) && local_name(node->tag) == "use") instances.push_back(id);
  }
  if (instances.empty()) {
    result.error = "no symbol instance in the selection";
    return result;
  }
  instances = sort_by_child_order(scene, instances);

  struct Replacement {
    std::uint64_t instance;
    Node group;
  };
  std::vector<Replacement> replacements;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : instances) {
    const Node* use = scene.find(id);
    // A repeated id is handled once; a second replacement would look for an instance that is
    // already gone.
    if (use == nullptr || !seen.insert(id).second) continue;
    const std::string href = trim(use->href());
    // Only references within the document can be resolved, and a lone "#" names nothing. Such
    // instances are passed over while the others are still processed.
    if (href.size() < 2 || href[0] != '#') continue;
    const Node* target = find_element_by_id(scene.root, std::string_view(href).substr(1));
    if (!is_element(target) || target == use) continue;

    Node outer = make_container_element("g", {});
    for (const Attr& attr : use->attrs) {
      // Comparing local names catches xlink:href together with href. The dropped attributes are
      // the reference and the placement, which is rebuilt below; the others, the instance's id
      // among them, move to the group.
      const std::string_view local = local_name(attr.qname);
      if (local == "x" || local == "y" || local == "href" || local == "width" || local == "height" ||
          local == "transform") {
        continue;
      }
      outer.attrs.push_back(make_attr(attr.qname, attr.value));
    }
    // Items are appended from outermost to innermost: the instance's transform, its x and y, then
    // the viewBox offset and scale. In a transform list the last item acts on the artwork first,
    // so this order must stay.
    std::string placement = use->attr("transform");
    auto append = [&placement](const std::string& item) {
      if (!placement.empty()) placement += ' ';
      placement += item;
    };
    const double x = use->num_attr("x", 0);
    const double y = use->num_attr("y", 0);
    if (x != 0 || y != 0) append("translate(" + format_number_trim3(x) + "," + format_number_trim3(y) + ")");

    const std::string_view target_tag = local_name(target->tag);
    if (target_tag == "svg" || target_tag == "symbol") {
      const double uw = use->num_attr("width", 0);
      const double uh = use->num_attr("height", 0);
      // A positive size on the instance wins over the size of the definition. If neither gives
      // both sides, no viewBox fit is added.
      const double w = uw > 0 ? uw : target->num_attr("width", 0);
      const double h = uh > 0 ? uh : target->num_attr("height", 0);
      const std::vector<double> box = number_list(target->attr("viewBox"));
      if (w > 0 && h > 0 && box.size() == 4 && box[2] > 0 && box[3] > 0) {
        const AspectRatio aspect = renderer::parseAspectRatio(target->attr("preserveAspectRatio"));
        double sx = w / box[2];
        double sy = h / box[3];
        // Unless the ratio is none, both axes share one scale: the larger for slice, the smaller
        // for meet.
        if (!aspect.none) sx = sy = aspect.slice ? std::max(sx, sy) : std::min(sx, sy);
        // The free space is shared out by the alignment, then the scaled box origin is taken off.
        // A viewBox of "0 0 100 50" in 200 by 200 has scales 2 and 4; meet takes 2, ty is (200 -
        // 100) * 0.5 = 50, and the result is "translate(0,50) scale(2)".
        const double tx = (w - box[2] * sx) * aspect.alignX - sx * box[0];
        const double ty = (h - box[3] * sy) * aspect.alignY - sy * box[1];
        if (tx != 0 || ty != 0) append("translate(" + format_number_trim3(tx) + "," + format_number_trim3(ty) + ")");
        if (sx != 1 || sy != 1) {
          append(sx == sy ? "scale(" + format_number_trim3(sx) + ")"
                          : "scale(" + format_number_trim3(sx) + "," + format_number_trim3(sy) + ")");
        }
      }
      Node inner = make_container_element("g", {});
      for (const Attr& attr : target->attrs) {
        const std::string_view local = local_name(attr.qname);
        // The definition keeps its own element id; the copy must not repeat it.
        if (local == "id" || local == "width" || local == "height" || local == "viewBox" ||
            local == "preserveAspectRatio" || local == "overflow" || attr.qname == "data-wexo-nid") {
          continue;
        }
        inner.attrs.push_back(make_attr(attr.qname, attr.value));
      }
      std::vector<Node> content;
      for (const Node& child : target->children) {
        // Text directly inside the definition is left out along with titles and descriptions; only
        // element children are copied.
        if (child.type != NodeType::element) continue;
        const std::string_view tag = local_name(child.tag);
        if (tag == "desc" || tag == "title") continue;
        content.push_back(copy_without_ids(child));
      }
      // A definition without artwork leaves its instance as it is, rather than replacing it with
      // an empty group.
      if (content.empty()) continue;
      // The inner group exists only to carry the definition's own attributes; with none left, the
      // content goes straight into the outer group.
      if (inner.attrs.empty()) {
        outer.children = std::move(content);
      } else {
        inner.children = std::move(content);
        outer.children.push_back(std::move(inner));
      }
    } else {
      // Any other target is copied whole, including its own transform, which then acts inside the
      // group's placement.
      outer.children.push_back(copy_without_ids(*target));
    }
    if (!placement.empty()) outer.attrs.push_back(make_attr("transform", placement));
    replacements.push_back({id, std::move(outer)});
  }
  if (replacements.empty()) {
    result.error = "no resolvable symbol instance";
    return result;
  }

  // All replacements were built from the unedited scene, so an instance that refers to artwork
  // holding another selected instance copies it as it stood.
  Transaction tx = scene.begin("Break Link to Symbol");
  for (Replacement& r : replacements) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene.find_parent_index(r.instance, &parent, &index)) continue;
    result.ids.push_back(tx.replace(r.instance, std::move(r.group)));
    ++result.count;
  }
  if (result.ids.empty()) {
    // The transaction is already open at this point, so it is rolled back to leave no undo step.
    tx.rollback();
    result.error = "nothing replaced";
    return result;
  }
  tx.set_selection(result.ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
