/*
 * Builds nodes and attributes and answers lookups on the tree by attribute name, element kind or
 * id. Tags and attributes are matched by local name, so a namespace prefix does not hide them. Id
 * searches walk the subtree depth first with no index, so their cost grows with its size. The
 * factories fill in the same pieces of source text that a parsed element carries, which lets
 * program-made nodes stand beside parsed ones.
 */
#include "vector-engine/scene/node.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

struct KindName {
  std::string_view name;
  ElementKind kind;
};

// Filter primitives are recognised by shape, not listed here.
constexpr KindName kKindNames[] = {
    {"svg", ElementKind::svg},
    {"g", ElementKind::g},
    {"path", ElementKind::path},
    {"rect", ElementKind::rect},
    {"circle", ElementKind::circle},
    {"ellipse", ElementKind::ellipse},
    {"line", ElementKind::line},
    {"polyline", ElementKind::polyline},
    {"polygon", ElementKind::polygon},
    {"text", ElementKind::text},
    {"tspan", ElementKind::tspan},
    {"image", ElementKind::image},
    {"use", ElementKind::use},
    {"defs", ElementKind::defs},
    {"linearGradient", ElementKind::linear_gradient},
    {"radialGradient", ElementKind::radial_gradient},
    {"stop", ElementKind::stop},
    {"pattern", ElementKind::pattern},
    {"clipPath", ElementKind::clip_path},
    {"filter", ElementKind::filter},
    {"meshgradient", ElementKind::meshgradient},
    {"meshrow", ElementKind::meshrow},
    {"meshpatch", ElementKind::meshpatch},
};

// Built once, on the first call. The keys are views of string literals, so they stay valid for the
// life of the program.
const std::unordered_map<std::string_view, ElementKind>& kind_table() {
  static const std::unordered_map<std::string_view, ElementKind> table = [] {
    std::unordered_map<std::string_view, ElementKind> t;
    for (const KindName& entry : kKindNames) t.emplace(entry.name, entry.kind);
    return t;
  }();
  return table;
}

// One body serves const and mutable trees, with NodeT deduced as either. Where ids repeat, the
// first in document order wins; asking for 0 gives the first node that has no id yet.
template <typename NodeT>
NodeT* find_in(NodeT& node, std::uint64_t id) {
  if (node.id == id) return &node;
  for (auto& child : node.children) {
    if (NodeT* found = find_in(child, id)) return found;
  }
  return nullptr;
}

// As local_name(qname) == local for a `local` without a colon, without
// searching qname for its colon: the attribute lookups of every command go
// through here, so the cheap tests (length, the byte before, the last byte)
// come before the comparison.
bool has_local_name(std::string_view qname, std::string_view local) {
  const std::size_t n = local.size();
  const std::size_t size = qname.size();
  if (size < n) return false;
  // For "href" in "xlink:href" the sizes are 4 and 10, so the byte at 5 must be the colon. This
  // keeps "href" from matching a name that merely ends in those letters.
  if (size > n && qname[size - n - 1] != ':') return false;
  // Returning here keeps the next line from reading before the start of an empty name.
  if (n == 0) return true;
  if (qname[size - 1] != local[n - 1]) return false;
  return std::memcmp(qname.data() + (size - n), local.data(), n) == 0;
}

template <typename Attrs>
auto* find_attr_in(Attrs& attrs, std::string_view name) {
  // Typed from the list, so a const list yields a const pointer, and every return agrees on the
  // one type that auto deduces. The expression inside decltype is not evaluated, so an empty list
  // is fine.
  decltype(&attrs[0]) none = nullptr;
  // A local name holds no colon, so a name with one matches nothing.
  if (name.find(':') != std::string_view::npos) return none;
  for (auto& a : attrs) {
    if (has_local_name(a.qname, name)) return &a;
  }
  return none;
}

}  // namespace

