#pragma once

// The menu rows of a document window's own session: Undo and Redo, the
// zoom rows, Lock Guides, Free Transform on its canvas and Help ▸ Tools.

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

WexoMenuRowCommands session_menu_commands();

}  // namespace brenlow
