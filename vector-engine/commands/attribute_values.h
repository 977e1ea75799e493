#pragma once

// How the settings that the attribute commands write read back from an
// element: blend mode, opacity, knockout and stroke alignment. The selection
// record and grouping read them the same way.

#include <string>
#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene {

// One of the 16 separable and non-separable blend keywords ("normal",
// "multiply", ... "luminosity"), which live in the "mix-blend-mode" style
// declaration.
bool is_css_blend_mode(std::string_view mode);
// One of the 14 Porter-Duff keywords ("clear", "src", ... "modulate"), which
// live in "data-wexo-blend".
bool is_porter_duff_mode(std::string_view mode);

// A compositing "data-wexo-blend" value, else the first non-empty
// "mix-blend-mode" declaration of "style", else the attribute; "normal"
// when none is set. Trimmed and lower-cased.
std::string effective_blend_mode(const Node& node);

// The first "opacity" declaration of "style" that begins with a number, else
// the attribute when it does; 1 otherwise. Not clamped.
double effective_opacity(const Node& node);

// "data-wexo-knockout", else the older "data-knockout", is "1", "true" or "on".
bool is_knockout_group(const Node& node);

// "inside" or "outside" from "data-wexo-stroke-align"; "center" otherwise.
std::string stroke_align_of(const Node& node);

// The same readings from attribute texts a caller has already found, a
// missing attribute given as empty: for callers that read many attributes of
// one element in a single walk.
double opacity_from(std::string_view style, std::string_view opacity);
bool knockout_from(std::string_view wexo_knockout, std::string_view knockout);
std::string stroke_align_from(std::string_view wexo_stroke_align);

}  // namespace svgscene
