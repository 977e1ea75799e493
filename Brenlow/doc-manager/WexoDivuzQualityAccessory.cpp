/*
 * Builds the options panel that sits inside a save dialog for raster images and keeps it in step
 * with the format being saved. The constructor creates the rows once, and apply_format then shows,
 * hides and fills them for the current format. A pick in the pop-up or in the dialog's own filter
 * list goes through format_changed, which settles the final format and hands it to apply_format.
 * The other handlers write the user's choice to the stored settings at once, so there is no
 * separate commit step. Most of them do nothing until current_ holds a format.
 */
#include "Brenlow/doc-manager/WexoDivuzQualityAccessory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Brenlow/models/settings/WexoTIFFOptions.h"
#include "Brenlow/views/WexoDivuzSavePreviewView.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/WexoDivuzSaveWarning.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

using skiabridge::WexoDivuzSaveFormat;

platform::UserDefaults& accessory_defaults() { return platform::UserDefaults::shared(); }

// Type identifiers count as equal whatever their letter case, so a caller's spelling need not
// match the list's.
bool same_type(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

QLabel* right_label(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// The fixed width together with word wrap makes a long note grow downwards instead of widening the
// dialog. The font is scaled from the label's own, so 10 pt becomes 8.5 pt.
QLabel* note_label(QWidget* parent) {
  auto* note = new QLabel(parent);
  QFont small = note->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  note->setFont(small);
  note->setForegroundRole(QPalette::PlaceholderText);
  note->setWordWrap(true);
  note->setFixedWidth(260);
  return note;
}

// A row of an indent (or label) and its content, 8 apart.
QWidget* row_of(QWidget* parent, QWidget* label, std::initializer_list<QWidget*> content) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // Adding a widget to the layout also moves it under `row`, whatever parent it was made with.
  // That is why hiding a row later hides its label and controls together.
  layout->addWidget(label);
  for (QWidget* widget : content) layout->addWidget(widget);
  // Takes up the spare width, so the controls stay packed to the left beside the label.
  layout->addStretch();
  return row;
}

QWidget* stacked(QWidget* parent, QWidget* top, QWidget* below) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(top);
  layout->addWidget(below);
  return box;
}

}  // namespace

// Turns the stored quality fraction into a slider level from 0 to 12: 0.8 gives 9.6, hence level
// 10. Rounding rather than truncating keeps a product that lands just under a whole level from
// dropping to the one below.
int WexoDivuzQualityAccessory::stored_level() {
  return static_cast<int>(std::lround(skiabridge::divuz_jpeg_quality() * 12.0));
}

