/*
 * Decides where a key press goes from the event and a few flags alone, touching no widget. In both
 * functions the tests run in order and the first match wins, with standard handling as the
 * fallback.
 */
#include "Brenlow/models/dialogs/key_routing.h"

namespace brenlow {

WexoDialogKeyAction dialog_key_action(const WexoKeyEvent& e, bool can_cancel, bool can_confirm, bool sheet_attached) {
  // Modifiers and an attached sheet do not stop a cancel; they only hold back the confirm below.
  const bool cancel_key = e.key == WexoKey::escape || e.characters == "\x1b";
  if (can_cancel && cancel_key) return WexoDialogKeyAction::cancel;
  if (can_confirm && !sheet_attached && !e.control && !e.option && !e.command &&
      (e.key == WexoKey::return_key || e.key == WexoKey::keypad_enter)) {
    return WexoDialogKeyAction::confirm;
  }
  return WexoDialogKeyAction::standard;
}

WexoPaletteKeyRoute palette_key_route(const WexoKeyEvent& e, const WexoPaletteKeyContext& c) {
  // Undo and redo are settled before the focus tests below, so a list that owns its key chords
  // does not keep them from the canvas.
  if (e.command && !e.control && !e.option && e.characters == "z") {
    const bool redo = e.shift;
    // Only the direction asked for counts: with a field that can undo but not redo,
    // Shift-Command-Z goes to the canvas.
    const bool text_takes_it = c.editing_text && (redo ? c.text_can_redo : c.text_can_undo);
    if (!text_takes_it && c.has_canvas) return redo ? WexoPaletteKeyRoute::redo_in_canvas : WexoPaletteKeyRoute::undo_in_canvas;
    return WexoPaletteKeyRoute::standard;
  }
  if (c.editing_text || c.owns_list_key_chords || !c.has_canvas) return WexoPaletteKeyRoute::standard;
  if (e.key == WexoKey::delete_backward || e.key == WexoKey::delete_forward) {
    return e.control ? WexoPaletteKeyRoute::standard : WexoPaletteKeyRoute::forward_to_canvas;
  }
  const bool only_command = e.command && !e.shift && !e.control && !e.option;
  if (only_command && (e.characters == "x" || e.characters == "c" || e.characters == "v")) {
    return WexoPaletteKeyRoute::forward_to_canvas;
  }
  return WexoPaletteKeyRoute::standard;
}

}  // namespace brenlow
