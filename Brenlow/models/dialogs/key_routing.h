#pragma once

// Where a key typed in a dialog or a palette goes. Modifiers carry the
// design's names: Command is Ctrl, Option is Alt and Control is Meta on
// Linux.

#include <string>

namespace brenlow {

enum class WexoKey { escape, return_key, keypad_enter, delete_backward, delete_forward, other };

struct WexoKeyEvent {
  WexoKey key = WexoKey::other;
  // The characters the key types without modifiers, lower-cased.
  std::string characters;
  bool shift = false;
  bool control = false;
  bool option = false;
  bool command = false;
};

enum class WexoDialogKeyAction { cancel, confirm, standard };

// Escape cancels a dialog that can be cancelled. Return or keypad Enter
// confirm one that has a confirm action unless Control, Option or Command is
// held (Shift+Return confirms) or a sheet is attached.
WexoDialogKeyAction dialog_key_action(const WexoKeyEvent& event, bool can_cancel, bool can_confirm,
                                      bool sheet_attached);

enum class WexoPaletteKeyRoute { standard, undo_in_canvas, redo_in_canvas, forward_to_canvas };

struct WexoPaletteKeyContext {
  // A text field of the palette is being edited.
  bool editing_text = false;
  bool text_can_undo = false;
  bool text_can_redo = false;
  // The focused list handles Delete and Command-X, C and V itself.
  bool owns_list_key_chords = false;
  // The active document window has a canvas.
  bool has_canvas = false;
};

// Command-Z and Shift-Command-Z undo and redo the document unless the field
// being edited can take them; Delete, Forward Delete (without Control) and
// Command-X, C, V go to the canvas unless a field or a list has the focus.
WexoPaletteKeyRoute palette_key_route(const WexoKeyEvent& event, const WexoPaletteKeyContext& context);

}  // namespace brenlow
