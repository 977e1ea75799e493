// The window's table of named edit commands ("tool_cut", "tool_group",
// "tool_opacity_50") that a context menu or an outside request sends: each
// name runs the native action it stands for, and a name the table does not
// know is reported as a road without a native backend. Also the window's
// answers when it becomes main or key.

#include <QApplication>
#include <QMainWindow>

#include <map>
#include <string_view>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/windowing/menu_host.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

// The commands that are the window's own menu rows, run as its menu bar
// would send them.
const std::map<std::string_view, std::string_view>& menu_row_commands() {
  static const std::map<std::string_view, std::string_view> rows{
      {"paste_in_place", "x_paste_in_front"}, {"move_front", "x_bring_to_front"}, {"move_top", "x_bring_to_front"},
      {"move_up", "x_bring_forward"},         {"move_down", "x_send_backward"},   {"move_back", "x_send_to_back"},
      {"move_bottom", "x_send_to_back"},      {"group", "x_group"},               {"ungroup", "x_ungroup"},
      {"topath", "x_convert_to_path"},        {"rulers", "x_view_rulers"},        {"wireframe", "x_toggle_outline"},
  };
  return rows;
}

// The commands that act on the engine's selection, on a later turn.
enum class SelectionCommand { cut, copy, paste, erase, clone };

const std::map<std::string_view, SelectionCommand>& selection_commands() {
  static const std::map<std::string_view, SelectionCommand> commands{{"cut", SelectionCommand::cut},
                                                                     {"copy", SelectionCommand::copy},
                                                                     {"paste", SelectionCommand::paste},
                                                                     {"delete", SelectionCommand::erase},
                                                                     {"clone", SelectionCommand::clone}};
  return commands;
}

void run_selection_command(WexoDocManager& window, SelectionCommand command) {
  // Paste makes its own checks: the pasteboard may hold outside artwork.
  if (command == SelectionCommand::paste) {
    window.roads().vector_edit_roads().paste();
    return;
  }
  if (!window.has_vector_document() || window.has_raster_document()) return;
  WexoSkiaEngine& engine = window.vector().native_engine();
  switch (command) {
    case SelectionCommand::cut:
      window.roads().vector_edit_roads().cut();
      break;
    case SelectionCommand::copy:
      window.roads().vector_edit_roads().copy();
      break;
    case SelectionCommand::erase:
      engine.deleteSelection();
      break;
    case SelectionCommand::clone:
      engine.duplicateSelectionWithOffset(0, 0);
      break;
    case SelectionCommand::paste:
      break;
  }
}

}  // namespace

bool WexoDocManager::perform_native_command(const std::string& name) {
  std::string_view command = name;
  if (command.rfind("tool_", 0) == 0) command.remove_prefix(5);
  if (command.rfind("opacity_", 0) == 0) {
    long long percent = 0;
    if (command.size() > 8 && platform::parse_int(command.substr(8), &percent)) {
      if (skia_engine()) skia_engine()->js_change_attribute_a("opacity", static_cast<double>(percent), true);
      return true;
    }
  }
  if (const auto row = menu_row_commands().find(command); row != menu_row_commands().end()) {
    WexoMenuBarItem item;
    item.action = std::string(row->second);
    if (WexoMenuHost* menus = WexoMenuHost::current(); menus && current_vc())
      menus->performIfEnabled(item, current_vc());
    return true;
  }
  if (const auto found = selection_commands().find(command); found != selection_commands().end()) {
    std::weak_ptr<WexoDocManager> weak = weak_from_this();
    platform::main_queue_post([weak, command = found->second] {
      if (auto self = weak.lock()) run_selection_command(*self, command);
    });
    return true;
  }
  if (command == "undo" || command == "redo") {
    const bool redo = command == "redo";
    if (has_raster_document()) {
      redo ? divuz_redo() : divuz_undo();
    } else if (skia_engine()) {
      redo ? skia_engine()->redoMaster() : skia_engine()->menuUndo();
    }
    return true;
  }
  return false;
}

void WexoDocManager::exec_command(const std::string& name) {
  if (perform_native_command(name)) return;
  utilities::reportDeadPath("skia:exec_command", std::nullopt, name);
  utilities::QiroLogger::shared().warning("exec_command('" + name +
                                          "'): no native backend webview-free — the invoking control must be greyed "
                                          "(GAP-SEL-01)");
}

void WexoDocManager::window_did_become_main() {
  if (!window_observers_installed_) return;
  WexoPaletteHost::shared().setActiveDoc(shared_from_this());
  sync_window_titles();
  undo_position().refreshTitles();
}

void WexoDocManager::window_did_become_key() {
  if (!window_observers_installed_) return;
  focus_canvas();
}

void WexoDocManager::focus_canvas() {
  QWidget* focused = QApplication::focusWidget();
  // A text field of another window keeps its keys.
  if (focused && main_skia_view() && focused->window() != main_skia_view()->window()) return;
  if (main_skia_view()) main_skia_view()->setFocus(Qt::OtherFocusReason);
}

}  // namespace brenlow
