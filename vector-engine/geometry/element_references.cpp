/*
 * Searches a node tree for elements and reads the ids that paint, clip-path, mask and href values
 * name. The direct id lookups share one pre-order search, and the uses_clip_or_mask overloads
 * share one walk that differs only in how it tests whether an id exists. Server users are found
 * the other way round, by comparing the id in each paint with the wanted one. ElementIdMap alone
 * keeps state, a map filled on its first lookup; the pointers handed out refer into the caller's
 * tree.
 */
#include "vector-engine/geometry/element_references.h"

#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

bool is_element(const Node& node) { return node.type == NodeType::element; }

bool id_equals(const Node& node, std::string_view id) {
  const Attr* attr = node.find_attr("id");
  return attr != nullptr && attr->value == id;
}

template <class Match>
const Node* find_first(const Node& node, const Match& match) {
  // The node is tested before its children, so an ancestor wins over a descendant and an earlier
  // sibling's subtree over a later one.
  if (match(node)) return &node;
  for (const Node& child : node.children) {
    if (const Node* found = find_first(child, match)) return found;
  }
  return nullptr;
}

// The id of the first "url(" reference in a clip-path or mask value, as the
// renderer reads it: quotes allowed, "#" required.
std::string_view clip_reference_id(std::string_view value) {
  const std::size_t open = value.find("url(");
  if (open == std::string_view::npos) return {};
  std::size_t i = open + 4;
  while (i < value.size() && is_ascii_space(value[i])) ++i;
  // The closing quote need not match the opening one, as either kind ends the id below. For "url(
  // '#a' )" the result is a; for "url(#)" it is empty, which the caller takes as no reference.
  if (i < value.size() && (value[i] == '\'' || value[i] == '"')) ++i;
  if (i >= value.size() || value[i] != '#') return {};
  const std::size_t start = ++i;
  while (i < value.size() && !is_ascii_space(value[i]) && value[i] != ')' && value[i] != '"' && value[i] != '\'') ++i;
  return value.substr(start, i - start);
}

// True when the node or an element below it references, through clip-path or
// mask, an id for which `exists` is true.
template <class Exists>
bool any_clip_or_mask(const Node& node, const Exists& exists) {
  if (is_element(node)) {
    for (const char* name : {"clip-path", "mask"}) {
      const Attr* attr = node.find_attr(name);
      if (attr == nullptr) continue;
      const std::string_view id = clip_reference_id(attr->value);
      if (!id.empty() && exists(id)) return true;
    }
  }
  for (const Node& child : node.children) {
    // The search goes on below an element whose own references name nothing that exists.
    if (is_element(child) && any_clip_or_mask(child, exists)) return true;
  }
  return false;
}

}  // namespace

void collect_shape_elements(const Node& root, std::vector<const Node*>& out) {
  if (is_element(root)) {
    const auto kind = static_cast<int>(root.kind);
    // This range test depends on the order of ElementKind: a kind inserted between path and text
    // would be collected as well.
    if (kind >= static_cast<int>(ElementKind::path) && kind <= static_cast<int>(ElementKind::text)) out.push_back(&root);
  }
  for (const Node& child : root.children) collect_shape_elements(child, out);
}

void children_named(const Node& node, std::string_view local_tag, std::vector<const Node*>& out) {
  for (const Node& child : node.children) {
    if (is_element(child) && local_name(child.tag) == local_tag) out.push_back(&child);
  }
}

const Node* find_element_by_id(const Node& root, std::string_view id) {
  return find_first(root, [id](const Node& n) { return is_element(n) && id_equals(n, id); });
}

const Node* find_element_by_id(const Node& root, std::string_view id,
                               const std::function<bool(const Node&)>& accept) {
  return find_first(root, [&](const Node& n) { return is_element(n) && accept(n) && id_equals(n, id); });
}

const Node* find_pattern_by_id(const Node& root, std::string_view id) {
  return find_element_by_id(root, id, [](const Node& n) { return n.kind == ElementKind::pattern; });
}

