// Select All and the Select Same family on the master scene: which objects
// of the document's layers count as selectable, and which of them share a
// property with the reference object.

#include "SkiaBridge/master/selection_rules.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "SkiaBridge/master/master_nodes.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/scene/style_declarations.h"

namespace skiabridge {

namespace {

using svgscene::Node;

// The attribute when not empty, else the entry of the "style" attribute.
std::string style_value(const Node& node, std::string_view name) {
  std::string value = node.attr(name);
  if (!value.empty()) return value;
  for (const svgscene::StyleDeclaration& d : svgscene::parse_style_declarations(node.attr("style"))) {
    if (d.name == name) return d.value;
  }
  return {};
}

// Reduces a property to text that can be compared with ==. A missing or empty value takes the
// default listed here, so an element without a stroke matches one that says "none". Whitespace is
// dropped and case folded: "RGB(255, 0, 0)" becomes "rgb(255,0,0)".
std::string compare_value(const Node& node, std::string_view property) {
  std::string value = style_value(node, property);
  if (value.empty()) {
    if (property == "fill") value = "#000000";
    if (property == "stroke") value = "none";
    if (property == "stroke-width" || property == "opacity") value = "1";
    if (property == "mix-blend-mode") value = "normal";
  }
  std::string out;
  for (char c : value) {
    if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

struct Criterion {
  std::string_view name;
  std::vector<std::string_view> properties;
};

// Maps each property criterion to the properties that must all agree. It is built on first use and
// lives to the end of the process, so the returned reference stays valid.
const std::vector<Criterion>& property_criteria() {
  static const std::vector<Criterion> table = {
      {"fill", {"fill"}},
      {"stroke", {"stroke"}},
      {"weight", {"stroke-width"}},
      {"opacity", {"opacity"}},
      {"blend", {"mix-blend-mode"}},
      {"fillstroke", {"fill", "stroke"}},
      {"style", {"fill", "stroke", "stroke-width", "opacity"}},
  };
  return table;
}

// True for a path whose only commands are a single move and optional closes. "M10 10z" counts one
// move and qualifies; "M10 10L20 20" fails at the L, "M1 1M2 2" has two moves, and an empty "d"
// has none.
bool is_stray_point(const Node& node) {
  if (svgscene::local_name(node.tag) != "path") return false;
  int moves = 0;
  for (char c : node.attr("d")) {
    // An exponent's "e" belongs to its number ("1e-5"), not a command.
    if (!std::isalpha(static_cast<unsigned char>(c)) || c == 'e' || c == 'E') continue;
    if (c == 'M' || c == 'm') {
      ++moves;
    } else if (c != 'Z' && c != 'z') {
      return false;
    }
  }
  return moves == 1;
}

bool has_mask(const Node& node) {
  for (std::string_view p : {"clip-path", "mask"}) {
    const std::string v = style_value(node, p);
    if (!v.empty() && v != "none") return true;
  }
  // Masks can also be marked by kind: "clipping" must match exactly, while "vectorMask" only has
  // to begin the value.
  const std::string kind = node.attr("data-bq-kind");
  return kind == "clipping" || kind.rfind("vectorMask", 0) == 0;
}

}  // namespace

// Looks at the element's own attributes only. Callers that care about a hidden or locked layer
// must check that themselves, as wexo_select_advanced does.
bool wexo_is_selectable(const Node& node) {
  if (node.type != svgscene::NodeType::element) return false;
  const std::string_view tag = svgscene::local_name(node.tag);
  if (tag == "title" || tag == "defs" || tag == "metadata" || tag == "script" || tag == "style") return false;
  if (node.attr("id") == "wexo_guides_layer" || !node.attr("data-wexo-guide").empty()) return false;
  if (node.attr("locked") == "1" || node.attr("data-wexo-locked") == "true" || node.attr("data-locked") == "true") {
    return false;
  }
  const std::string visibility = node.attr("visibility");
  return visibility != "hidden" && visibility != "collapse" && node.attr("display") != "none";
}

bool wexo_select_advanced(svgscene::Scene& scene, std::string_view criterion, const std::vector<std::uint64_t>& current,
                          std::vector<std::uint64_t>* out) {
  if (criterion == "paint") criterion = "fillstroke";
  // These pointers lead into the scene's own tree, so nothing may edit the scene before the
  // matches have been read out.
  std::vector<const Node*> candidates;
  for (const svgscene::LayerInfo& layer : svgscene::list_layers(scene)) {
    const Node* node = scene.find(layer.id);
    if (!node || node->attr("id") == "wexo_guides_layer" || !layer.visible || layer.locked) continue;
    for (const Node& child : node->children) {
      if (wexo_is_selectable(child)) candidates.push_back(&child);
    }
  }
  // When no layer yields a candidate, as in a drawing without layers, the direct children of the
  // svg root are tried by the same rule.
  if (candidates.empty()) {
    if (const Node* root = scene.svg_root()) {
      for (const Node& child : root->children) {
        if (wexo_is_selectable(child)) candidates.push_back(&child);
      }
    }
  }
  std::vector<std::uint64_t> found;
  if (criterion == "inverse") {
    // With an empty current selection nothing is excluded, so every candidate is returned.
    std::unordered_set<std::uint64_t> now(current.begin(), current.end());
    for (const Node* c : candidates) {
      if (!now.count(c->id)) found.push_back(c->id);
    }
  } else if (criterion == "masks") {
    for (const Node* c : candidates) {
      if (has_mask(*c)) found.push_back(c->id);
    }
  } else if (criterion == "stray") {
    for (const Node* c : candidates) {
      if (is_stray_point(*c)) found.push_back(c->id);
    }
  } else {
    const auto& table = property_criteria();
    auto row = std::find_if(table.begin(), table.end(), [&](const Criterion& c) { return c.name == criterion; });
    // An unknown criterion, or no reference object to compare with, is a failure, and `out` is
    // left untouched. A criterion that runs but matches nothing returns true with an empty list.
    if (row == table.end() || current.empty()) return false;
    // The first id of the selection is the reference. It need not be a candidate itself, and it
    // appears in the result only if it is one.
    const Node* reference = scene.find(current.front());
    if (!reference) return false;
    for (const Node* c : candidates) {
      bool same = true;
      // Every property of the row must agree: "fillstroke" rejects a candidate with the same fill
      // but another stroke.
      for (std::string_view p : row->properties) same = same && compare_value(*c, p) == compare_value(*reference, p);
      if (same) found.push_back(c->id);
    }
  }
  if (out) *out = std::move(found);
  return true;
}

}  // namespace skiabridge
