#pragma once

// Style sheets of SVG text turned into presentation attributes, by splicing
// the text (no tree is built): rules of every <style> element are matched
// against the start tags, the winning declarations written as attributes
// (or, for "!important" ones that must beat an inline style, appended to the
// "style" attribute), the <style> elements and class attributes removed.
// The entities of an internal DOCTYPE subset are expanded on the way.
// Never fails; runs on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgexport {

struct FlattenCssResult {
  std::string text;  // a copy of the input when nothing was rewritten
  std::int32_t rules_read = 0;
  std::int32_t rules_usable = 0;
  std::int32_t skipped = 0;  // at-rules plus rules with an unsupported selector
  std::int32_t elements_changed = 0;
  std::int32_t values_applied = 0;
  std::int32_t classes_removed = 0;
  std::int32_t entities_expanded = 0;
  bool doctype_removed = false;
  std::vector<std::string> warnings;  // one line per skipped at-rule or rule, in reading order
  bool changed = false;
};

struct CssDeclaration {
  std::string name;   // lower case
  std::string value;  // trimmed, without its "!important"
  bool important = false;
};

// Offsets are bytes into the scanned text; name and value view that text
// and are valid while it lives.
struct ScannedAttribute {
  std::string_view name;   // as written, prefix included
  std::string_view value;  // raw, not unescaped
  std::size_t name_offset = 0;
  std::size_t end_offset = 0;
  std::size_t value_begin = 0;
  std::size_t value_end = 0;
  bool quoted = false;
  char quote = '"';
};

struct TextEdit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string replacement;
};

// Expanded entity text beyond this many bytes is left as references.
inline constexpr std::size_t kMaxEntityExpansion = std::size_t(8) << 20;

FlattenCssResult flatten_css(const std::string& text);

// The declarations of a rule body or "style" attribute whose property is one
// that is applied as a presentation attribute, in order.
std::vector<CssDeclaration> parse_declarations(std::string_view body);

// Reads the attributes of one start tag between two offsets.
void scan_attributes(std::string_view text, std::size_t from, std::size_t to, std::vector<ScannedAttribute>* out);

// Applies non-overlapping edits to a copy of the text in one pass; an edit
// outside the text, or reversed, is left out.
std::string apply_text_edits(std::string_view text, std::vector<TextEdit> edits);

}  // namespace svgexport
