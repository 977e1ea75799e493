// The frame of the window's raster commands and how they report refusals.

#include <QMessageBox>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/window-controller/failure_reporting.h"

namespace brenlow {

// Returns a new command by value on each call and caches nothing. Other commands also call it just
// to copy its hooks, so what is set here is shared by image geometry and mode conversion.
WexoRasterCommand WexoDocManager::raster_command() {
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  WexoRasterCommand::Hooks hooks;
  // The model is fetched at call time, so one created after the hooks were built is still found.
  // The result is null when there is no window or no model.
  hooks.model = [weak]() -> std::shared_ptr<skiabridge::WexoDivuzModel> {
    auto self = weak.lock();
    return self ? self->divuz_model : nullptr;
  };
  hooks.previewEnded = [weak] {
    if (auto self = weak.lock()) {
      self->divuz_is_processing = false;
      self->doc_state_memo_.reset();
    }
  };
  hooks.isRecording = [] { return WexoActionsStore::shared().isRecording(); };
  // No actions player runs steps yet.
  hooks.isPlaying = [] { return false; };
  hooks.recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label,
                        bool dialogCapable) { WexoActionsStore::shared().recordStepTool(tool, args, label, dialogCapable); };
  hooks.reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  return WexoRasterCommand(std::move(hooks));
}

// Only supplies the Errors window as the place to write to; reportFailureTo() handles the
// operation and the optional message.
bool WexoDocManager::reportFailure(const std::string& operation, const std::optional<std::string>& message) {
  return reportFailureTo(operation, message, [](const std::string& text) { WexoErrorWindow::report(text); });
}

void WexoDocManager::showLayerNotChangedAlert(const std::string& operation, const std::string& message) {
  // Both texts come from the helper. The main one serves as box title and body, the other goes
  // below it, and the call blocks until the box is dismissed.
  const WexoLayerNotChangedAlert texts = layerNotChangedAlert(operation, message);
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(texts.message), QString::fromStdString(texts.message),
                  QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(texts.informative));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace brenlow