const Node* resolve_paint_ref(const Node& root, std::string_view value) {
  const std::string text = trim(value);
  if (text.compare(0, 4, "url(") != 0) return nullptr;
  // The hash may stand anywhere after "url(", which is what admits quotes and spaces before it.
  const std::size_t hash = text.find('#');
  if (hash == std::string::npos) return nullptr;
  std::size_t end = hash + 1;
  while (end < text.size() && text[end] != '"' && text[end] != '\'' && text[end] != ')' && !is_ascii_space(text[end])) {
    ++end;
  }
  // An empty name ends here, so it is never looked up as an id.
  if (end == hash + 1) return nullptr;
  return find_element_by_id(root, std::string_view(text).substr(hash + 1, end - hash - 1));
}

std::string paint_url_id(std::string_view value) {
  if (value.substr(0, 4) != "url(") return {};
  const std::size_t hash = value.find('#');
  if (hash == std::string_view::npos) return {};
  std::size_t close = value.find(')', hash + 1);
  // Without a closing parenthesis the rest of the value is taken. For "url('#p1')" the slice is p1
  // with its closing quote, which the loop below strips.
  if (close == std::string_view::npos) close = value.size();
  std::string_view id = value.substr(hash + 1, close - hash - 1);
  while (!id.empty() && (id.back() == ' ' || id.back() == '"' || id.back() == '\'')) id.remove_suffix(1);
  return std::string(id);
}

bool uses_clip_or_mask(const Node& root, const Node& node) {
  return any_clip_or_mask(node, [&root](std::string_view id) { return find_element_by_id(root, id) != nullptr; });
}

bool uses_clip_or_mask(const NodeIndex& index, const Node& node) {
  return any_clip_or_mask(node, [&index](std::string_view id) { return index.element_by_id(id) != nullptr; });
}

bool uses_clip_or_mask(const ElementIdMap& ids, const Node& node) {
  return any_clip_or_mask(node, [&ids](std::string_view id) { return ids.find(id) != nullptr; });
}

const Node* ElementIdMap::find(std::string_view id) const {
  // A const lookup fills the map, so threads sharing one must not race on the first call.
  if (!built_) {
    built_ = true;
    std::vector<const Node*> pending{root_};
    while (!pending.empty()) {
      const Node* node = pending.back();
      pending.pop_back();
      if (is_element(*node)) {
        // try_emplace leaves an existing entry alone, so the first element visited keeps a
        // duplicated id.
        if (const Attr* attr = node->find_attr("id")) elements_.try_emplace(attr->value, node);
      }
      // Children are pushed in reverse because the stack pops the last one first; this restores
      // document order, on which the duplicate rule depends. The explicit stack also keeps deep
      // trees off the call stack.
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(&*it);
    }
  }
  auto it = elements_.find(std::string(id));
  return it == elements_.end() ? nullptr : it->second;
}

bool node_uses_clip_or_mask(const Node& root, std::uint64_t id) {
  const Node* node = root.find(id);
  return node != nullptr && is_element(*node) && uses_clip_or_mask(root, *node);
}

void collect_fill_users(const Node& root, std::string_view id, std::vector<std::uint64_t>& out) {
  std::vector<ServerUse> uses;
  collect_server_users(root, id, uses);
  for (const ServerUse& use : uses) {
    // Filtering on the property drops stroke and href uses, so an element that fills and strokes
    // with the same server is listed once.
    if (use.property == "fill") out.push_back(use.node);
  }
}

void collect_server_users(const Node& root, std::string_view id, std::vector<ServerUse>& out) {
  if (is_element(root)) {
    for (const char* property : {"fill", "stroke"}) {
      // Fill and stroke are tested separately, so one element can add two entries.
      if (const Attr* paint = root.find_attr(property); paint != nullptr && paint_url_id(paint->value) == id) {
        out.push_back({root.id, property});
      }
    }
    const std::string href = root.href();
    // The whole href must be the hash and the id: "#p1" has 3 characters against 2 for p1, while a
    // reference into another document does not match.
    if (href.size() == id.size() + 1 && href[0] == '#' && std::string_view(href).substr(1) == id) {
      out.push_back({root.id, "href"});
    }
  }
  for (const Node& child : root.children) collect_server_users(child, id, out);
}

}  // namespace svgscene