// Builds the rows, connects the signals, then applies the starting format, in that order. The
// session is held weakly, so the panel does not keep a document alive. With no format to be found
// at all it returns early, leaving current_ empty.
WexoDivuzQualityAccessory::WexoDivuzQualityAccessory(std::vector<WexoDivuzSaveFormat> formats,
                                                     const std::optional<std::string>& selectedType,
                                                     const std::shared_ptr<skiabridge::RasterSession>& model,
                                                     const std::filesystem::path& file, FormatChange onFormatChange)
    : view_(std::make_unique<QWidget>()),
      formats_(std::move(formats)),
      on_format_change_(std::move(onFormatChange)),
      model_(model) {
  // The proof is read once, here. The bake row's visibility depends on this reading for as long as
  // the panel lives.
  if (model) active_proof_ = skiabridge::WexoDivuzProofBake::active(*model);
  // Any readable look or profile changes what the file shows.
  proof_changes_pixels_ = model && active_proof_ && (!active_proof_->profile.empty() || !active_proof_->lookPath.empty());

  QWidget* root = view_.get();
  root->setObjectName("rasterSaveAccessory");
  auto* stack = new QVBoxLayout(root);
  stack->setContentsMargins(16, 10, 16, 12);
  stack->setSpacing(8);
  stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Preview and info label exist only for a document with a session, hence the null test on
  // previewPlate in apply_format.
  if (model) {
    previewPlate = new WexoDivuzSavePreviewView(root);
    infoLabel = divuz_save_info_label(*model, file, root);
    auto* plate_column = new QVBoxLayout;
    plate_column->setSpacing(4);
    plate_column->addWidget(previewPlate, 0, Qt::AlignHCenter);
    plate_column->addWidget(infoLabel, 0, Qt::AlignHCenter);
    stack->addLayout(plate_column);
    previewPlate->load_preview(model);
  }

  QLabel* format_label = right_label("Format:", root);
  formatPopup = new QComboBox(root);
  formatPopup->setMinimumWidth(220);
  // Items are added in the order of formats_, so a pop-up index is also an index into formats_;
  // the searches below and in the filter handler rely on it. The identifier travels as item data
  // for format_changed to read.
  for (const WexoDivuzSaveFormat& row : formats_)
    formatPopup->addItem(QString::fromStdString(row.title), QString::fromStdString(row.uti));
  stack->addWidget(row_of(root, format_label, {formatPopup}));

  QLabel* quality_label = right_label("Quality:", root);
  slider = new QSlider(Qt::Horizontal, root);
  slider->setRange(0, 12);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  slider->setFixedWidth(160);
  // Set before valueChanged is connected, so showing the stored level does not write it back.
  slider->setValue(stored_level());
  readout = new QLabel(root);
  readout->setFixedWidth(96);
  qualityRow = row_of(root, quality_label, {slider, readout});
  stack->addWidget(qualityRow);

  // Every control after the labels starts at the same x.
  const int indent = std::max(quality_label->sizeHint().width(), format_label->sizeHint().width());
  // With no text this gives a blank label of the common width, which lines a check box up under
  // the pop-up and slider.
  auto indent_label = [root, indent](const char* text = "") {
    QLabel* label = right_label(text, root);
    label->setFixedWidth(indent);
    return label;
  };
  // These two labels were already placed in their rows, as their own size hints were needed to
  // find the common width.
  quality_label->setFixedWidth(indent);
  format_label->setFixedWidth(indent);

  losslessCheck = new QCheckBox("Lossless", root);
  losslessRow = row_of(root, indent_label(), {losslessCheck});
  stack->addWidget(losslessRow);
  gainMapCheck = new QCheckBox("Include HDR gain map", root);
  gainMapNote = note_label(root);
  gainMapRow = row_of(root, indent_label(), {stacked(root, gainMapCheck, gainMapNote)});
  stack->addWidget(gainMapRow);
  depthPopup = new QComboBox(root);
  depthPopup->setMinimumWidth(120);
  depthRow = row_of(root, indent_label("Bit Depth:"), {depthPopup});
  stack->addWidget(depthRow);
  logCheck = new QCheckBox("Log (Cineon printing density)", root);
  logCheck->setToolTip(
      "Describes the samples as logarithmic printing density in the file header (reference black 95, reference white "
      "685). The pixels are not converted.");
  logRow = row_of(root, indent_label(), {logCheck});
  stack->addWidget(logRow);
  bakeCheck = new QCheckBox("Bake Color Proof (save as sRGB)", root);
  bakeCheck->setToolTip(
      "The file is written with the look you are seeing already applied, converted to sRGB and tagged sRGB. Your "
      "document keeps its own pixels and its own profile.");
  bakeNote = note_label(root);
  bakeRow = row_of(root, indent_label(), {stacked(root, bakeCheck, bakeNote)});
  stack->addWidget(bakeRow);

  // `activated` and `clicked` fire for user actions only, not for setCurrentIndex or setChecked.
  // apply_format can therefore refill these controls without setting off the handlers that store
  // choices.
  connect(formatPopup, &QComboBox::activated, this, [this](int) { format_changed(); });
  connect(slider, &QSlider::valueChanged, this, [this](int) { quality_changed(); });
  connect(losslessCheck, &QCheckBox::clicked, this, [this] { lossless_changed(); });
  connect(gainMapCheck, &QCheckBox::clicked, this, [this] { gain_map_changed(); });
  connect(depthPopup, &QComboBox::activated, this, [this](int) { depth_changed(); });
  connect(logCheck, &QCheckBox::clicked, this, [this] { log_changed(); });
  connect(bakeCheck, &QCheckBox::clicked, this, [this] { bake_changed(); });
  // Lets eventFilter see the view being shown, the moment at which an enclosing dialog can be
  // found.
  root->installEventFilter(this);

  const WexoDivuzSaveFormat* initial = nullptr;
  // The requested type wins if it is in the list; otherwise the first offered format is used, and
  // only when none is offered the first available one.
  if (selectedType) {
    for (const WexoDivuzSaveFormat& row : formats_) {
      if (same_type(row.uti, *selectedType)) {
        initial = &row;
        break;
      }
    }
  }
  if (!initial && !formats_.empty()) initial = &formats_.front();
  if (!initial && !WexoDivuzSaveFormat::available().empty()) initial = &WexoDivuzSaveFormat::available().front();
  if (!initial) return;
  const WexoDivuzSaveFormat chosen = *initial;
  // If the format came from available(), formats_ is empty, so this loop finds nothing and the
  // pop-up stays empty.
  for (std::size_t i = 0; i < formats_.size(); ++i) {
    if (formats_[i].uti == chosen.uti) {
      formatPopup->setCurrentIndex(static_cast<int>(i));
      break;
    }
  }
  refresh_readout();
  // The view has no parent yet, so panel() returns null and the dialog part is skipped until the
  // Show event. The format callback does run here, before the constructor has returned, so it must
  // not depend on a finished accessory.
  apply_format(chosen, false);
}

