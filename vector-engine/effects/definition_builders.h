#pragma once

// What the commands that write paint servers and filters share: the
// document's defs, definitions inserted with their id, url references,
// lookups by kind, and setting a paint attribute while dropping the same
// property from the inline style. All run on the main thread inside the
// caller's open transaction and never open, commit or roll back one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

// The ids that name elements of the scene, in their order.
std::vector<std::uint64_t> element_ids(const Scene& scene, const std::vector<std::uint64_t>& ids);

// The document's root element: its first svg element child, else its first
// element child; null when it has none.
const Node* root_svg_element(const Scene& scene);

// The first "defs" child of the root element, made as its first child when
// there is none. 0 when the document has no root element.
std::uint64_t ensure_defs(Scene& scene, Transaction& tx);

// Appends ("id", id) to the node's attributes and inserts it as the last
// child of the defs; its new node id, or 0 when there is no root element.
std::uint64_t insert_def(Scene& scene, Transaction& tx, Node node, std::string_view id);

// The text after the first '#' up to the next ')' (or the end), quotes
// kept: "url(#a1)" and "#a1" give "a1"; empty without a '#'.
std::string url_ref_id(std::string_view text);

// The first "filter" element in the document, in pre-order, whose "id" is
// `id`; 0 for an empty id or none.
std::uint64_t find_filter_by_id(const Scene& scene, std::string_view id);

// Whether an element other than those in `except` points at `id` from an
// attribute: "url(#id)" (quotes allowed) or a value "#id". Definitions that
// belong to one element are taken out only when nothing else uses them.
bool id_referenced_elsewhere(const Node& root, std::string_view id, const std::vector<std::uint64_t>& except);

// The first element child whose tag's local name is `local`, or 0.
std::uint64_t first_child_by_tag(const Node& node, std::string_view local);

// Appends the node ids of the elements of `kind` in the subtree, the node
// itself first, in pre-order.
void collect_by_kind(const Node& node, ElementKind kind, std::vector<std::uint64_t>& out);

// Sets the paint property ("fill" or "stroke") and removes the declarations
// of that property from the node's inline style; the style stays byte for
// byte when it has none, and goes when nothing else is left in it.
void set_paint_attr(Transaction& tx, const Scene& scene, std::uint64_t id, std::string_view property,
                    std::string_view value);

}  // namespace svgscene
