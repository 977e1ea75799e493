/*
 * Connects the actions player and the Actions palette's model to the running application.
 * installActionsHost() fills two sets of hooks, one for each, with lambdas and helpers that reach
 * the active window's session, its dispatchers and dialogs, the alerts and the file panels. It
 * also installs an application-wide event filter, which turns function-key presses into a key
 * number and modifier mask and lets the player start the matching action. The hooks resolve the
 * window at the time of the call, so nothing here holds on to a document.
 */
#include "Brenlow/palettes/actions_host.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/actions/WexoActionsPaletteVM.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/window-controller/WexoActionStepDialogs.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/actions_dialogs.h"
#include "Brenlow/windowing/window_order.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

namespace {

// The cast is unchecked: each window given to these hooks must be a WexoWindowSession, as the
// activeWindow hook below supplies. The result is borrowed, and the caller's handle has to keep
// the session alive.
WexoWindowSession* manager_of(const WexoActionsWindow& window) { return static_cast<WexoWindowSession*>(window.get()); }

bool has_raster_document(const WexoActionsWindow& window) {
  WexoWindowSession* doc = manager_of(window);
  // A null window gives false, as does a session whose model is absent or has no document yet.
  return doc != nullptr && doc->raster().divuz_model() && doc->raster().divuz_model()->hasDocument();
}

// Application-modal; the first button is the default.
bool ask(const std::string& message, const std::string& informative, const std::string& first,
         const std::string& second) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message),
                  QMessageBox::NoButton, wexo_main_window());
  box.setInformativeText(QString::fromStdString(informative));
  QPushButton* firstButton = box.addButton(QString::fromStdString(first), QMessageBox::AcceptRole);
  if (!second.empty()) box.addButton(QString::fromStdString(second), QMessageBox::RejectRole);
  box.setDefaultButton(firstButton);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  // True only for the first button. Where a second one exists, Escape presses it through its
  // reject role and so gives false.
  return box.clickedButton() == firstButton;
}

std::optional<std::filesystem::path> file_panel(const std::string& title, bool save, const std::string& proposed) {
  QFileDialog panel(wexo_main_window(), QString::fromStdString(title));
  panel.setOption(QFileDialog::DontUseNativeDialog);
  panel.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet; opening must not. The proposed name is used
  // only for saving, and cancelling either panel gives nullopt.
  panel.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  panel.setNameFilter("Actions (*.json)");
  if (save) panel.selectFile(QString::fromStdString(proposed));
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(panel.selectedFiles().front().toStdString());
}

// Sees key events before the widget they are meant for. Returning true ends the event there, so a
// key that started an action does not reach the focused widget as well.
class ActionShortcutFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A shortcut override comes first; taking it keeps a widget's own
    // shortcut from running the same key.
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Holding the key down starts the action once; the repeats go on to the widget as ordinary
      // key presses.
      if (!key->isAutoRepeat() && handleActionShortcutEvent(*key)) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

bool handleActionShortcutEvent(const QKeyEvent& event) {
  const int key = event.key();
  if (key < Qt::Key_F1 || key > Qt::Key_F35) return false;
  // Qt numbers these keys consecutively, so F1 gives 1 and F5 gives 5. Any key outside F1 to F35
  // has already been turned away.
  const int fkey = key - Qt::Key_F1 + 1;
  // Command is Ctrl, Option is Alt and Control is Meta here.
  const Qt::KeyboardModifiers mods = event.modifiers();
  // Only these four modifiers enter the mask. Others, such as the keypad flag, are ignored so that
  // they cannot spoil a match: Ctrl+Shift+F5 gives key 5 with the command and shift bits.
  unsigned mask = 0;
  if (mods & Qt::ShiftModifier) mask |= kModifierShift;
  if (mods & Qt::ControlModifier) mask |= kModifierCommand;
  if (mods & Qt::AltModifier) mask |= kModifierOption;
  if (mods & Qt::MetaModifier) mask |= kModifierControl;
  return handleActionShortcut(fkey, mask, WexoActionsStore::shared(), WexoActionsPlayer::shared());
}

