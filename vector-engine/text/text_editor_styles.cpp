// The text editor's character styles: reading them from area text, keeping
// them in step with edits, reporting, applying and previewing them.

#include <algorithm>
#include <utility>

#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_preparation.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

// A style whose values are all empty counts as plain, and so does an empty list.
bool all_plain(const std::vector<StyleMap>& styles) {
  return std::all_of(styles.begin(), styles.end(), [](const StyleMap& style) {
    return std::all_of(style.begin(), style.end(), [](const auto& entry) { return entry.second.empty(); });
  });
}

bool is_layout_space(std::string_view c) { return c == " " || c == "\t" || c == "\n" || c == "\r"; }

}  // namespace

// Keeps the rule that a text without styling has an empty list, which other methods use as their
// quick test.
void TextEditor::clear_styles_when_plain() {
  if (all_plain(char_styles)) char_styles.clear();
}

// Sets the style on the characters from a up to, but not including, end. The list is first grown
// to the character count, so end must not exceed that count. An empty value removes the key.
void TextEditor::put_style(std::size_t a, std::size_t end, const StyleMap& style) {
  if (char_styles.size() < count()) char_styles.resize(count());
  for (std::size_t i = a; i < end; ++i) {
    for (const auto& [key, value] : style) {
      if (value.empty()) char_styles[i].erase(key);
      else char_styles[i][key] = value;
    }
  }
  clear_styles_when_plain();
}

bool TextEditor::has_runs() const { return !all_plain(char_styles); }

StyleMap TextEditor::char_style_at(std::size_t i) const { return style_ref(i); }

// The list may be empty or shorter than the text, so an index beyond it gets a shared plain style.
// A reference into the list holds only until the list changes.
const StyleMap& TextEditor::style_ref(std::size_t i) const {
  static const StyleMap kPlain;
  return i < char_styles.size() ? char_styles[i] : kPlain;
}

// Prefers the ranges stored on the node and reads the styles from the tspans only if those give
// nothing, including when all stored ranges are plain.
void TextEditor::load_char_styles() {
  char_styles.clear();
  const Node* text = element();
  if (text == nullptr) return;
  const std::vector<CharStyleRange> ranges = parse_char_styles(text->attr("data-wexo-charstyles"));
  if (!ranges.empty()) {
    char_styles.assign(count(), {});
    // Stored ranges count UTF-16 units, the list counts characters. A first character that takes
    // two units puts the second one at unit 2, not 1. The range holding a character's first unit
    // decides its style, and the first such range wins.
    std::size_t units = 0;
    for (std::size_t i = 0; i < count(); ++i) {
      for (const CharStyleRange& r : ranges) {
        if (r.start <= units && units < r.end) {
          char_styles[i] = r.style;
          break;
        }
      }
      units += utf16_units(content, boundaries[i], boundaries[i + 1]);
    }
    clear_styles_when_plain();
  }
  if (char_styles.empty()) adopt_area_span_styles();
}

// Rebuilds the styles from the styled tspans inside the line tspans. Any structure or text it does
// not expect makes it return false with char_styles untouched, since the result is collected in
// locals until the end.
bool TextEditor::adopt_area_span_styles() {
  if (!is_area) return false;
  const Node* text = element();
  if (text == nullptr) return false;
  const double inherited = base_font_size();
  struct Piece {
    std::string text;
    StyleMap style;
  };
  std::vector<Piece> pieces;
  for (const Node& line : text->children) {
    // Text directly between the lines is not part of the story.
    if (line.type == NodeType::text) continue;
    if (line.type != NodeType::element || line.kind != ElementKind::tspan) return false;
    for (const Node& child : line.children) {
      if (child.type == NodeType::text) {
        pieces.push_back({decode_char_refs(child.text), {}});
      } else if (child.type == NodeType::element && child.kind == ElementKind::tspan && is_style_span(child)) {
        std::string piece_text;
        for (const Node& t : child.children) {
          if (t.type == NodeType::text) {
            piece_text = decode_char_refs(t.text);
            break;
          }
        }
        pieces.push_back({std::move(piece_text), span_style(child, inherited)});
      } else {
        return false;
      }
    }
  }
  // With no styled piece that has text there is nothing to adopt, so the matching is skipped.
  if (std::none_of(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.style.empty() && !p.text.empty(); })) {
    return false;
  }

  // Lines leave out the spaces and line feeds they were broken at, so the
  // pieces are matched against the story skipping such characters.
  std::vector<StyleMap> styles(count());
  std::size_t m = 0;
  const auto story_char = [&](std::size_t i) {
    return std::string_view(content).substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
  };
  // For the story "ab cd" broken at its space, the pieces are "ab" and "cd". After "b" the index
  // is at the space, which differs from "c", so it is passed over and keeps a plain style.
  for (const Piece& piece : pieces) {
    for (std::size_t p = 0; p < piece.text.size();) {
      const std::size_t step = utf8_char_length(piece.text, p);
      const std::string_view c = std::string_view(piece.text).substr(p, step);
      p += step;
      while (m < count() && story_char(m) != c && is_layout_space(story_char(m))) ++m;
      // A character that still differs means the lines do not show this story, and guessing could
      // style the wrong characters.
      if (m >= count() || story_char(m) != c) return false;
      if (!piece.style.empty()) styles[m] = piece.style;
      ++m;
    }
  }
  char_styles = std::move(styles);
  clear_styles_when_plain();
  return !char_styles.empty();
}

