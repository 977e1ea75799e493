#pragma once

// Computed style: the presentation properties of an element resolved from its
// parent's record and its own "style" declarations and presentation
// attributes. Every property is inherited by copy except the baseline shift,
// which starts over on every element. There are no style sheets.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vector-engine/text/font_values.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// A baseline shift set on an element, with the font it was set under (super
// and sub take that font's offsets).
struct BaselineShiftStep {
  std::int32_t kind = 0;  // 1 super, 2 sub, 3 by an amount
  double amount = 0;      // kind 3, user units, positive raises
  std::string font_family;
  double font_size = 16;
  std::int32_t font_weight = 400;
  std::int32_t font_style = 0;
  std::int32_t font_width_class = 5;
  double font_stretch_percent = 100;
};

// Default-constructed, it is the initial style given to the root of a drawing.
struct ComputedStyle {
  bool fill_none = false;
  std::uint32_t fill_color = 0xFF000000;  // ARGB
  std::string fill_ref;                   // id named by url(); empty for none
  double fill_opacity = 1;
  bool fill_evenodd = false;
  bool stroke_none = true;
  std::uint32_t stroke_color = 0xFF000000;
  std::string stroke_ref;
  double stroke_opacity = 1;
  double stroke_width = 1;
  bool stroke_width_percent = false;  // stroke_width is a percentage of the viewport's normalised diagonal
  std::int32_t stroke_linecap = 0;   // 0 butt, 1 round, 2 square
  std::int32_t stroke_linejoin = 0;  // 0 miter, 1 round, 2 bevel
  double stroke_miterlimit = 4;
  std::vector<float> stroke_dasharray;  // empty: solid; otherwise of even length
  // Which dashes are percentages of the viewport's normalised diagonal, as
  // stroke_width_percent; empty when none is.
  std::vector<std::uint8_t> stroke_dash_percent;
  double stroke_dashoffset = 0;
  bool stroke_dashoffset_percent = false;
  std::string marker_start;
  std::string marker_mid;
  std::string marker_end;
  std::string font_family = "Sans";
  double font_size = 16;  // CSS medium
  std::int32_t font_weight = 400;
  std::int32_t font_style = 0;  // 0 normal, 1 italic, 2 oblique
  std::int32_t font_width_class = 5;
  double font_stretch_percent = 100;
  std::vector<FontVariation> font_variations;
  std::int32_t text_anchor = 0;  // 0 start, 1 middle, 2 end
  bool preserve_space = false;
  std::int32_t text_decoration = 0;  // 1 underline, 2 overline, 4 line-through
  std::int32_t text_transform = 0;   // 0 none, 1 uppercase, 2 lowercase
  bool small_caps = false;
  std::int32_t baseline_shift_kind = 0;  // 0 none, 1 super, 2 sub, 3 by an amount; this element's own
  double baseline_shift = 0;
  // The shifts of this element and its ancestors, outermost first: each
  // moves the baseline from its parent's.
  std::vector<BaselineShiftStep> baseline_shifts;
  // The style of the nearest element, this one or an ancestor, that set
  // text-decoration lines: they take its font and paints. Null for none.
  // Its own `decorating` is the next one out, whose lines are drawn too.
  std::shared_ptr<const ComputedStyle> decorating;
  double letter_spacing = 0;
  double word_spacing = 0;
  bool kerning = true;
  double hscale = 1;
  double vscale = 1;
  bool rtl = false;
  std::int32_t digits = 0;
  bool common_ligatures = true;
  bool discretionary_ligatures = false;
  std::uint32_t color = 0xFF000000;
  bool visible = true;
  // What "context-fill" and "context-stroke" stand for: the paints of the
  // shape a marker is drawn on, or of the use element that shows the content.
  bool context_fill_none = true;
  std::uint32_t context_fill_color = 0;
  std::string context_fill_ref;
  bool context_stroke_none = true;
  std::uint32_t context_stroke_color = 0;
  std::string context_stroke_ref;
  // "currentColor" fills and strokes follow the colour of each element below.
  bool fill_current_color = false;
  bool stroke_current_color = false;
};

// Makes `style`'s context paints the fill and stroke of `context`.
void set_context_paint(ComputedStyle& style, const ComputedStyle& context);

// The reading of one paint value (fill, stroke, and the url() of clip-path,
// mask, filter and marker values).
struct PaintValue {
  bool none = false;
  bool current_color = false;
  int context = 0;  // 1 "context-fill", 2 "context-stroke"
  std::string ref;
  bool has_color = false;
  std::uint32_t color = 0xFF000000;
};

// Never fails and never changes the node.
ComputedStyle resolve_style(const ComputedStyle& parent, const Node& element);

namespace renderer {

// Lower-cased property name to trimmed value text.
using StyleDecls = std::unordered_map<std::string, std::string>;

// Declarations of a "style" attribute: split at ';', name and value at the
// first ':'; the last declaration of a name wins.
StyleDecls parseStyle(std::string_view text);

// The declaration of that name, else the value of the element's first
// attribute with that local name when it has a value.
std::optional<std::string> styleOrAttr(const StyleDecls& decls, const Node& element, std::string_view name);

PaintValue parsePaint(std::string_view text);

// The leading number (`fallback` without one), divided by 100 when the
// trimmed text ends with '%'.
double parseNumberOrPercent(std::string_view text, double fallback);
// An opacity: a number, or a percentage, clamped to 0..1; `fallback` for
// anything else (a unit, trailing text).
double opacity_value(std::string_view text, double fallback);

// The element's own "style" declarations.
StyleDecls element_decls(const Node& element);

// Whether the element's "style" text contains the lower-case name in any
// case: a cheap test before parsing it.
bool style_mentions(const Node& element, std::string_view name);

// styleOrAttr over the element's own declarations; the "style" text is only
// parsed when it mentions the name.
std::optional<std::string> property_of(const Node& element, std::string_view name);

// A property that has no presentation attribute: only the element's own
// "style" declaration gives it.
std::optional<std::string> style_property_of(const Node& element, std::string_view name);

// Whether the text, or a tspan below it (through tspan children only),
// paints its fill or stroke with a paint server; `style` is the text's own.
bool textUsesPaintServer(const Node& text, const ComputedStyle& style);

}  // namespace renderer

}  // namespace svgscene
