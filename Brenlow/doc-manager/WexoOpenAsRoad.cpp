/*
 * Opens a file with a reader the user picks instead of the detected one. openAs() shows the panel
 * with a format pop-up and passes file and entry to open_as(), which asks for a pixel description
 * if the entry needs one. The choice is then stored as pending for that path, the shared document
 * controller opens the file, and its completion clears the choice. The order is essential: the
 * choice has to be in place before the open begins.
 */
#include "Brenlow/doc-manager/WexoOpenAsRoad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/windowing/WexoTextPredictions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

namespace {

std::optional<photodoc::HistoricalRawOptions> qt_ask_raw_options() {
  QDialog dialog;
  dialog.setWindowTitle("Raw Options");
  auto* column = new QVBoxLayout(&dialog);
  column->addWidget(new QLabel("Describe the raw pixel data: bytes to skip, dimensions, channels and mode."));
  auto* form = new QFormLayout;
  auto* width = new QLineEdit("512");
  auto* height = new QLineEdit("512");
  auto* channels = new QLineEdit("3");
  auto* header = new QLineEdit("0");
  auto* mode = new QComboBox;
  // Rows are added in the order of raw_mode_list(), so the combo box's index can stand for the
  // mode when the fields are read.
  for (const WexoRawMode& row : raw_mode_list()) mode->addItem(row.title);
  auto* interleaved = new QCheckBox("Interleaved (RGBRGB… rather than planar)");
  form->addRow("Width (px):", width);
  form->addRow("Height (px):", height);
  form->addRow("Channels:", channels);
  form->addRow("Header size (bytes):", header);
  form->addRow("Mode:", mode);
  form->addRow("", interleaved);
  column->addLayout(form);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton("Open", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  column->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The numbers travel as typed text; turning them into options is left to
  // raw_options_from_fields().
  return raw_options_from_fields(width->text().toStdString(), height->text().toStdString(),
                                 channels->text().toStdString(), header->text().toStdString(), mode->currentIndex(),
                                 interleaved->isChecked());
}

}  // namespace

std::function<std::optional<photodoc::HistoricalRawOptions>()> WexoOpenAsRoad::ask_raw_options = qt_ask_raw_options;

void WexoOpenAsRoad::openAs() {
  QFileDialog panel(nullptr, "Open a file, forcing a historical format");
  panel.setOption(QFileDialog::DontUseNativeDialog);
  panel.setFileMode(QFileDialog::ExistingFile);
  const std::vector<WexoHistoricalFormatDesc>& list = open_as_formats();
  auto* accessory = new QWidget;
  auto* line = new QHBoxLayout(accessory);
  line->addWidget(new QLabel("Format:"));
  auto* popup = new QComboBox;
  // One row per entry in list order, because the chosen row later indexes the same list.
  for (const WexoHistoricalFormatDesc& entry : list) popup->addItem(QString::fromStdString(entry.title));
  line->addWidget(popup);
  line->addStretch();
  installSavePanelAccessory(accessory, &panel);
  if (WexoModalDialogSession::run(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  // Qt reports -1 when no row is current, and the clamp turns that into 0. With four entries the
  // result stays within 0 to 3.
  const int index = std::clamp(popup->currentIndex(), 0, static_cast<int>(list.size()) - 1);
  open_as(panel.selectedFiles().front().toStdString(), list[static_cast<std::size_t>(index)]);
}

void WexoOpenAsRoad::open_as(const std::filesystem::path& url, const WexoHistoricalFormatDesc& entry) {
  WexoOpenAsChoice choice;
  choice.format = entry.format;
  choice.nativeUTI = entry.nativeUTI;
  // Only raw data without a type identifier of its own needs a description. Cancelling, or having
  // no function to ask, returns before anything is pending.
  if (entry.format == photodoc::kHistoricalRaw && !entry.nativeUTI) {
    choice.raw = ask_raw_options ? ask_raw_options() : std::nullopt;
    if (!choice.raw) return;
  }
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  // Tested before the choice is stored, since without a controller no completion would run to
  // clear it.
  if (!documents) return;
  set_pending_open_as_choice(url, std::move(choice));
  documents->openDocumentWithContentsOfURL(url, true, [](Document*, bool, const std::string&) {
    clear_pending_open_as_choice();
  });
}

WexoMenuRowCommands WexoOpenAsRoad::menuCommands() {
  WexoMenuRowCommands t;
  // Valid in any window, or with none, because opening a file needs no document.
  const auto always = menu_row_always;
  t["x_open_as"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoOpenAsRoad::openAs(); }, always};
  return t;
}

}  // namespace brenlow
