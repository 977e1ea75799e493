#pragma once

// Edits the model facade makes on whole text elements inside its own undo
// step: Change Case of selected texts, re-writing a text's layout from its
// attributes, and removing character-style keys after a property was set on
// the whole text. All record into the caller's open transaction.

#include <cstdint>
#include <string>
#include <vector>

namespace svgscene {

class Scene;
class TextEditor;
class Transaction;

// Changes the case of every "text" element among the ids: its stored story
// and each line or style span, or its own characters. Appends the ids of the
// texts it changed to `changed` when given. False for an unknown mode or
// when nothing changed.
bool set_text_case(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& mode, Transaction& tx,
                   std::vector<std::uint64_t>* changed);

// Removes every child of the node, one by one in child order.
void remove_children(Scene& scene, Transaction& tx, std::uint64_t id);

// Removes every child of the node, then inserts one text child holding the
// escaped text unless it is empty.
void replace_children_with_text(Scene& scene, Transaction& tx, std::uint64_t id, const std::string& text);

// Writes the editor's text back into the caller's transaction, which lays it
// out again. False for single-line point text and text on a path, for area
// text without a measuring callback, and while the editor's own step is open.
bool text_runs_step(TextEditor& editor, Transaction& tx);

// Removes the keys from every character's style and writes the text back
// into the caller's transaction. False when no style held any of them.
bool strip_char_style_keys(TextEditor& editor, const std::vector<std::string>& keys, Transaction& tx);

}  // namespace svgscene
