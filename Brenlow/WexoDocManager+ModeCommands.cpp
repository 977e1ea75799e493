// The window's Image ▸ Mode road: its prompts and alerts as modal message
// boxes over the window, and what the window refreshes after a conversion.

#include <algorithm>

#include <QMessageBox>
#include <QPushButton>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

// Built once and kept in mode_commands_. The shared raster frame supplies the model, recording and
// error hooks; the hooks added here ask, warn, defer work and refresh the window.
WexoModeCommands& WexoDocManager::mode_commands() {
  if (mode_commands_) return *mode_commands_;
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  WexoModeCommands::Hooks hooks;
  hooks.frame = raster_command().hooks();
  // The result says whether the question was shown, not how it was answered: Cancel also returns
  // true. The confirmed callback runs only for the confirm button, and before this returns. False
  // means the window is gone or a floating dialog is open.
  hooks.ask = [weak](const std::string& title, const std::string& text, const std::string& confirm,
                     std::function<void()> confirmed) {
    auto self = weak.lock();
    if (!self) return false;
    if (self->aux_dialog && !self->aux_dialog->didClose()) return false;
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text));
    QPushButton* yes = box.addButton(QString::fromStdString(confirm), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(yes);
    box.setWindowModality(Qt::ApplicationModal);
    // Blocks in a nested event loop until the box closes. The strong pointer taken above keeps the
    // window alive meanwhile.
    box.exec();
    if (box.clickedButton() == yes) confirmed();
    return true;
  };
  hooks.alert = [](const std::string& message, const std::string& informative) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message),
                    QMessageBox::Ok);
    box.setInformativeText(QString::fromStdString(informative));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  };
  hooks.post = [](std::function<void()> block) { platform::main_queue_post(std::move(block)); };
  hooks.separationSettings = [](skiabridge::WexoDivuzConvertOptions& options) {
    const platform::UserDefaults& defaults = platform::UserDefaults::shared();
    // The conversion clamps each to its range; this only keeps them in 32 bits.
    const auto stored = [&](const char* key, std::int64_t fallback) {
      // Clamped while still 64 bits wide, because narrowing first could wrap a huge stored value
      // into a plausible one. A stored 5000000000 becomes 1000, and -7 becomes -1.
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(defaults.get_int_reading(key, fallback), -1, 1000));
    };
    options.sepGammaX100 = stored("wexo_sep_gamma", 140);
    options.sepInkMaximum = stored("wexo_sep_inkmax", 300);
    options.sepUCAPercent = stored("wexo_sep_uca", 0);
  };
  hooks.documentConverted = [weak] {
    if (auto self = weak.lock()) {
      // The new size is published before the edited mark, undo position and title are refreshed.
      self->sync_canvas_size();
      self->divuz_document_did_change();
    }
  };
  mode_commands_ = WexoModeCommands::create(std::move(hooks));
  return *mode_commands_;
}

}  // namespace brenlow
