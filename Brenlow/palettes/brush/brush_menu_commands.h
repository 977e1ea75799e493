#pragma once

// Edit ▸ New Brush, Apply Brush to Selection and Define Brush from Selection
// of vector windows: the vector brushes store's operations on the window the
// row was chosen in, each row on only while its operation can act.

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

WexoMenuRowCommands brush_menu_commands();

}  // namespace brenlow
