/*
 * Edits text elements inside a transaction that the caller owns. Case changes work directly on the
 * scene's nodes: the new texts are collected first, then each element's children are replaced by
 * one text node. The other two operations go through a TextEditor, which borrows the transaction
 * for a single write-back and must not hold one of its own at that time.
 */
#include "vector-engine/text/text_element_edits.h"

#include <algorithm>
#include <utility>

#include "vector-engine/scene/scene.h"
#include "vector-engine/text/case_conversion.h"
#include "vector-engine/text/styled_runs.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {

namespace {

bool is_named(const Node& node, std::string_view name) {
  return node.type == NodeType::element && local_name(node.tag) == name;
}

// The result has its character references resolved, so it must be escaped again before it goes
// back into the scene.
std::string decoded_content(const Node& node) {
  std::string raw;
  wexo_collect_text(node, raw);
  return decode_char_refs(raw);
}

// A pending replacement, with its text not yet escaped. Notes are gathered before any edit,
// because replacing children alters the nodes being read.
struct CaseNote {
  std::uint64_t id;
  std::string text;
};

// The tspan children whose text changes case.
std::vector<CaseNote> tspan_notes(const Node& text, const std::string& mode) {
  std::vector<CaseNote> notes;
  for (const Node& child : text.children) {
    if (!is_named(child, "tspan")) continue;
    const std::string decoded = decoded_content(child);
    std::string converted = convert_case(decoded, mode);
    if (converted != decoded) notes.push_back({child.id, std::move(converted)});
  }
  return notes;
}

// Runs a write-back of the editor inside the caller's transaction.
void write_back_into(TextEditor& editor, Transaction& tx) {
  // The editor must hold no transaction here. The reset at the end matters, as the guards of later
  // calls test for an open one.
  editor.tx.emplace(std::move(tx));
  editor.write_back();
  tx = std::move(*editor.tx);
  editor.tx.reset();
}

}  // namespace

// The ids are copied out first, since removal changes the list they come from.
void remove_children(Scene& scene, Transaction& tx, std::uint64_t id) {
  const Node* node = scene.find(id);
  if (node == nullptr) return;
  std::vector<std::uint64_t> children;
  children.reserve(node->children.size());
  for (const Node& child : node->children) children.push_back(child.id);
  // Together, so that a text of many lines does not move the later ones once a line.
  tx.remove_each(children);
}

// Takes plain text and escapes it here. An empty text leaves the element without children.
void replace_children_with_text(Scene& scene, Transaction& tx, std::uint64_t id, const std::string& text) {
  if (scene.find(id) == nullptr) return;
  remove_children(scene, tx, id);
  if (!text.empty()) tx.insert(id, 0, make_text_node(xml_escape(text)));
}

// Returns whether any text changed. Ids that are missing or not text elements are passed over, and
// an unknown mode changes nothing. Changed ids are appended to the caller's list, which is not
// cleared.
bool set_text_case(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& mode, Transaction& tx,
                   std::vector<std::uint64_t>* changed) {
  if (!is_case_mode(mode)) return false;
  std::vector<std::uint64_t> texts;
  for (std::uint64_t id : ids) {
    const Node* n = scene.find(id);
    if (n != nullptr && is_named(*n, "text")) texts.push_back(id);
  }
  bool any = false;
  for (std::uint64_t id : texts) {
    const Node* text = scene.find(id);
    if (text == nullptr) continue;
    bool text_changed = false;
    std::vector<CaseNote> notes;
    // With a stored story, both the story and the visible tspans are converted, so the two stay in
    // agreement. Without one, each tspan is converted by itself, and a text with no tspans is
    // treated as one string.
    if (const Attr* story = text->find_attr("data-wexo-text")) {
      // Decoding comes before the conversion so that references are not converted as letters:
      // upper case would otherwise turn "&amp;" into "&AMP;".
      const std::string stored = xml_escape(convert_case(decode_char_refs(story->value), mode));
      notes = tspan_notes(*text, mode);
      if (stored != story->value) {
        tx.set_attr(id, "data-wexo-text", stored);
        text_changed = true;
      }
    } else if (std::any_of(text->children.begin(), text->children.end(),
                           [](const Node& c) { return is_named(c, "tspan"); })) {
      notes = tspan_notes(*text, mode);
    } else {
      const std::string decoded = decoded_content(*text);
      std::string converted = convert_case(decoded, mode);
      if (converted != decoded) notes.push_back({id, std::move(converted)});
    }
    for (const CaseNote& note : notes) replace_children_with_text(scene, tx, note.id, note.text);
    text_changed = text_changed || !notes.empty();
    if (text_changed && changed != nullptr) changed->push_back(id);
    any = any || text_changed;
  }
  return any;
}

// Writes the editor's present state back as one step of the caller's transaction. Area text needs
// its measure function, other text must be multiline.
bool text_runs_step(TextEditor& editor, Transaction& tx) {
  if (!editor.editable || editor.tx) return false;
  if (editor.is_area ? !editor.area_measure : !editor.multiline) return false;
  write_back_into(editor, tx);
  return true;
}

// Removes the given keys from all characters and writes back only if one was found. It refuses
// during a preview, because ending that would restore the saved styles and bring the keys back.
bool strip_char_style_keys(TextEditor& editor, const std::vector<std::string>& keys, Transaction& tx) {
  if (!editor.editable || editor.tx || keys.empty() || editor.char_styles.empty() || editor.previewing) return false;
  if (editor.is_area && !editor.area_measure) return false;
  bool removed = false;
  for (StyleMap& style : editor.char_styles) {
    // The erase stands on the left of the "or" so that it runs for each key; the other way round,
    // it would be skipped after the first hit.
    for (const std::string& key : keys) removed = style.erase(key) > 0 || removed;
  }
  if (!removed) return false;
  // Restores the empty list that stands for a text without styling.
  if (std::all_of(editor.char_styles.begin(), editor.char_styles.end(),
                  [](const StyleMap& style) { return style.empty(); })) {
    editor.char_styles.clear();
  }
  write_back_into(editor, tx);
  // Without the removed styles the characters may sit elsewhere, so the remembered column no
  // longer holds.
  editor.has_goal_x = false;
  return true;
}

}  // namespace svgscene
