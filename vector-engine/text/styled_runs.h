#pragma once

// Writing runs of characters that share a character style as tspans, and the
// area layout's font of a style. The editor writes the runs of point text and
// text on a path in the edit order; area text and threads write them in the
// layout order. The two orders differ only in how the style declarations are
// arranged, and both are kept so that stored files keep their bytes.

#include <string>
#include <string_view>

#include "vector-engine/scene/node.h"
#include "vector-engine/text/area_attrs.h"
#include "vector-engine/text/char_styles.h"

namespace svgscene {

// The pending run of a line being written; the writer owns the state and the
// line node, and a flush only appends to the node.
struct StyledRunState {
  bool open = false;
  std::string signature;  // style_signature of `style`
  std::string text;       // not yet escaped
  Node* line = nullptr;   // receives the runs
  StyleMap style;
  double base_size = 16;  // font size of the text element
};

// A new tspan (not in a scene) carrying the style: "fill", "se:fill-swatch",
// "style" with the declarations, "xml:space" "preserve", and a text child
// holding `escaped_text` unless it is empty. Super- and subscript sizes are
// scaled by 0.583, baseline shifts in points, tracking as letter-spacing in em.
Node styled_tspan(const StyleMap& style, const std::string& escaped_text, bool edit_order, double base_size);

// Appends the pending run to the line (a styled tspan in the edit order, or a
// text child when the run has no style) and closes it.
void flush_styled_run(StyledRunState& state);

// As flush_styled_run in the layout order, for the area and thread writers.
void wexo_flush_text_run(bool& pending, const std::string& key, std::string& text, Node& line, const StyleMap& style,
                         double base_size);

// The base font with the style's family, positive size, weight, style,
// super/subscript scaling, tracking and variations.
AreaFont area_font_for_style(const AreaFont& base, const StyleMap& style);

// "letter-spacing" of a tracking value in thousandths of an em: "50" gives
// "0.05em", an unreadable text "0em", an empty text empty.
std::string wexo_tracking_to_em(const std::string& tracking);

// Appends "name:value;" when the value is not empty.
void wexo_append_css_decl(std::string& style, const char* name, const std::string& value);

// Appends the raw character data (references not decoded) of every text
// node below the node, in document order.
void wexo_collect_text(const Node& node, std::string& out);

}  // namespace svgscene
