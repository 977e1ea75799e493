#pragma once

// The menu rows the application answers itself: new and open, Open Recent,
// Camera Raw import, closing and quitting, the About, Settings, OpenFX store
// and Errors windows, the Scripts and Workspace submenus, the palettes' own
// rows, and the window placement rows.

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

WexoMenuRowCommands app_menu_commands();

}  // namespace brenlow