// Keeps the list in step with an edit that replaced characters at index. New characters take the
// style of the one before them, or at the start of the text that of the first one after the
// removed part. Replacing two characters at 3 by one drops entries 3 and 4 and inserts a copy of
// entry 2.
void TextEditor::splice_char_styles(std::size_t index, std::size_t removed, std::size_t inserted) {
  if (char_styles.empty()) return;
  const std::size_t n = char_styles.size();
  // Copied before the erase, which may remove or shift the entry it comes from.
  StyleMap fresh;
  if (index == 0 || index - 1 >= n) {
    if (index + removed < n) fresh = char_styles[index + removed];
  } else {
    fresh = char_styles[index - 1];
  }
  // Clamped because the list can be shorter than the text.
  const std::size_t from = std::min(index, n);
  const std::size_t to = std::min(n, index + removed);
  if (from < to) char_styles.erase(char_styles.begin() + static_cast<std::ptrdiff_t>(from),
                                   char_styles.begin() + static_cast<std::ptrdiff_t>(to));
  const std::size_t at = std::min(char_styles.size(), index);
  char_styles.insert(char_styles.begin() + static_cast<std::ptrdiff_t>(at), inserted, fresh);
  clear_styles_when_plain();
}

// Joins neighbours of equal style into ranges and writes them with UTF-16 offsets, the form
// load_char_styles reads. Plain characters fall in the gaps between ranges.
std::string TextEditor::encode_char_styles() const {
  if (char_styles.empty() || count() == 0) return {};
  std::vector<CharStyleRange> ranges;
  const std::size_t n = std::min(char_styles.size(), count());
  std::size_t units = 0;  // utf16_offset(j), kept as j advances
  std::size_t at = 0;     // the character `units` belongs to
  // Only moves forward, so the whole text is measured once. Calls must come with growing
  // positions, which is why a range's start is asked for before its end.
  const auto advance_to = [&](std::size_t j) {
    for (; at < j; ++at) units += utf16_units(content, boundaries[at], boundaries[at + 1]);
    return units;
  };
  for (std::size_t j = 0; j < n;) {
    const std::string signature = style_signature(char_styles[j]);
    if (signature.empty()) {
      ++j;
      continue;
    }
    std::size_t e = j + 1;
    while (e < n && style_signature(char_styles[e]) == signature) ++e;
    CharStyleRange range;
    range.start = advance_to(j);
    range.end = advance_to(e);
    range.style = char_styles[j];
    ranges.push_back(std::move(range));
    j = e;
  }
  return write_char_styles(ranges);
}

// Reports what the range shows, with the element's own style filling in what a character does not
// set. An empty range reads the character after the caret, or the last one at the end of the text:
// caret 5 of 5 gives end 5 and first 4. An empty text reports the element's style alone.
StyleMap TextEditor::char_style_report(std::size_t a, std::size_t b) const {
  const StyleMap base = base_char_style(element());
  const std::size_t lo = std::min(a, b);
  const std::size_t hi = std::max(a, b);
  const std::size_t end = std::min(lo < hi ? hi : lo + 1, count());
  const std::size_t first = lo < end ? lo : (end > 0 ? end - 1 : 0);
  StyleMap report;
  bool visited = false;
  for (std::size_t i = first; i < end; ++i) {
    for (std::size_t k = 0; k < kReportKeyCount; ++k) {
      const char* key = kCharStyleKeys[k].key;
      std::string value;
      if (i < char_styles.size()) {
        if (auto own = char_styles[i].find(key); own != char_styles[i].end()) value = own->second;
      }
      if (value.empty()) {
        auto inherited = base.find(key);
        if (inherited != base.end()) value = inherited->second;
      }
      if (!visited) {
        report[key] = std::move(value);
      } else {
        std::string& shown = report[key];
        // A key that has turned mixed stays so, even if a later character matches the first.
        if (shown != kMixedValue && shown != value) shown = kMixedValue;
      }
    }
    visited = true;
  }
  return visited ? report : base;
}

// Ends a running preview by restoring the saved styles, then applies the change for good. The
// restore comes before the range check, so an empty range still ends the preview. Unlike the
// report, this needs a before b; a reversed range changes nothing.
void TextEditor::apply_char_style(std::size_t a, std::size_t b, const StyleMap& style) {
  if (!editable) return;
  if (previewing) {
    char_styles = std::move(saved_char_styles);
    saved_char_styles.clear();
    previewing = false;
    has_goal_x = false;
  }
  const std::size_t end = std::min(b, count());
  if (a >= end) return;
  ensure_tx();
  has_goal_x = false;
  put_style(a, end, style);
  write_back();
}

// Shows a style through the caller's transaction without making it permanent. Everything that can
// refuse is tested before any state changes, so false leaves the editor and the transaction as
// they were.
bool TextEditor::preview_char_style(std::size_t a, std::size_t b, const StyleMap& style, Transaction& txn) {
  if (!editable || tx || style.empty() || (is_area && !area_measure)) return false;
  const std::size_t end = std::min(b, count());
  if (a >= end) return false;
  // Each further preview starts again from the saved styles, so previews do not add up: a size
  // followed by a color shows only the color. The saved copy is made once, at the first preview.
  if (previewing) {
    char_styles = saved_char_styles;
  } else {
    saved_char_styles = char_styles;
    previewing = true;
  }
  has_goal_x = false;
  put_style(a, end, style);
  // The editor writes into the lent transaction and gives it back, ending without one of its own,
  // as the next preview requires.
  tx.emplace(std::move(txn));
  write_back();
  txn = std::move(*tx);
  tx.reset();
  return true;
}

// Restores the editor's styles only. What the preview wrote to the scene belongs to the caller's
// transaction and is left to the caller.
void TextEditor::clear_char_style_preview() {
  if (!previewing) return;
  char_styles = std::move(saved_char_styles);
  saved_char_styles.clear();
  has_goal_x = false;
  previewing = false;
}

}  // namespace svgscene
