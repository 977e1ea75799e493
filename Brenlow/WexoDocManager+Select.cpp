// The window's Select menu and the raster clipboard commands of its Edit
// menu, over the window's raster facade.

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoSelectDialogWidgets.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// An empty text becomes no message at all, so reportFailureTo() can tell a failure without a
// reason from one with a reason.
void report(const std::string& operation, const std::string& message) {
  reportFailureTo(operation, message.empty() ? std::nullopt : std::optional<std::string>(message),
                  [](const std::string& text) { WexoErrorWindow::report(text); });
}

}  // namespace

// Built once and kept in select_commands_. The hooks reach the window through a weak pointer,
// because the window owns the command and a strong one would keep both alive.
WexoSelectCommands& WexoDocManager::select_commands() {
  if (select_commands_) return *select_commands_;
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  WexoSelectCommands::Hooks hooks;
  hooks.frame.model = [weak]() -> std::shared_ptr<skiabridge::WexoDivuzModel> {
    auto self = weak.lock();
    return self ? self->divuz_model : nullptr;
  };
  hooks.frame.isRecording = [] { return WexoActionsStore::shared().isRecording(); };
  hooks.frame.isPlaying = [] { return false; };
  hooks.frame.recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label,
                              bool dialogCapable) {
    WexoActionsStore::shared().recordStepTool(tool, args, label, dialogCapable);
  };
  hooks.frame.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  hooks.defaults = []() -> platform::UserDefaults& { return platform::UserDefaults::shared(); };
  hooks.presentValueDialog = [weak](std::shared_ptr<WexoSelectValueDialog> dialog) {
    if (auto self = weak.lock()) {
      // The title is copied out first. The next call moves the dialog, and the order in which
      // arguments are evaluated is not fixed, so reading the title there could go through an
      // emptied pointer. The picker hook below does the same.
      const std::string title = dialog->title;
      self->present_aux_dialog(new WexoSelectValueDialogWidget(std::move(dialog)), title);
    }
  };
  hooks.presentPickerDialog = [weak](std::shared_ptr<WexoSelectPickerDialog> dialog) {
    if (auto self = weak.lock()) {
      const std::string title = dialog->title;
      self->present_aux_dialog(new WexoSelectPickerDialogWidget(std::move(dialog)), title);
    }
  };
  hooks.closeDialog = [weak] {
    if (auto self = weak.lock()) self->close_aux_dialog();
  };
  // Works on the model it is handed, so it needs no window.
  hooks.toggleQuickMask = [](skiabridge::WexoDivuzModel& model, std::string* error) {
    return model.toggleQuickMask(error);
  };
  select_commands_ = std::make_shared<WexoSelectCommands>(std::move(hooks));
  return *select_commands_;
}

// Copies through the model, either merged or not. A failure is reported and returns early, so the
// log line below records only copies that succeeded.
void WexoDocManager::divuz_copy(bool merged) {
  if (!divuz_model || !divuz_model->hasDocument()) return;
  std::string error;
  if (!divuz_model->copyToPasteboard(merged, &error)) {
    report(merged ? "Copy Merged" : "Copy", error);
    return;
  }
  utilities::WexoDebugLog::log("clipboard", std::string(merged ? "Copy Merged" : "Copy") + " \u2014 " +
                                     WexoSelectCommands::describeSelection(*divuz_model));
}

void WexoDocManager::divuz_cut() {
  if (!divuz_model || !divuz_model->hasDocument()) return;
  std::string error;
  // The stroke colour is read at the moment of the cut and handed to the model as the background
  // colour.
  const std::uint32_t background = hex_to_rgb_default_white(std::string(svg_info_panel_sui_vm->strokeHex.get()));
  if (!divuz_model->cutToPasteboard(background, &error)) report("Cut", error);
}

// Aims the paste at the part of the document now visible. Without a canvas, or when it gives no
// rectangle, the target keeps its default value and the paste still goes ahead.
void WexoDocManager::divuz_paste(int kind) {
  if (!divuz_model || !divuz_model->hasDocument()) return;
  skiabridge::WexoDivuzRect target;
  double rect[4] = {};
  if (skiabridge::WexoSkiaView* view = canvas(); view && view->divuzVisibleDocumentRect(rect))
    target = {rect[0], rect[1], rect[2], rect[3]};
  std::string error;
  // Zero is the failure result here; any other value counts as a successful paste.
  if (divuz_model->pasteKind(kind, target, &error) == 0) {
    static const char* const kNames[] = {"Paste", "Paste Into", "Paste Behind"};
    // The range check protects only the name lookup, as the model has already received the kind
    // unchanged. Kind 2 reports as Paste Behind, while 7 or -1 falls back to Paste.
    report(kNames[kind >= 0 && kind <= 2 ? kind : 0], error);
  }
}

}  // namespace brenlow
