// Image ▸ Mode ▸ Color Table of WexoModeCommands: the dialog, its file
// panels and the one step that replaces the table.
#include <string_view>

#include "Brenlow/models/dialogs/WexoColorTableDialog.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"

namespace brenlow {

// The edit row opens the dialog. Other rows are taken as preset names, and applyColorTableRow
// ignores those it does not know.
void WexoModeCommands::colorTableCommand(const std::string& row) {
  if (row == "color-table-edit") return showColorTable();
  applyColorTableRow(row);
}

// Common end of the preset rows and the dialog. The model may refuse the table; then the reason is
// reported and documentConverted does not run. The name is used for the log alone.
bool WexoModeCommands::applyColorTable(const std::vector<std::uint8_t>& table, const std::string& name) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return false;
  std::string reason;
  if (!model->modes().setColorTable(table, &reason)) {
    if (hooks_.frame.reportError)
      hooks_.frame.reportError("Color Table: " + (reason.empty() ? std::string("the palette was refused") : reason));
    return false;
  }
  if (hooks_.documentConverted) hooks_.documentConverted();
  utilities::WexoDebugLog::log("mode", "Color Table \u2192 " + name);
  return true;
}

void WexoModeCommands::showColorTable() {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  std::weak_ptr<WexoModeCommands> weak = weak_from_this();
  WexoColorTableDialog::Inputs inputs;
  inputs.initial = model->modes().colorTable();
  inputs.initialPreset = model->modes().matchingPresetTableName();
  inputs.presetNames = skiabridge::ModesAndProfiles::presetTableNames();
  inputs.presetBytes = [](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    std::vector<std::uint8_t> bytes = skiabridge::ModesAndProfiles::presetTable(name);
    // An empty byte list stands for a preset that is not available, and becomes nullopt so that
    // the dialog cannot take it for a table.
    if (bytes.empty()) return std::nullopt;
    return bytes;
  };
  // The document is looked up again by applyColorTable, so one that closed while the dialog was up
  // is not touched.
  inputs.onApply = [weak](const std::vector<std::uint8_t>& table) {
    auto self = weak.lock();
    if (!self) return;
    if (self->hooks_.closeDialog) self->hooks_.closeDialog();
    self->applyColorTable(table, "Edit Table");
  };
  inputs.onCancel = [weak] {
    auto self = weak.lock();
    if (self && self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  auto dialog = std::make_shared<WexoColorTableDialog>(std::move(inputs));
  std::weak_ptr<WexoColorTableDialog> weakDialog = dialog;
  // The dialog keeps its own closures; these reach it weakly so that it
  // does not hold itself.
  dialog->setFileRoads(
      [weak, weakDialog](std::function<void(const std::vector<std::uint8_t>&)> loaded) {
        auto self = weak.lock();
        if (!self) return;
        // A read failure is shown inside the dialog through showValidation, not through the
        // window's error hook.
        self->loadColorTableFile(std::move(loaded), [weakDialog](const std::string& sentence) {
          if (auto d = weakDialog.lock()) d->showValidation(sentence);
        });
      },
      [weak](const std::vector<std::uint8_t>& table) {
        if (auto self = weak.lock()) self->saveColorTableFile(table);
      });
  // Without this hook nothing else owns the dialog, and it is destroyed when the method returns.
  if (hooks_.presentColorTable) hooks_.presentColorTable(dialog);
}

// Ends in one of three ways: a cancelled panel calls neither callback, a failed read calls
// unreadable with a sentence naming the file, and a successful read passes the raw bytes to
// loaded. Their content is not checked here.
void WexoModeCommands::loadColorTableFile(std::function<void(const std::vector<std::uint8_t>&)> loaded,
                                          std::function<void(const std::string&)> unreadable) {
  if (!hooks_.chooseColorTableToLoad) return;
  const std::optional<std::filesystem::path> path = hooks_.chooseColorTableToLoad("Load Color Table");
  if (!path) return;
  std::vector<std::uint8_t> bytes;
  // The cap is handed to the reader to bound how much of a wrongly chosen file is taken in.
  if (!platform::read_file(*path, &bytes, nullptr, kMaxColorTableFileBytes)) {
    if (unreadable) unreadable("\u201c" + path->filename().string() + "\u201d could not be read.");
    return;
  }
  if (loaded) loaded(bytes);
}

// Writes the table's bytes as they are, with no header added. A cancelled panel ends quietly,
// while a failed write is reported with the platform's reason, or with the file name when there is
// none.
void WexoModeCommands::saveColorTableFile(const std::vector<std::uint8_t>& table) {
  if (!hooks_.chooseColorTableToSave) return;
  const std::optional<std::filesystem::path> path = hooks_.chooseColorTableToSave("Save Color Table", "Color Table.act");
  if (!path) return;
  std::string reason;
  // The view points into the table without copying it, so the table must stay unchanged during the
  // write.
  if (platform::write_file_atomically(
          *path, std::string_view(reinterpret_cast<const char*>(table.data()), table.size()), &reason, platform::kUserFileMode))
    return;
  if (hooks_.frame.reportError)
    hooks_.frame.reportError("Save Color Table: " +
                             (reason.empty() ? "\u201c" + path->filename().string() + "\u201d could not be written." : reason));
}

}  // namespace brenlow
