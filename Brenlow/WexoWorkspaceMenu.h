#pragma once

// Window ▸ Workspace: one row per stored workspace (the one last applied or
// saved checked), then New Workspace…, Delete Workspace… and Reset Palette
// Locations. Filled afresh each time the submenu opens. Main thread only.

class QMenu;

namespace brenlow {

void fill_workspace_menu(QMenu* menu);

}  // namespace brenlow
