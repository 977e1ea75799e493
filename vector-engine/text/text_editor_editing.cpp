// The text editor's typing, deleting and Change Case.

#include <algorithm>
#include <utility>

#include "vector-engine/scene/scene.h"
#include "vector-engine/text/case_conversion.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {

// Rebuilds the boundary table with one entry for each UTF-8 character start plus the end of the
// text. Bytes do not change, but character indexes can, so styles, anchor and caret are carried
// over by byte position.
void TextEditor::use_character_boundaries() {
  std::vector<std::size_t> characters;
  characters.reserve(content.size() + 1);
  for (std::size_t p = 0; p < content.size(); p += utf8_char_length(content, p)) characters.push_back(p);
  characters.push_back(content.size());
  if (characters == boundaries) return;
  // Read through the old table, as the same index can mean another byte once the table is
  // replaced.
  const std::size_t anchor_byte = byte_offset(anchor);
  const std::size_t caret_byte = byte_offset(caret);
  if (!char_styles.empty()) {
    std::vector<StyleMap> spread(characters.size() - 1);
    // A cluster that had one style passes it to each of its characters, so a cluster of three
    // gives three equal entries. This lookup also needs the old table and has to come before the
    // swap.
    for (std::size_t i = 0; i + 1 < characters.size(); ++i) spread[i] = style_ref(char_at_byte(characters[i]));
    char_styles = std::move(spread);
  }
  boundaries = std::move(characters);
  anchor = index_at_byte(anchor_byte);
  caret = index_at_byte(caret_byte);
  rebuild_lines();
}

// Replaces bytes p to q and keeps text, boundary table and styles in step. The return value is the
// character index just after the new text. A caller may pass one style for each new character;
// otherwise the styles are spliced by count.
std::size_t TextEditor::replace_bytes(std::size_t p, std::size_t q, std::string_view with,
                                      const std::vector<StyleMap>* styles) {
  // Edits are made on characters, so a cluster the canvas handed in as one
  // character is first split into its characters (its bytes stay).
  use_character_boundaries();
  q = std::min(q, content.size());
  p = std::min(p, q);
  // These indexes and the old count have to be read before the text changes, since the rebuilt
  // table no longer describes the removed part.
  const std::size_t lo = index_at_byte(p);
  const std::size_t hi = index_at_byte(q);
  const std::size_t before = count();
  content.replace(p, q - p, with);
  // The inserted count below follows from the totals: 10 characters before, 2 replaced and 11 now
  // gives 11 + 2 - 10 = 3.
  rebuild_boundaries();
  // Bytes of the new text can join a broken sequence beside it, so the
  // number of new characters is read from the table, not from the text.
  const std::size_t inserted = count() + (hi - lo) >= before ? count() + (hi - lo) - before : 0;
  // The given styles are used only if there is exactly one for each inserted character; a mismatch
  // would shift the styles of the text after it.
  if (styles != nullptr && styles->size() == inserted) {
    // Unstyled text has no entries at all, so it first gets an empty one for each old character;
    // otherwise lo and hi would have nothing to point at.
    if (char_styles.empty()) char_styles.resize(before);
    const auto at = char_styles.begin() + static_cast<std::ptrdiff_t>(std::min(lo, char_styles.size()));
    const auto until = char_styles.begin() + static_cast<std::ptrdiff_t>(std::min(hi, char_styles.size()));
    char_styles.insert(char_styles.erase(at, until), styles->begin(), styles->end());
    clear_styles_when_plain();
  } else {
    splice_char_styles(lo, hi - lo, inserted);
  }
  if (!char_styles.empty()) char_styles.resize(count());
  return lo + inserted;
}

// The common path for typing and deleting: the transaction is opened before the text changes, the
// selection collapses behind the new text, and the result is written back last.
void TextEditor::replace_characters(std::size_t from, std::size_t to, std::string_view with) {
  ensure_tx();
  has_goal_x = false;
  const std::size_t after = replace_bytes(byte_offset(from), byte_offset(to), with);
  anchor = caret = std::min(after, count());
  write_back();
}

void TextEditor::insert_text(const std::string& text) {
  // Empty text is turned away here, so inserting nothing does not delete the selection.
  if (!editable || text.empty()) return;
  replace_characters(std::min(anchor, caret), std::max(anchor, caret), text);
}

void TextEditor::delete_selection() {
  if (!editable || anchor == caret) return;
  replace_characters(std::min(anchor, caret), std::max(anchor, caret), {});
}

void TextEditor::delete_backward() {
  if (!editable) return;
  if (anchor != caret) {
    delete_selection();
    return;
  }
  // With no selection, the character before the caret is removed; at the start of the text there
  // is none and nothing happens.
  const std::size_t c = std::min(caret, count());
  if (c > 0) replace_characters(c - 1, c, {});
}

void TextEditor::delete_forward() {
  if (!editable) return;
  if (anchor != caret) {
    delete_selection();
    return;
  }
  if (!boundaries.empty() && caret < count()) replace_characters(caret, caret + 1, {});
}

bool TextEditor::change_case(const std::string& mode) {
  if (!editable || !is_case_mode(mode)) return false;
  std::size_t lo = std::min(anchor, caret);
  std::size_t hi = std::max(anchor, caret);
  // Without a selection the whole text is converted.
  if (lo == hi) {
    lo = 0;
    hi = count();
  }
  if (lo >= hi) return false;
  const std::size_t p = byte_offset(lo);
  const std::size_t q = byte_offset(hi);
  if (p >= q || q > content.size()) return false;
  std::vector<std::size_t> source_of;
  const std::string converted = convert_case(std::string_view(content).substr(p, q - p), mode, &source_of);
  // Text that already has the requested case returns before a transaction is opened, so no empty
  // edit is left behind.
  if (converted.compare(0, std::string::npos, content, p, q - p) == 0) return false;
  // An edit already in progress is continued, and the case change becomes part of it.
  if (!tx) tx.emplace(scene.begin("Change Case", false));
  has_goal_x = false;

  // The case mappings can change the number of characters (ß gives SS):
  // each new character takes the style of the one it was made from.
  std::vector<StyleMap> styles;
  if (has_runs()) {
    for (std::size_t d = 0; d < converted.size(); d += utf8_char_length(converted, d)) {
      // source_of gives, for a byte of the converted text, the byte of the selected part it came
      // from; adding p turns that into a position in content. For ß, both S characters lead back
      // to the same place and style.
      styles.push_back(style_ref(char_at_byte(p + source_of[d])));
    }
  }
  const std::size_t end = replace_bytes(p, q, converted, has_runs() ? &styles : nullptr);
  // The converted text ends up selected, at its new length, even if nothing was selected before.
  anchor = std::min(index_at_byte(p), count());
  caret = std::min(end, count());
  write_back();
  return true;
}

// Reloads the text from the scene unless an edit is open, which the reload would disturb. Anchor
// and caret keep their character indexes, cut to the new length, and the result tells whether the
// text changed.
bool TextEditor::resync() {
  if (tx) return false;
  const std::string kept = content;
  const std::size_t kept_anchor = anchor;
  const std::size_t kept_caret = caret;
  reloadFromModel();
  anchor = std::min(kept_anchor, count());
  caret = std::min(kept_caret, count());
  return content != kept;
}

}  // namespace svgscene
