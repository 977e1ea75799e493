/*
 * Builds the resolution and layer-mode widgets of the exports and turns their pop-up positions
 * back into values. The accessories are bare views with fixed geometry, while the TIFF and PSD
 * dialogs come from one builder fed with a table of texts. Positions carry the meaning throughout,
 * so the order in which items are added and the function that reads the index must change
 * together. The default TIFF question runs the dialog modally and can be swapped through a static
 * function.
 */
#include "Brenlow/doc-manager/WexoExportAccessories.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstddef>

namespace brenlow {

namespace {

// Localised through the "Export" table; the comment tells translators
// which of two equal English texts they see.
QString accessory_text(const char* english, const char* comment) {
  // The English text doubles as the lookup key, and translate() returns it unchanged when no
  // translation is found.
  return QCoreApplication::translate("Export", english, comment);
}

// The label belongs to `parent`. At y 12 and height 20 its centre is 22, next to a pop-up at y 10
// and height 26 with centre 23, so the two line up.
QLabel* right_label(QWidget* parent, const QString& title, int x, int y, int width) {
  auto* label = new QLabel(title, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(x, y, width, 20);
  return label;
}

QComboBox* dpi_popup(QWidget* parent, int x, int y) {
  auto* popup = new QComboBox(parent);
  for (int dpi : WexoExportAccessories::kDpiChoices) popup->addItem(QString::number(dpi) + " DPI");
  // Position 1 of kDpiChoices is 150; reordering that array moves this default too.
  popup->setCurrentIndex(1);
  popup->setGeometry(x, y, 150, 26);
  return popup;
}

// exec() blocks until the dialog closes, and the answer is read while the dialog still exists.
WexoTiffLayersMode qt_ask_tiff_layers_mode(QWidget* parent) {
  std::unique_ptr<QDialog> dialog = WexoExportAccessories::make_tiff_layers_dialog(parent);
  dialog->exec();
  return WexoExportAccessories::tiff_layers_answer(*dialog);
}

}  // namespace

// A replacement stays in force until reset(). An empty function here would make the next call
// throw std::bad_function_call.
std::function<WexoTiffLayersMode(QWidget*)> WexoExportAccessories::ask_tiff_layers_mode = qt_ask_tiff_layers_mode;

void WexoExportAccessories::reset() { ask_tiff_layers_mode = qt_ask_tiff_layers_mode; }

// Frames are the panel's (y down) of the same places.
WexoExportAccessories::DpiAccessory WexoExportAccessories::dpi_accessory() {
  DpiAccessory accessory;
  // Made without a Qt parent, so the unique_ptr owns it; the raw pop-up pointer is valid only
  // while this view lives.
  accessory.view = std::make_unique<QWidget>();
  accessory.view->setFixedSize(300, 44);
  right_label(accessory.view.get(), accessory_text("Resolution:", "Export DPI"), 12, 12, 88);
  accessory.dpi = dpi_popup(accessory.view.get(), 104, 10);
  return accessory;
}

WexoExportAccessories::TiffAccessory WexoExportAccessories::tiff_export_accessory() {
  TiffAccessory accessory;
  accessory.view = std::make_unique<QWidget>();
  QWidget* view = accessory.view.get();
  view->setFixedSize(360, 76);
  right_label(view, accessory_text("Resolution:", "Export DPI"), 12, 12, 100);
  accessory.dpi = dpi_popup(view, 116, 10);
  right_label(view, accessory_text("Layers:", "Export TIFF layers mode"), 12, 46, 100);
  accessory.layers = new QComboBox(view);
  accessory.layers->addItem(accessory_text("Flatten", "TIFF: single flattened image"));
  accessory.layers->addItem(accessory_text("One layer per layer", "TIFF: a page per document layer"));
  accessory.layers->addItem(accessory_text("One layer per object", "TIFF: a page per object"));
  // Position 2 is "One layer per object" here, which tiff_accessory_mode() reads as perObject.
  accessory.layers->setCurrentIndex(2);
  accessory.layers->setGeometry(116, 44, 230, 26);
  return accessory;
}

// -1, a pop-up without a choice, gives 72, and 9 is clamped to 3 and gives 600.
int WexoExportAccessories::dpi_for_index(int index) {
  return kDpiChoices[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(kDpiChoices.size()) - 1))];
}

