#pragma once

// The Help menu's own windows: Korvi Help, Keyboard Shortcuts… and the Send
// Feedback window.

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

WexoMenuRowCommands help_menu_commands();

}  // namespace brenlow
