/*
 * Settles whether an element is drawn or can be hit, from its "display" and "visibility"; the hit
 * test joins both to the node's own hidden state.
 */
#include "vector-engine/render/display_rules.h"

#include "vector-engine/render/computed_style.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/node_state.h"

namespace svgscene::renderer {

bool hidden_by_display(const Node& node) {
  if (style_mentions(node, "display")) {
    const StyleDecls decls = element_decls(node);
    // A style declaration decides alone once found: "display: inline" there wins over an attribute
    // of "none".
    if (auto it = decls.find("display"); it != decls.end()) return ascii_lower(it->second) == "none";
  }
  const Attr* display = node.find_attr("display");
  return display != nullptr && display->has_value && display->value == "none";
}

bool visibility_from(std::string_view value, bool inherited) {
  const std::string word = trim_lower(value);
  if (word == "hidden" || word == "collapse") return false;
  if (word == "visible") return true;
  return inherited;
}

bool visible_by_visibility(const Node& node, bool inherited) {
  const std::optional<std::string> value = property_of(node, "visibility");
  return value ? visibility_from(*value, inherited) : inherited;
}

bool hidden_from_hits(const Node& node) {
  // Starts from visible, so only what this node itself says counts; ancestors are left to the
  // caller.
  return is_hidden(node) || hidden_by_display(node) || !visible_by_visibility(node, true);
}

}  // namespace svgscene::renderer