// view_ is destroyed after this body, along with the other members. Without removing the filter,
// events sent during its teardown could reach eventFilter while it reads members that are already
// gone.
WexoDivuzQualityAccessory::~WexoDivuzQualityAccessory() {
  if (view_) view_->removeEventFilter(this);
}

// Climbs from the view's parent to the nearest enclosing file dialog. The result is null while the
// view is not installed in one, and callers must allow for that.
QFileDialog* WexoDivuzQualityAccessory::panel() const {
  for (QObject* up = view_->parent(); up != nullptr; up = up->parent()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(up)) return dialog;
  }
  return nullptr;
}

bool WexoDivuzQualityAccessory::eventFilter(QObject* watched, QEvent* event) {
  // The panel exists only once the view is installed: the type follows then.
  if (watched == view_.get() && event->type() == QEvent::Show && current_) {
    // A copy, so the row stays the same throughout even if current_ is replaced while the dialog
    // is being changed.
    const WexoDivuzSaveFormat row = *current_;
    if (QFileDialog* dialog = panel()) {
      for (const QString& filter : dialog->nameFilters()) {
        // Matching the title plus " (" keeps one title from catching a longer one: "JPEG" does not
        // match a filter that begins "JPEG 2000 (".
        if (filter.startsWith(QString::fromStdString(row.title) + " (")) dialog->selectNameFilter(filter);
      }
      if (!row.ext.empty()) dialog->setDefaultSuffix(QString::fromStdString(row.ext));
      // A type chosen in the panel's own list is the format saved: the
      // pop-up, the options and the name's extension follow it.
      if (followed_panel_ != dialog) {
        followed_panel_ = dialog;
        connect(dialog, &QFileDialog::filterSelected, this, [this](const QString& filter) {
          for (std::size_t i = 0; i < formats_.size(); ++i) {
            if (!filter.startsWith(QString::fromStdString(formats_[i].title) + " (")) continue;
            // A filter for the format already shown changes nothing, which also stops a loop if
            // the dialog reports a selection that apply_format made itself.
            if (formatPopup->currentIndex() == static_cast<int>(i)) return;
            // Moving the index in code does not emit `activated`, so format_changed has to be
            // called by hand.
            formatPopup->setCurrentIndex(static_cast<int>(i));
            format_changed();
            return;
          }
        });
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

// Makes `row` the current format and brings dialog, rows and preview in line with it. `rename` is
// true only when the user picked a type, so opening the panel or toggling Lossless leaves the
// typed name alone.
void WexoDivuzQualityAccessory::apply_format(const WexoDivuzSaveFormat& row, bool rename) {
  current_ = row;
  if (QFileDialog* dialog = panel()) {
    for (const QString& filter : dialog->nameFilters()) {
      if (filter.startsWith(QString::fromStdString(row.title) + " (")) dialog->selectNameFilter(filter);
    }
    if (!row.ext.empty()) dialog->setDefaultSuffix(QString::fromStdString(row.ext));
    if (rename && !row.ext.empty()) {
      if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) {
        const std::filesystem::path typed = field->text().toStdString();
        // With the extension "tif", "sunset.png" becomes "sunset.tif", and a plain "sunset" gets
        // the extension added.
        const std::string stem = typed.has_extension() ? typed.stem().string() : typed.string();
        field->setText(QString::fromStdString(stem + "." + row.ext));
      }
    }
  }
  qualityRow->setVisible(row.needsQuality);
  losslessRow->setVisible(row.supportsLossless);
  // A stored lossless choice counts only where the format supports it, so it cannot disable the
  // slider for another format. While it is on, the quality level has no use and is greyed out.
  const bool lossless = row.supportsLossless && skiabridge::divuz_lossless(row);
  losslessCheck->setChecked(lossless);
  slider->setEnabled(!lossless);
  readout->setEnabled(!lossless);
  gainMapRow->setVisible(row.supportsGainMap);
  // Locked for this call only; if the session has gone, headroom reads as false.
  const std::shared_ptr<skiabridge::RasterSession> model = model_.lock();
  if (row.supportsGainMap) {
    // No writer here encodes an ISO gain map, so the box never turns on; a
    // document with headroom is told why.
    const bool headroom = model && model->hasHDRHeadroom();
    gainMapCheck->setEnabled(false);
    gainMapCheck->setChecked(false);
    gainMapNote->setText(headroom ? "This document has HDR headroom, but no gain-map encoder is available: it is "
                                    "saved without a gain map."
                                  : "This document has no HDR headroom \u2014 its brightest pixel is SDR white.");
  }
  depthRow->setVisible(!row.bitDepthChoices.empty());
  if (!row.bitDepthChoices.empty()) {
    // While filling_ is set, depth_changed ignores what it receives, so a half-built list cannot
    // be stored as a choice.
    filling_ = true;
    depthPopup->clear();
    const int depth = skiabridge::divuz_bit_depth(row);
    for (int choice : row.bitDepthChoices) {
      depthPopup->addItem(QString::number(choice) + " bits per channel", choice);
      // Qt makes the first item added to an empty pop-up current, so a stored depth that is not
      // among the choices leaves the first one showing.
      if (choice == depth) depthPopup->setCurrentIndex(depthPopup->count() - 1);
    }
    filling_ = false;
  }
  logRow->setVisible(row.supportsLogTransfer);
  logCheck->setChecked(skiabridge::divuz_log_transfer(row));
  bakeRow->setVisible(proof_changes_pixels_);
  if (proof_changes_pixels_) {
    // Clearing the box here does not touch the stored setting. Going from a layered format back to
    // a flat one brings the user's earlier choice back through divuz_bake_enabled.
    if (skiabridge::divuz_writer_keeps_layers(row)) {
      bakeCheck->setEnabled(false);
      bakeCheck->setChecked(false);
      bakeNote->setText(QString::fromStdString(
          row.title + " keeps the layers and the document's own profile, so the look is not baked in."));
    } else {
      bakeCheck->setEnabled(true);
      bakeCheck->setChecked(skiabridge::divuz_bake_enabled(row));
      bakeNote->setText("Applies the active look and writes an sRGB file. The document is not changed.");
    }
  }
  if (previewPlate) {
    previewPlate->showsCheckerboard = row.holdsAlpha;
    previewPlate->update();
  }
  // Called last, so the listener finds the rows already matching the new format.
  if (on_format_change_) on_format_change_(row);
}

// Handles a pick from the pop-up or from the dialog's filter list. An empty pop-up yields invalid
// data, and an identifier not in formats_ is ignored.
void WexoDivuzQualityAccessory::format_changed() {
  const QVariant picked = formatPopup->currentData();
  if (!picked.isValid() || picked.typeId() != QMetaType::QString) return;
  const std::string uti = picked.toString().toStdString();
  const auto found = std::find_if(formats_.begin(), formats_.end(),
                                  [&](const WexoDivuzSaveFormat& row) { return same_type(row.uti, uti); });
  if (found == formats_.end()) return;
  const std::shared_ptr<skiabridge::RasterSession> model = model_.lock();
  // The format applied may differ from the one picked, depending on the document. The pop-up is
  // then moved to the substitute so that it shows what will be saved.
  const WexoDivuzSaveFormat target = skiabridge::psd_or_psb(*found, model.get());
  if (target.uti != found->uti) {
    for (std::size_t i = 0; i < formats_.size(); ++i) {
      if (formats_[i].uti == target.uti) {
        formatPopup->setCurrentIndex(static_cast<int>(i));
        break;
      }
    }
  }
  apply_format(target, true);
}

// The readout is made from the stored value, not from the slider, so it shows the level a save
// would read back.
void WexoDivuzQualityAccessory::quality_changed() {
  skiabridge::set_divuz_jpeg_quality(slider->value());
  refresh_readout();
}

void WexoDivuzQualityAccessory::refresh_readout() {
  const int level = stored_level();
  readout->setText(QString::number(level) + " \u2014 " + QString::fromStdString(WexoTIFFOptions::quality_level_name(level)));
}

void WexoDivuzQualityAccessory::lossless_changed() {
  if (!current_) return;
  // Stored before apply_format runs, because that call sets the box again from divuz_lossless. The
  // key ends in the extension, so formats with different extensions keep separate choices.
  if (current_->supportsLossless) accessory_defaults().set("WexoDivuzLossless." + current_->ext, losslessCheck->isChecked());
  // apply_format assigns to current_ first, so it is given a copy rather than a reference to
  // current_ itself.
  const WexoDivuzSaveFormat row = *current_;
  apply_format(row, false);
}

void WexoDivuzQualityAccessory::gain_map_changed() {
  if (!current_) return;
  if (current_->supportsGainMap) accessory_defaults().set("WexoDivuzGainMap." + current_->ext, gainMapCheck->isChecked());
  utilities::QiroLogger::shared().debug("NE-2319: " + current_->title + " will be written " +
                                        (gainMapCheck->isChecked() ? "with" : "without") + " an HDR gain map");
}

void WexoDivuzQualityAccessory::depth_changed() {
  if (!current_ || filling_) return;
  const QVariant depth = depthPopup->currentData();
  // apply_format stores each depth as an int in the item data; an empty list gives an invalid
  // value and nothing is saved.
  if (!depth.isValid() || depth.typeId() != QMetaType::Int) return;
  skiabridge::set_divuz_bit_depth(depth.toInt(), *current_);
  utilities::QiroLogger::shared().debug("NE-2317: " + current_->title + " will be written at " +
                                        std::to_string(depth.toInt()) + " bits per channel");
}

void WexoDivuzQualityAccessory::log_changed() {
  if (!current_) return;
  if (current_->supportsLogTransfer) accessory_defaults().set("WexoDivuzLogTransfer." + current_->ext, logCheck->isChecked());
}

void WexoDivuzQualityAccessory::bake_changed() {
  if (!current_) return;
  // Unlike the Lossless and Log keys, this one carries no extension: one choice is written for all
  // formats.
  accessory_defaults().set("WexoDivuzBakeLUTPreview", bakeCheck->isChecked());
  utilities::QiroLogger::shared().debug(bakeCheck->isChecked()
                                            ? "The LUT Preview will BE BAKED into the next saved file"
                                            : "The LUT Preview will not be baked into the next saved file");
}

}  // namespace brenlow