void installActionsHost() {
  // A second call would add a second event filter, and one key press could then be handled twice.
  static bool installed = false;
  if (installed) return;
  installed = true;

  WexoActionsPlayer::Hooks player;
  player.activeWindow = []() -> WexoActionsWindow {
    // Null when there is no palette manager, so the player has to cope with having no window.
    WexoPaletteManager* palettes = WexoPaletteManager::existing();
    return palettes ? window_session(palettes->activeDoc()) : nullptr;
  };
  player.hasRasterDocument = has_raster_document;
  player.runActionStep = [](const WexoActionsWindow& window, const std::string& tool, const nlohmann::json& args,
                            std::function<void(const nlohmann::json&)> reply) {
    // Takes shared ownership for the length of the call. The step may finish later; its result
    // then comes through `reply`, unlike the dispatch hook below, which returns it directly.
    std::shared_ptr<WexoWindowSession> doc = std::static_pointer_cast<WexoWindowSession>(window);
    doc->roads().mcp_tool_roads().bq_dispatch_async(tool, args, std::move(reply));
  };
  player.dispatch = [](const WexoActionsWindow& window, const std::string& tool, const nlohmann::json& args) {
    return manager_of(window)->roads().mcp_tool_roads().dispatch(tool, args);
  };
  player.openStepDialog = [](const WexoActionsWindow& window, const WexoActionsStepInfo& step,
                             const std::shared_ptr<WexoActionsOnce>& once) {
    WexoWindowSession* doc = manager_of(window);
    // One auxiliary dialog per window: the step's replaces any open one.
    if (doc->dialogs().aux_dialog() && !doc->dialogs().aux_dialog()->didClose()) doc->dialogs().close_aux_dialog();
    // The targets are plain pointers into this window's session and own nothing, so they are good
    // only while the session lives.
    WexoActionStepDialogTargets targets;
    targets.adjust = &doc->roads().raster_command_roads().adjustCommands();
    targets.filters = &doc->roads().filter_roads().filterRun();
    targets.gallery = &doc->roads().filter_roads().filterGallery();
    return openActionStepDialog(step, targets, once);
  };
  player.stopAlert = [](const std::string& message, bool allowContinue) {
    // The answer means "go on playing". Without permission to continue the alert has one button,
    // whose click would make ask() return true; the comma expression discards that and answers
    // false.
    return allowContinue ? ask("Stop", message, "Continue", "Stop") : (ask("Stop", message, "Stop", ""), false);
  };
  player.confirmImageServer = [](const std::string& setName, const std::string& actionName) {
    return ask("Send the document to the image server?",
               "\u201c" + actionName + "\u201d of the loaded set \u201c" + setName +
                   "\u201d sends the document to the AI image server. Play it?",
               "Play", "Cancel");
  };
  player.reportError = [](const std::string& message) { WexoErrorWindow::report(message); };
  WexoActionsPlayer::shared().setHooks(std::move(player));

  WexoActionsPaletteVM::Hooks vm;
  vm.nameDialog = presentActionsNameDialog;
  vm.optionsDialog = presentActionsOptionsDialog;
  vm.insertStopDialog = presentActionsInsertStopDialog;
  vm.alert = ask;
  vm.savePanel = [](const std::string& title, const std::string& proposed) { return file_panel(title, true, proposed); };
  vm.openPanel = [](const std::string& title) { return file_panel(title, false, {}); };
  vm.reportError = [](const std::string& message) { WexoErrorWindow::report(message); };
  WexoActionsPaletteVM::shared().setHooks(std::move(vm));

  // The filter is a child of the application object and goes with it, so the application must
  // exist before this runs.
  qApp->installEventFilter(new ActionShortcutFilter(qApp));
}

}  // namespace brenlow
