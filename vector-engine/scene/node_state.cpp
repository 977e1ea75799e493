/*
 * Answers questions about a single element from its stored attributes, kind and tag. A missing
 * attribute counts as no match, and parents and style sheets are not consulted, so inherited
 * hiding or locking must be worked out by walking up the tree.
 */
#include "vector-engine/scene/node_state.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// Unrecognised elements that are never drawn in place.
constexpr std::string_view kNonRenderingNames[] = {
    "style",          "title",         "desc",          "metadata",        "rdf",         "work",
    "format",         "type",          "namedview",     "perspective",     "guide",       "font-face",
    "font-face-src",  "font-face-uri", "svgtestcase",   "testdescription", "passcriteria", "operatorscript",
    "symbol",         "mask",          "marker",        "script",
};

bool attr_is(const Node& node, std::string_view name, std::string_view value) {
  const Attr* a = node.find_attr(name);
  return a != nullptr && a->value == value;
}

}  // namespace

bool is_hidden(const Node& node) {
  return attr_is(node, "display", "none") || attr_is(node, "visibility", "hidden") ||
         attr_is(node, "visibility", "collapse");
}

bool is_locked(const Node& node) {
  return attr_is(node, "locked", "1") || attr_is(node, "data-wexo-locked", "true") ||
         attr_is(node, "data-locked", "true");
}

bool is_locked_at(const Node& node, bool layer_level) {
  // A layer group skips the plain "locked" attribute: a g with locked="1" gives false when
  // layer_level is true and true otherwise.
  if (!layer_level || node.kind != ElementKind::g) return is_locked(node);
  return attr_is(node, "data-wexo-locked", "true") || attr_is(node, "data-locked", "true");
}

bool is_non_rendering(const Node& node) {
  if (is_never_drawn_kind(node.kind)) return true;
  if (node.kind != ElementKind::unrecognised) return false;
  // Only unrecognised kinds get this far. The table is lower case and matched in full, so a local
  // name "NamedView" is found but "guides" is not.
  std::string name = ascii_lower(local_name(node.tag));
  return std::find(std::begin(kNonRenderingNames), std::end(kNonRenderingNames), name) !=
         std::end(kNonRenderingNames);
}

}  // namespace svgscene
