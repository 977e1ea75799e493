#pragma once

// The node tree of a vector document. It is built to write its source text
// back unchanged: markup that is not an element stays raw text, an element
// keeps the pieces of its start and end tags, and an attribute keeps its source
// text until the program changes it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace svgscene {

// The geometry above the scene defines it, and Node::transform().
struct Mat3;

enum class NodeType : std::int32_t {
  document = 0,       // root of a parsed text; only children
  element = 1,
  text = 2,           // character data exactly as written (entities not decoded)
  comment = 3,        // "<!--" ... "-->"
  cdata = 4,          // "<![CDATA[" ... "]]>"
  instruction = 5,    // "<?" ... "?>", the XML declaration included
  declaration = 6,    // other "<!" ... ">", such as a DOCTYPE
  stray_end_tag = 7,  // an end tag that closed no open element
  // Input the reader kept without reading it as markup: a start tag that never
  // closes, or content nested deeper than the reader accepts. Written verbatim.
  unparsed = 8,
};

enum class ElementKind : std::int32_t {
  svg = 0,
  g = 1,
  path = 2,
  rect = 3,
  circle = 4,
  ellipse = 5,
  line = 6,
  polyline = 7,
  polygon = 8,
  text = 9,
  tspan = 10,
  image = 11,
  use = 12,
  defs = 13,
  linear_gradient = 14,
  radial_gradient = 15,
  stop = 16,
  pattern = 17,
  clip_path = 18,
  filter = 19,
  meshgradient = 20,
  meshrow = 21,
  meshpatch = 22,
  filter_primitive = 23,  // "feGaussianBlur", "feOffset", ...
  unrecognised = 24,
};

// A path or a basic shape: one outline, drawn with fill and stroke.
constexpr bool is_shape_kind(ElementKind kind) {
  switch (kind) {
    case ElementKind::path:
    case ElementKind::rect:
    case ElementKind::circle:
    case ElementKind::ellipse:
    case ElementKind::line:
    case ElementKind::polyline:
    case ElementKind::polygon:
      return true;
    default:
      return false;
  }
}

// Definitions, paint servers and filters with their parts: never drawn
// where they stand.
constexpr bool is_never_drawn_kind(ElementKind kind) {
  switch (kind) {
    case ElementKind::defs:
    case ElementKind::linear_gradient:
    case ElementKind::radial_gradient:
    case ElementKind::stop:
    case ElementKind::pattern:
    case ElementKind::clip_path:
    case ElementKind::filter:
    case ElementKind::filter_primitive:
      return true;
    default:
      return false;
  }
}

// An element whose content is used elsewhere (definitions, paint servers
// with mesh gradients, clip paths, filters): what it holds is not ink here.
constexpr bool is_definition_kind(ElementKind kind) {
  switch (kind) {
    case ElementKind::defs:
    case ElementKind::linear_gradient:
    case ElementKind::radial_gradient:
    case ElementKind::pattern:
    case ElementKind::clip_path:
    case ElementKind::filter:
    case ElementKind::meshgradient:
      return true;
    default:
      return false;
  }
}

// One attribute of a start tag. Entries read from a text write back their
// source text; entries the program created or changed are `dirty` and are
// written from the other fields, with the value escaped.
//
// The small fields sit together: a drawing holds hundreds of thousands of
// entries, and padding between them and the strings cost 8 bytes each.
struct Attr {
  std::string lead;    // whitespace before the name; " " for program-made entries
  std::string qname;   // name as written, prefix included ("xlink:href")
  bool has_value = false;
  char quote = 0;      // '"', '\'' or 0 for an unquoted value
  bool dirty = false;
  // Read as lead, name, '=' and a quoted value with no reference in it: the
  // source text is those fields put together, the value unescaped.
  bool plain = false;
  std::string value;   // predefined entities decoded
  // Exact source text from `lead` through the closing quote. Left empty when
  // `plain`: most entries of a drawing, which would only double their bytes.
  std::string raw;
};

// One node of the tree. Children are held by value: a node owns its subtree and
// copying a node copies the subtree. Ids identify nodes in the running program
// only and are never written.
//
// The small fields come first, together, for the same reason as Attr's.
struct Node {
  NodeType type = NodeType::element;
  ElementKind kind = ElementKind::unrecognised;
  bool self_closing = false;
  std::string text;  // whole source text of non-element nodes, delimiters included
  std::string tag;        // qualified tag as written
  // The whole start tag as read when its pieces below do not give it back
  // (stray bytes between attributes); empty otherwise. Not used by the writer;
  // start_tag_text gives either.
  std::string start_tag;
  std::string end_tag;    // "</g>" as read; empty when self-closing or never closed
  std::vector<Attr> attrs;  // source order; duplicates stay, lookups take the first
  std::string tail;         // rest of the start tag after the last attribute (">", "/>")
  std::uint64_t id = 0;     // 0 until assigned; unique within one tree
  std::vector<Node> children;

  // Attribute accessors match the local name of each entry's qname against
  // `name` byte for byte, so "href" finds "xlink:href" and a prefixed `name`
  // never matches.
  const Attr* find_attr(std::string_view name) const;
  Attr* find_attr(std::string_view name);
  std::optional<std::string> attr_opt(std::string_view name) const;
  std::string attr(std::string_view name) const;
  // The plain "href" when there is one, else the first prefixed one
  // ("xlink:href").
  std::string href() const;
  // Leading number of the value (whitespace skipped, "12px" gives 12); the
  // fallback when the attribute is missing, empty or starts with no number.
  double num_attr(std::string_view name, double fallback) const;
  // The "transform" attribute as a matrix; identity when absent or not an element.
  Mat3 transform() const;

  // First node in pre-order, this one included, whose id is `id`.
  const Node* find(std::uint64_t id) const;
  Node* find(std::uint64_t id);
  // Parent id and child index of the node with `id` below this one (this node
  // itself has no parent here); false when no such node exists.
  bool find_parent_index(std::uint64_t id, std::uint64_t* parent_id, std::size_t* index) const;
};

// The part of a qualified name after its last ':' (the whole name without one).
std::string_view local_name(std::string_view qname);

ElementKind element_kind(std::string_view tag);

// A program-made attribute: one space before it, double-quoted, dirty.
Attr make_attr(std::string_view name, std::string_view value);

// A program-made leaf element: self-closing ("/>"), no end tag, id 0.
Node make_element(std::string_view tag, const std::vector<std::pair<std::string, std::string>>& attrs);

// A program-made element written with an end tag: "<tag ...>", its children,
// "</tag>"; id 0 and no children yet.
Node make_container_element(std::string_view tag, const std::vector<std::pair<std::string, std::string>>& attrs);

// A program-made text node holding character data already escaped.
Node make_text_node(std::string escaped);

// Largest id in the subtree (0 when none is assigned).
std::uint64_t max_node_id(const Node& node);

// Nodes in the subtree, the node itself included; iterative.
std::size_t subtree_size(const Node& node);

}  // namespace svgscene
