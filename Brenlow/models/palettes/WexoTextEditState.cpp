/*
 * Resets the published selection values when an edit ends and hands out one process-wide instance
 * that is never deleted.
 */
#include "Brenlow/models/palettes/WexoTextEditState.h"

namespace brenlow {

void WexoTextEditState::endEditing() {
  text_has_selection.set(false);
  text_length.set(0);
  text_sel_tick.set(text_sel_tick() + 1);
}

WexoTextEditState& sharedTextEditState() {
  static WexoTextEditState* state = new WexoTextEditState();
  return *state;
}

}  // namespace brenlow
