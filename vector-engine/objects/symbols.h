#pragma once

// Symbols: artwork defined once as a "symbol" in the document's definitions
// and drawn by "use" instances. Create, Delete, Duplicate and rename a
// symbol, and Break Link, which turns instances back into ordinary groups
// with the instance's placement as a transform. Each changing command is one
// undo step; refusals change nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct SymbolCreateResult {
  bool ok = false;
  std::uint64_t symbol = 0;    // the new "symbol"
  std::uint64_t instance = 0;  // the new "use", selected
  std::string error;           // when not ok
};

struct BreakLinkResult {
  bool ok = false;
  std::vector<std::uint64_t> ids;  // the replacement groups in document order, selected
  std::int32_t count = 0;
  std::string error;  // when not ok
};

// "Create Symbol": the selected elements (a member of a selected group
// counts once, with its group) move into a new symbol at the end of the
// definitions, and an instance drawing them in place takes the first one's
// place. The viewBox is the union of their shape bounds under their own
// transforms (0 0 1 1 without any). An empty name names it by its id.
SymbolCreateResult symbol_create(Scene& scene, const std::vector<std::uint64_t>& selection,
                                 std::string_view symbol_id, std::string_view instance_id, std::string_view name);

// "Delete Symbol": the definition and every "use" whose href is exactly "#"
// and its id. False when the node is no symbol.
bool symbol_delete(Scene& scene, std::uint64_t symbol);

// "Duplicate Symbol": a copy under the new id, right after the definition,
// titled `name` (the new id when empty). 0 when the node is no symbol, the
// id is empty or already used, or the definition has no parent.
std::uint64_t symbol_duplicate(Scene& scene, std::uint64_t symbol, std::string_view new_id, std::string_view name);

// "Symbol Options": a new title. False when the node is no symbol, the name
// is empty or unchanged.
bool symbol_rename(Scene& scene, std::uint64_t symbol, std::string_view name);

// "Break Link to Symbol": each selected instance becomes a "g" carrying its
// attributes and its placement (transform, x and y, the viewBox fit) as one
// transform, holding copies of the artwork.
BreakLinkResult break_link_to_symbol(Scene& scene, const std::vector<std::uint64_t>& selection);

// A deep copy with every node id 0, every "id" and "data-wexo-nid"
// attribute dropped (copies must not repeat either), and every attribute
// marked changed.
Node copy_without_ids(const Node& node);

// "<title>" holding the text, escaped.
Node make_title(std::string_view text);

// A whole number below 1e15 in plain digits, anything else with at most
// three decimals and no trailing zeros (-0.0001 gives "-0").
std::string format_number_trim3(double value);

}  // namespace svgscene
