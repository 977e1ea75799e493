// The text editor's paragraph styles of area text: the report for the
// Paragraph palette and applying its changes as per-paragraph overrides.

#include <algorithm>

#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {

namespace {

// Uses the same keys as apply_to_record reads. Lengths become text with two decimals, so
// paragraphs that differ by less compare as equal in the report.
ParaStyleMap para_style_map(const AreaParaStyle& p) {
  return {{"align", p.align},
          {"il", format_2dp(p.indent_left)},
          {"ir", format_2dp(p.indent_right)},
          {"ifi", format_2dp(p.indent_first)},
          {"sb", format_2dp(p.space_before)},
          {"sa", format_2dp(p.space_after)},
          {"hy", p.hyphenate != 0 ? "1" : "0"},
          {"lead", p.leading_auto ? "auto" : format_2dp(p.leading)}};
}

// Stores a length override; an empty value clears it.
void set_length(std::optional<double>& field, const std::string& value) {
  if (value.empty()) field.reset();
  else field = leading_number(value);
}

// Changes only the fields whose keys are present. An empty value clears the override, and unknown
// keys are ignored.
void apply_to_record(ParaRecord& r, const ParaStyleMap& style) {
  for (const auto& [key, value] : style) {
    if (key == "align") {
      if (value.empty()) r.align.reset();
      else r.align = value;
    } else if (key == "il") {
      set_length(r.indent_left, value);
    } else if (key == "ir") {
      set_length(r.indent_right, value);
    } else if (key == "ifi") {
      set_length(r.indent_first, value);
    } else if (key == "sb") {
      set_length(r.space_before, value);
    } else if (key == "sa") {
      set_length(r.space_after, value);
    } else if (key == "hy") {
      // Any number other than zero is stored as 1.
      if (value.empty()) r.hyphenate.reset();
      else r.hyphenate = leading_number(value) != 0 ? 1 : 0;
    } else if (key == "lead") {
      // Automatic and fixed leading exclude each other, so both are cleared before one is set. An
      // empty value leaves both cleared.
      r.leading.reset();
      r.leading_auto.reset();
      if (value == "auto") r.leading_auto = true;
      else if (!value.empty()) r.leading = leading_number(value);
    }
  }
}

}  // namespace

// Takes the range ends in either order and covers whole paragraphs. The first paragraph fills the
// report and later ones are compared with it.
ParaStyleMap TextEditor::para_style_report(std::size_t a, std::size_t b) const {
  ParaStyleMap report;
  if (!editable || !is_area) return report;
  const AreaAttrs attrs = area_attrs(node_id);
  const std::size_t first = paragraph_of(std::min(a, b));
  const std::size_t last = paragraph_of(std::max(a, b));
  for (std::size_t k = first; k <= last; ++k) {
    const ParaStyleMap own = para_style_map(attrs.para_style(k));
    if (k == first) {
      report = own;
      continue;
    }
    for (const auto& [key, value] : own) {
      std::string& shown = report[key];
      // Once mixed, a value stays mixed: alignments left, center, left turn mixed at the second
      // paragraph, and the third cannot turn it back.
      if (shown != kMixedValue && shown != value) shown = kMixedValue;
    }
  }
  return report;
}

// Merges the style into the record of each paragraph in the range and writes the records back.
// False means the change could not be applied; true includes the case where it altered nothing.
bool TextEditor::apply_para_style(std::size_t a, std::size_t b, const ParaStyleMap& style) {
  if (!editable || !is_area || !area_measure || style.empty()) return false;
  const Node* text = element();
  if (text == nullptr) return false;
  const std::size_t first = paragraph_of(std::min(a, b));
  const std::size_t last = paragraph_of(std::max(a, b));
  const std::string current = text->attr("data-wexo-para");
  std::vector<ParaRecord> records = parse_para_records(current);
  // Records are found by paragraph number, so the list is padded with empty ones up to the last
  // paragraph touched. Records beyond that are kept.
  if (records.size() <= last) records.resize(last + 1);
  for (std::size_t k = first; k <= last; ++k) apply_to_record(records[k], style);
  const std::string written = write_para_records(records);
  // Compared in encoded form, before a transaction is opened, so a change without effect leaves no
  // edit behind.
  if (written == current) return true;
  ensure_tx();
  has_goal_x = false;
  if (written.empty()) tx->set_attr(node_id, "data-wexo-para", std::nullopt);
  else tx->set_attr(node_id, "data-wexo-para", written);
  write_area_layout();
  return true;
}

}  // namespace svgscene