// The index can't be cast to the enum: 1 means perLayer here, whose value is 2. Other positions,
// -1 included, count as flattened.
WexoTiffLayersMode WexoExportAccessories::tiff_accessory_mode(int index) {
  if (index == 1) return WexoTiffLayersMode::perLayer;
  if (index == 2) return WexoTiffLayersMode::perObject;
  return WexoTiffLayersMode::flattened;
}

namespace {

// The texts of one layers alert; the pop-up's order and choice are shared.
struct LayersDialogTexts {
  const char* title;
  const char* title_comment;
  const char* message;
  const char* message_comment;
  // Pairs of English text and translator comment. tiff_layers_answer() reads the position, so each
  // table must keep flatten, per object, per layer.
  const char* items[3][2];
  const char* button_comment;
};

constexpr LayersDialogTexts kTiffLayersTexts{
    "Export TIFF",
    "TIFF layers dialog title",
    "Choose how the artwork's layers are written into the TIFF.",
    "TIFF layers dialog message",
    {{"Flatten", "TIFF: single flattened image"},
     {"One layer per object", "TIFF: a page per object"},
     {"One layer per layer", "TIFF: a page per document layer"}},
    "TIFF layers dialog button"};

constexpr LayersDialogTexts kPsdLayersTexts{
    "Export PSD",
    "PSD layers dialog title",
    "Choose how the artwork's layers are written into the PSD.",
    "PSD layers dialog message",
    {{"Flatten", "PSD: single flattened image"},
     {"One layer per object", "PSD: a layer per object"},
     {"One layer per layer", "PSD: a layer per document layer"}},
    "PSD layers dialog button"};

// The dialog is owned by the returned pointer even when it has a Qt parent, so it must be
// destroyed before that parent is.
std::unique_ptr<QDialog> layers_dialog(QWidget* parent, const LayersDialogTexts& texts) {
  auto dialog = std::make_unique<QDialog>(parent);
  dialog->setWindowTitle(accessory_text(texts.title, texts.title_comment));
  auto* column = new QVBoxLayout(dialog.get());
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(8);
  auto* title = new QLabel(accessory_text(texts.title, texts.title_comment), dialog.get());
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  column->addWidget(title);
  auto* message = new QLabel(accessory_text(texts.message, texts.message_comment), dialog.get());
  message->setWordWrap(true);
  column->addWidget(message);
  auto* popup = new QComboBox(dialog.get());
  // tiff_layers_answer() finds the pop-up by this name; without a match it falls back to position
  // 1, per object.
  popup->setObjectName("layers");
  for (const auto& entry : texts.items) popup->addItem(accessory_text(entry[0], entry[1]));
  popup->setCurrentIndex(1);
  popup->setFixedSize(260, 26);
  column->addWidget(popup, 0, Qt::AlignHCenter);
  auto* buttons = new QDialogButtonBox(dialog.get());
  QPushButton* exporting = buttons->addButton(accessory_text("Export", texts.button_comment), QDialogButtonBox::AcceptRole);
  buttons->addButton(accessory_text("Cancel", texts.button_comment), QDialogButtonBox::RejectRole);
  exporting->setDefault(true);
  // The button box only emits signals for its roles; these connections close the dialog and set
  // the result that tells Export from Cancel.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  column->addWidget(buttons);
  return dialog;
}

}  // namespace

std::unique_ptr<QDialog> WexoExportAccessories::make_tiff_layers_dialog(QWidget* parent) {
  return layers_dialog(parent, kTiffLayersTexts);
}

std::unique_ptr<QDialog> WexoExportAccessories::make_psd_layers_dialog(QWidget* parent) {
  return layers_dialog(parent, kPsdLayersTexts);
}

// A dialog that was never run has the result Rejected and so also answers cancelled. After Export,
// position 2 gives perLayer, and anything but 0 or 2 gives perObject.
WexoTiffLayersMode WexoExportAccessories::tiff_layers_answer(const QDialog& dialog) {
  if (dialog.result() != QDialog::Accepted) return WexoTiffLayersMode::cancelled;
  const auto* popup = dialog.findChild<QComboBox*>("layers");
  const int index = popup ? popup->currentIndex() : 1;
  if (index == 0) return WexoTiffLayersMode::flattened;
  if (index == 2) return WexoTiffLayersMode::perLayer;
  return WexoTiffLayersMode::perObject;
}

}  // namespace brenlow
