#pragma once

// The paint a brush stroke takes from the path it replaces: one-coloured
// art is repainted with the path's first solid fill and stroke, art of
// several colours keeps its own. These operations edit detached nodes (art
// parsed from markup, not in a scene) and record no undo steps.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/node.h"

namespace svgscene {

struct BrushPaint {
  std::string fill;
  std::string stroke;
};

// False for the empty text, "none", "inherit", "transparent",
// "currentcolor" and "url(…)" references (trimmed, any case).
bool is_plain_paint(std::string_view value);

// The property's value from the inline style first (a ';' inside quotes or
// parentheses belongs to its value), else from the attribute; `from_style`
// says where it was found. An empty declaration ends the style search.
std::string paint_of(const Node& node, std::string_view property, bool* from_style = nullptr);

// Writes the value where paint_of found the old one: into the first
// matching style declaration (nothing when none matches), or into the
// attribute, appended when absent.
void set_paint(Node& node, std::string_view property, std::string_view value, bool in_style);

// Trimmed, lower-cased, "#abc" widened to "#aabbcc".
std::string normalize_color(std::string_view value);

// The normalised solid fills and strokes of a subtree.
void collect_paints(const Node& node, std::set<std::string>& out);

// Replaces the solid fills and strokes of a subtree; other paint stays.
void recolor_paints(Node& node, std::string_view fill, std::string_view stroke);

// The first solid fill and the first solid stroke met breadth first in the
// subtree; either empty when there is none.
BrushPaint brush_paint_of(const Node& node);

// Repaints art of at most one colour with the paint; does nothing when the
// paint is empty on both sides or the art has several colours.
void recolor_brush_art(std::vector<std::vector<Node>>& variants, const BrushPaint* paint);

}  // namespace svgscene
