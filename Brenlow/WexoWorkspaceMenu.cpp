/*
 * Rebuilds the workspace submenu from the stored list and routes each choice back to the shared
 * palette manager. The handlers capture no pointer to the manager or to a list entry: each one
 * asks for the shared manager again when it fires.
 */
#include "Brenlow/WexoWorkspaceMenu.h"

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "Brenlow/models/palettes/palette_workspaces.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "platform/user_defaults.h"

namespace brenlow {

void fill_workspace_menu(QMenu* menu) {
  // Rows the menu owns are deleted here, and their connections go with them, so refilling doesn't
  // stack up handlers.
  menu->clear();
  WexoPaletteManager& manager = WexoPaletteManager::shared();
  const std::vector<WexoPaletteWorkspace> list = manager.loadWorkspaces();
  const std::string active = manager.defaults().get_string(kActiveWorkspaceKey, "");
  for (const WexoPaletteWorkspace& workspace : list) {
    QAction* row = menu->addAction(QString::fromStdString(workspace.name));
    row->setCheckable(true);
    // The match is by name alone, so two workspaces with the same name would both show as checked.
    row->setChecked(workspace.name == active);
    row->setData(QString::fromStdString(workspace.name));
    // `list` is gone once this function returns, so the handler needs its own copy of the name.
    const std::string name = workspace.name;
    QObject::connect(row, &QAction::triggered, row, [name] { WexoPaletteManager::shared().applyWorkspaceNamed(name); });
  }
  if (!list.empty()) menu->addSeparator();
  QObject::connect(menu->addAction(QStringLiteral("New Workspace\u2026")), &QAction::triggered, menu,
                   [] { WexoPaletteManager::shared().runNewWorkspaceDialog(); });
  QAction* remove = menu->addAction(QStringLiteral("Delete Workspace\u2026"));
  remove->setEnabled(!list.empty());
  QObject::connect(remove, &QAction::triggered, menu, [] { WexoPaletteManager::shared().runDeleteWorkspaceDialog(); });
  menu->addSeparator();
  QObject::connect(menu->addAction(QStringLiteral("Reset Palette Locations")), &QAction::triggered, menu, [] {
    WexoPaletteManager& m = WexoPaletteManager::shared();
    m.confirmResetAllPalettes(m.documentWindow(nullptr));
  });
}

}  // namespace brenlow
