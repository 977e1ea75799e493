#pragma once

// Character styles of the text editor: the font and paint properties one
// character carries beyond its text element's own. Point text and text on a
// path keep them as style spans (tspans carrying only style properties); area
// text keeps them in "data-wexo-charstyles", Base64 of a JSON array of ranges
// {"s": start, "e": end, "st": {key: value}} in UTF-16 units of the text.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/node.h"

namespace svgscene {

// Short key to value; a key with an empty value counts as not set.
using StyleMap = std::map<std::string, std::string>;

// One key of a style map and the property it stands for.
struct CharStyleKey {
  const char* key;
  const char* property;  // attribute name, and declaration name when `declared`
  bool declared;         // may appear as a declaration of "style"
};

// In the order "data-wexo-charstyles" writes them. The style report uses all
// but the last ("fsw", the swatch the fill came from).
inline constexpr CharStyleKey kCharStyleKeys[] = {
    {"fill", "fill", false},
    {"ff", "font-family", true},
    {"fs", "font-size", true},           // two-decimal number, no unit
    {"fw", "font-weight", true},
    {"fi", "font-style", true},
    {"td", "text-decoration", true},
    {"bs", "baseline-shift", true},      // "super", "sub", "0" or a two-decimal number
    {"tt", "text-transform", true},
    {"fv", "font-variant", true},
    {"ts", "letter-spacing", true},      // thousandths of an em, six-decimal form
    {"vf", "font-variation-settings", true},
    {"fsw", "fill-swatch", false},
};
inline constexpr std::size_t kReportKeyCount = 11;

// The text shown for a key whose value differs over a selection.
inline constexpr std::string_view kMixedValue = " mixed";

// One range of "data-wexo-charstyles": [start, end) in UTF-16 code units.
struct CharStyleRange {
  std::size_t start = 0;
  std::size_t end = 0;
  StyleMap style;

  bool operator==(const CharStyleRange&) const = default;
};

// A tspan whose attributes and "style" declarations are all style properties
// (fill and the swatch only as attributes; "xml:space" and "style" allowed)
// and which has no element children.
bool is_style_span(const Node& node);

// The style of a style span whose text inherits the font size `inherited`.
// Declarations override attributes. A super- or subscript span's stored size
// is scaled back up by 1/0.583, and left out when that is the inherited size.
StyleMap span_style(const Node& node, double inherited);

// The text element's own values of the eleven report keys, all present; null
// gives the defaults ("16", "normal", "0" and empty texts).
StyleMap base_char_style(const Node* node);

// The style map of every text run below `parent` that holds more than
// blanks, in document order: `inherited` with the non-empty values of the
// style spans around the run laid over it. Only tspans are entered.
void collect_run_styles(const Node& parent, const StyleMap& inherited, double size, std::vector<StyleMap>& out);

// The eleven report keys of a whole text element for the Character palette:
// each run's own value or else the element's, kMixedValue where runs differ.
StyleMap text_char_report(const Node& text);

// key=value; for each set key in key order. Characters with equal signatures
// form one run.
std::string style_signature(const StyleMap& style);

// Empty for an empty value and on any error (the attribute is then ignored
// as a whole); ranges whose start is not below their end are dropped, and a
// negative position counts as 0.
std::vector<CharStyleRange> parse_char_styles(const std::string& value);

// The attribute value of ranges: compact JSON, the twelve keys in table order,
// set values only; Base64 of "[]" for no ranges.
std::string write_char_styles(const std::vector<CharStyleRange>& ranges);

// Re-tints, inside a "data-wexo-charstyles" value, the fill of every range
// whose swatch is `swatch`. False, `out` untouched, when an input is empty,
// the value has no ranges or nothing changed.
bool char_styles_json(const std::string& value, const std::string& swatch, const std::string& fill, std::string& out);

// The attribute when the node exists and the value is not empty; else `fallback`.
std::string attr_or(const Node* node, const char* name, const char* fallback);

// The first "style" declaration of that name with a value, else the
// attribute, else empty.
std::string style_property(const Node* node, const char* name);

// map[key] = the attribute, when the node has it with a value.
void copy_attr_to_style(const Node& node, StyleMap& map, const char* attribute, const char* key);

// The stored forms of "fs", "bs" and "ts" from CSS values ("12pt" gives "12",
// "3px" gives "3"; letter-spacing in em, pt or px becomes thousandths of an
// em of `font_size`, empty when it has no number or the size is not above 0).
std::string normalize_font_size(std::string value);
std::string normalize_baseline_shift(const std::string& value);
std::string tracking_from_letter_spacing(const std::string& value, double font_size);

}  // namespace svgscene
