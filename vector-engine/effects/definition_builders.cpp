/*
 * Small building blocks for commands that create, find and remove definitions. insert_def relies
 * on ensure_defs, which uses root_svg_element and first_child_by_tag to find the defs or insert
 * them; the lookups report node ids, with 0 for nothing found. Changes go through the caller's
 * transaction, while the searches just read the tree.
 */
#include "vector-engine/effects/definition_builders.h"

#include <algorithm>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/style_declarations.h"

namespace svgscene {

namespace {

bool is_element(const Node& node) { return node.type == NodeType::element; }

// "#id" ends at the value's end, a ')' or a quote, so "#a1" is no use of "a".
bool names_id(std::string_view value, std::string_view id) {
  for (std::size_t at = value.find('#'); at != std::string_view::npos; at = value.find('#', at + 1)) {
    if (value.substr(at + 1, id.size()) != id) continue;
    const std::size_t end = at + 1 + id.size();
    // A space ends the id too, so in a value such as "url(#a) none" or "#a #b" the id "a" is
    // found.
    if (end == value.size() || value[end] == ')' || value[end] == '\'' || value[end] == '"' || value[end] == ' ') {
      return true;
    }
  }
  return false;
}

bool referenced_below(const Node& node, std::string_view id, const std::vector<std::uint64_t>& except) {
  // An excepted element is skipped for its own attributes only; its children are still searched
  // and need their own entry in the list to be left out.
  if (is_element(node) && std::find(except.begin(), except.end(), node.id) == except.end()) {
    for (const Attr& attr : node.attrs) {
      // The id attribute is left out because it defines a name rather than using one.
      if (local_name(attr.qname) != "id" && names_id(attr.value, id)) return true;
    }
  }
  for (const Node& child : node.children) {
    if (referenced_below(child, id, except)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint64_t> element_ids(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    // Ids without a node and ids of other node types are dropped; repeated ids stay repeated.
    if (node != nullptr && is_element(*node)) out.push_back(id);
  }
  return out;
}

const Node* root_svg_element(const Scene& scene) {
  const Node* first = nullptr;
  for (const Node& child : scene.root.children) {
    if (!is_element(child)) continue;
    // An svg element wins over an element that comes before it, which is why the first other
    // element is only remembered.
    if (child.kind == ElementKind::svg) return &child;
    if (first == nullptr) first = &child;
  }
  return first;
}

std::uint64_t ensure_defs(Scene& scene, Transaction& tx) {
  const Node* root = root_svg_element(scene);
  if (root == nullptr) return 0;
  if (const std::uint64_t defs = first_child_by_tag(*root, "defs")) return defs;
  return tx.insert(root->id, 0, make_container_element("defs", {}));
}

std::uint64_t insert_def(Scene& scene, Transaction& tx, Node node, std::string_view id) {
  const std::uint64_t defs = ensure_defs(scene, tx);
  if (defs == 0) return 0;
  // Looked up by id after ensure_defs, since that call may just have inserted the node.
  const Node* parent = scene.find(defs);
  if (parent == nullptr) return 0;
  // Appended without looking for an existing one, so the node must come without an id attribute of
  // its own.
  node.attrs.push_back(make_attr("id", id));
  return tx.insert(defs, parent->children.size(), std::move(node));
}

std::string url_ref_id(std::string_view text) {
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) return {};
  const std::size_t close = text.find(')', hash + 1);
  // In "url(#a1)" the '#' is at 4 and the ')' at 7, which leaves 7 - 4 - 1 = 2 characters.
  return std::string(text.substr(hash + 1, (close == std::string_view::npos ? text.size() : close) - hash - 1));
}

std::uint64_t find_filter_by_id(const Scene& scene, std::string_view id) {
  if (id.empty()) return 0;
  const Node* found = find_element_by_id(scene.root, id, [](const Node& n) { return local_name(n.tag) == "filter"; });
  return found != nullptr ? found->id : 0;
}

bool id_referenced_elsewhere(const Node& root, std::string_view id, const std::vector<std::uint64_t>& except) {
  // An empty id would otherwise match a bare "#", as in "url(#)".
  if (id.empty()) return false;
  return referenced_below(root, id, except);
}

std::uint64_t first_child_by_tag(const Node& node, std::string_view local) {
  for (const Node& child : node.children) {
    if (is_element(child) && local_name(child.tag) == local) return child.id;
  }
  return 0;
}

void collect_by_kind(const Node& node, ElementKind kind, std::vector<std::uint64_t>& out) {
  if (is_element(node) && node.kind == kind) out.push_back(node.id);
  for (const Node& child : node.children) collect_by_kind(child, kind, out);
}

void set_paint_attr(Transaction& tx, const Scene&, std::uint64_t id, std::string_view property,
                    std::string_view value) {
  tx.set_attr(id, property, value);
  // A declaration in the inline style overrides the attribute of the same name, so the new value
  // would not show while one remained.
  remove_style_property(tx, id, property);
}

}  // namespace svgscene
