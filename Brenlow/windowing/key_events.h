#pragma once

// A Qt key press in the terms of the key routing rules: Ctrl is Command, Alt
// is Option and Meta is Control.

#include "Brenlow/models/dialogs/key_routing.h"

class QKeyEvent;

namespace brenlow {

WexoKeyEvent wexo_key_event(const QKeyEvent& event);

}  // namespace brenlow