std::string_view local_name(std::string_view qname) {
  std::size_t colon = qname.rfind(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

ElementKind element_kind(std::string_view tag) {
  std::string_view name = local_name(tag);
  const auto& table = kind_table();
  if (auto it = table.find(name); it != table.end()) return it->second;
  // The capital after "fe" is what marks a primitive: "feOffset" passes, "feature" does not. The
  // size test comes first because name[2] is read.
  if (name.size() > 2 && name[0] == 'f' && name[1] == 'e' && name[2] >= 'A' && name[2] <= 'Z') {
    return ElementKind::filter_primitive;
  }
  return ElementKind::unrecognised;
}

const Attr* Node::find_attr(std::string_view name) const { return find_attr_in(attrs, name); }

Attr* Node::find_attr(std::string_view name) { return find_attr_in(attrs, name); }

// Tells a missing attribute from one present with an empty value, which attr() returns alike.
std::optional<std::string> Node::attr_opt(std::string_view name) const {
  if (const Attr* a = find_attr(name)) return a->value;
  return std::nullopt;
}

std::string Node::attr(std::string_view name) const {
  const Attr* a = find_attr(name);
  return a ? a->value : std::string();
}

std::string Node::href() const {
  // A plain href wins over xlink:href wherever the two stand.
  for (const Attr& a : attrs) {
    if (a.qname == "href") return a.value;
  }
  return attr("href");
}

double Node::num_attr(std::string_view name, double fallback) const {
  const Attr* a = find_attr(name);
  if (a == nullptr || a->value.empty()) return fallback;
  double value = 0;
  // The parser's result is tested before the value is used, so text with no leading number gives
  // the fallback and not the 0 set above.
  return parse_leading_number(a->value, &value) ? value : fallback;
}

const Node* Node::find(std::uint64_t wanted) const { return find_in(*this, wanted); }

Node* Node::find(std::uint64_t wanted) { return find_in(*this, wanted); }

// Each child is tested before its own subtree, the same order as find, so both settle on the same
// node when ids repeat below this one. Either output pointer may be null, and neither is written
// unless the node is found.
bool Node::find_parent_index(std::uint64_t wanted, std::uint64_t* parent_id, std::size_t* index) const {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Node& child = children[i];
    if (child.id == wanted) {
      if (parent_id) *parent_id = id;
      if (index) *index = i;
      return true;
    }
    if (child.find_parent_index(wanted, parent_id, index)) return true;
  }
  return false;
}

Attr make_attr(std::string_view name, std::string_view value) {
  // Built in one initialisation: assigning into a default-made entry trips a
  // false -Wrestrict in GCC 12's inlined string replace at -O3.
  return Attr{.lead = std::string(1, ' '),
              .qname = std::string(name),
              .has_value = true,
              .quote = '"',
              .dirty = true,
              .value = std::string(value),
              .raw = {}};
}

Node make_element(std::string_view tag, const std::vector<std::pair<std::string, std::string>>& attrs) {
  Node node;
  node.type = NodeType::element;
  node.tag = tag;
  // The kind is stored apart from the tag and is not recomputed, so code that changes a tag must
  // set the kind again.
  node.kind = element_kind(tag);
  node.attrs.reserve(attrs.size());
  // Names are not checked for repeats; with two alike, lookups see the first.
  for (const auto& [name, value] : attrs) node.attrs.push_back(make_attr(name, value));
  node.self_closing = true;
  node.tail = "/>";
  return node;
}

Node make_container_element(std::string_view tag, const std::vector<std::pair<std::string, std::string>>& attrs) {
  Node node = make_element(tag, attrs);
  // These three fields must agree: a ">" tail without an end tag would leave the element open in
  // the written text.
  node.self_closing = false;
  node.tail = ">";
  node.end_tag = "</" + std::string(tag) + ">";
  return node;
}

Node make_text_node(std::string escaped) {
  Node node;
  node.type = NodeType::text;
  // The text is kept as given, so a raw "<" or "&" passed in would reach the output as markup.
  node.text = std::move(escaped);
  return node;
}

// Recurses once per level of nesting, unlike subtree_size.
std::uint64_t max_node_id(const Node& node) {
  std::uint64_t largest = node.id;
  for (const Node& child : node.children) largest = std::max(largest, max_node_id(child));
  return largest;
}

std::size_t subtree_size(const Node& node) {
  std::size_t n = 0;
  // An explicit stack keeps deep nesting off the call stack. It holds pointers into the child
  // lists, which stay valid because nothing changes the tree during the count; siblings come off
  // last first, which does not affect the total.
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* current = stack.back();
    stack.pop_back();
    ++n;
    for (const Node& child : current->children) stack.push_back(&child);
  }
  return n;
}

}  // namespace svgscene
