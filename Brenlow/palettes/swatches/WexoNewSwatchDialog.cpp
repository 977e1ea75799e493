/*
 * Builds the form in which a new swatch is made as a CMYK or RGB colour, a tint of another swatch
 * or a spot colour from a library. The choices live in the model: the controls write to it, and
 * each pane is built from it. Switching between CMYK and RGB only retitles the colour pane, while
 * other switches replace the pane and reset the pointers to its controls. The picker's OK, the OK
 * button and a double click on a spot colour all lead to create, which asks the model for a result
 * and hands it to the owner's callback.
 */
#include "Brenlow/palettes/swatches/WexoNewSwatchDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/views/WexoSwatchChip.h"

namespace brenlow {

namespace {

QIcon chipIcon(const std::string& hex) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  WexoSwatchChipLook look;
  const WexoRgb rgb = rgbFromHex(hex);
  // Packs channels of 0 to 1 into opaque ARGB bytes, rounding each: (1, 0.5, 0) becomes
  // 0xFFFF8000.
  look.argb = 0xFF000000u | (static_cast<std::uint32_t>(std::lround(rgb.r * 255)) << 16) |
              (static_cast<std::uint32_t>(std::lround(rgb.g * 255)) << 8) |
              static_cast<std::uint32_t>(std::lround(rgb.b * 255));
  paintSwatchChip(p, QRectF(0.5, 0.5, 15, 15), look, 0xFF808080u);
  return QIcon(pixmap);
}

}  // namespace

QLabel* swatchPaneLabel(const QString& text, QWidget* parent, bool secondary) {
  auto* made = new QLabel(text, parent);
  QFont font = made->font();
  font.setPointSizeF(12);
  made->setFont(font);
  // A palette role rather than a fixed colour, so the dimmed text follows the widget's palette.
  if (secondary) made->setForegroundRole(QPalette::PlaceholderText);
  return made;
}

WexoNewSwatchDialog::WexoNewSwatchDialog(std::unique_ptr<WexoNewSwatchDialogModel> model,
                                         std::function<void()> onCancel,
                                         std::function<void(const WexoNewSwatchResult&)> onCreate,
                                         std::function<void()> onContentResize, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      on_cancel_(std::move(onCancel)),
      on_create_(std::move(onCreate)),
      on_content_resize_(std::move(onContentResize)) {
  setObjectName("WexoNewSwatchDialog");
  setMinimumWidth(510);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);
  // Ties the widget's size limits to its contents, so a pane of another height changes the room
  // the dialog needs.
  column_->setSizeConstraint(QLayout::SetMinAndMaxSize);

  auto* modeRow = new QHBoxLayout();
  modeRow->setSpacing(8);
  modeRow->addWidget(swatchPaneLabel("Color Model:", this));
  modes_ = new QButtonGroup(this);
  modes_->setExclusive(true);
  auto* segments = new QHBoxLayout();
  segments->setSpacing(0);
  for (const WexoNewSwatchModelInfo& info : newSwatchModels()) {
    auto* segment = new QToolButton(this);
    // The length is passed along, so the title needs no terminating null.
    segment->setText(QString::fromUtf8(info.title.data(), static_cast<int>(info.title.size())));
    segment->setCheckable(true);
    segment->setChecked(info.model == model_->model);
    segment->setAutoRaise(false);
    // The chosen model reads at a glance; only the segment takes the sheet.
    segment->setStyleSheet("QToolButton { padding: 2px 6px; } QToolButton:checked { background: palette(highlight); "
                           "color: palette(highlighted-text); }");
    // The button's ID is the model's enum value; the click handler casts it back and chooseModel
    // finds the segment by it.
    modes_->addButton(segment, static_cast<int>(info.model));
    segments->addWidget(segment);
  }
  modeRow->addLayout(segments);
  modeRow->addStretch(1);
  column_->addLayout(modeRow);
  column_->addWidget(dialogDivider(this));
  connect(modes_, &QButtonGroup::idClicked, this,
          [this](int id) { chooseModel(static_cast<WexoNewSwatchModel>(id)); });

  // Must run before buildPane, since the tint pane picks its menu entry by the model's
  // tintParentID.
  model_->chooseDefaultTintBase();
  buildPane();
}

WexoNewSwatchDialog::~WexoNewSwatchDialog() = default;

// Going from CMYK to RGB keeps the picker and the colour in it; going from RGB to tint builds a
// new pane. The model is switched before either step because the name and the pane are read from
// it.
void WexoNewSwatchDialog::chooseModel(WexoNewSwatchModel model) {
  if (model == model_->model) return;
  const bool colourBefore = model_->model == WexoNewSwatchModel::cmyk || model_->model == WexoNewSwatchModel::rgb;
  const bool colourAfter = model == WexoNewSwatchModel::cmyk || model == WexoNewSwatchModel::rgb;
  model_->model = model;
  // Matters when the call does not come from a click. It cannot loop back, as idClicked is not
  // emitted for setChecked.
  if (QAbstractButton* segment = modes_->button(static_cast<int>(model))) segment->setChecked(true);
  if (colourBefore && colourAfter) {
    // The colour entry keeps what is being edited; only its title and the
    // suggested name follow the model.
    picker_title_->setText(model == WexoNewSwatchModel::cmyk ? "CMYK Color" : "RGB Color");
    name_->setText(QString::fromStdString(model_->nameFieldText()));
  } else {
    buildPane();
  }
  if (on_content_resize_) on_content_resize_();
}

void WexoNewSwatchDialog::buildPane() {
  if (pane_) {
    // Deletion waits for the event loop, so the old pane is hidden now; otherwise it would still
    // show beside the new one.
    pane_->hide();
    pane_->deleteLater();
  }
  // These point into the old pane and would dangle once it is deleted. Null also tells the other
  // methods that a control is not in the present pane: showTint tests tint_name_, fillSpotList
  // tests spot_list_, and both test ok_.
  name_ = nullptr;
  picker_ = nullptr;
  picker_title_ = nullptr;
  tint_base_ = nullptr;
  tint_slider_ = nullptr;
  tint_percent_ = nullptr;
  tint_preview_ = nullptr;
  tint_name_ = nullptr;
  spot_source_ = nullptr;
  spot_find_ = nullptr;
  spot_list_ = nullptr;
  ok_ = nullptr;
  pane_ = new QWidget(this);
  auto* pane = new QVBoxLayout(pane_);
  pane->setContentsMargins(0, 0, 0, 0);
  switch (model_->model) {
    case WexoNewSwatchModel::cmyk:
    case WexoNewSwatchModel::rgb:
      buildColourPane(*pane);
      break;
    case WexoNewSwatchModel::tint:
      buildTintPane(*pane);
      break;
    case WexoNewSwatchModel::spot:
      buildSpotPane(*pane);
      break;
  }
  // The colour pane gets no buttons here, because the picker reports its own OK and Cancel through
  // callbacks.
  if (model_->model == WexoNewSwatchModel::tint || model_->model == WexoNewSwatchModel::spot) {
    pane->addWidget(dialogDivider(pane_));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton("Cancel", pane_);
    ok_ = new QPushButton("OK", pane_);
    ok_->setDefault(true);
    // ok_ was still null while the pane above was filled, so its first state is set here rather
    // than by showTint or fillSpotList.
    ok_->setEnabled(model_->canCreate());
    buttons->addWidget(cancelButton);
    buttons->addWidget(ok_);
    pane->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
  }
  column_->addWidget(pane_);
}

void WexoNewSwatchDialog::buildColourPane(QVBoxLayout& pane) {
  pane.setSpacing(10);
  auto* nameRow = new QHBoxLayout();
  nameRow->setContentsMargins(16, 0, 16, 0);
  nameRow->setSpacing(8);
  nameRow->addWidget(swatchPaneLabel("Swatch Name:", pane_));
  name_ = new QLineEdit(QString::fromStdString(model_->nameFieldText()), pane_);
  name_->setFixedWidth(220);
  nameRow->addWidget(name_);
  nameRow->addStretch(1);
  pane.addLayout(nameRow);
  // textEdited reports typing only, so the names this dialog puts in with setText are not recorded
  // as the user's own.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->typeName(text.toStdString()); });

  picker_title_ = swatchPaneLabel(model_->model == WexoNewSwatchModel::cmyk ? "CMYK Color" : "RGB Color", pane_);
  pane.addWidget(picker_title_);
  const WexoRgb start = rgbFromHex(model_->entryStartHex());
  WexoPickerCallbacks callbacks;
  // The picker's callbacks hold the token weakly and do nothing once alive_ has been released.
  std::weak_ptr<bool> alive = alive_;
  callbacks.onCancel = [this, alive] {
    if (alive.lock()) cancel();
  };
  callbacks.onOKCMYK = [this, alive](const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) {
    if (alive.lock()) create(hex, cmyk);
  };
  callbacks.onChangeCMYK = [this, alive](const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) {
    if (!alive.lock()) return;
    model_->updateLive(hex, cmyk);
    // The name follows the live colour until nameEdited is set. name_ is null if another pane has
    // taken over while the old picker still waits to be deleted.
    if (name_ && !model_->nameEdited) name_->setText(QString::fromStdString(model_->suggestedName()));
  };
  picker_ = new WexoColorPickerWidget("", false, WexoColorValue{start.r, start.g, start.b}, std::move(callbacks), pane_);
  // The picker is started from RGB values alone, so the CMYK seed is handed over separately,
  // before the refresh.
  picker_->model().pinCMYK(model_->seedCMYK);
  picker_->refresh();
  pane.addWidget(picker_);
}

void WexoNewSwatchDialog::buildTintPane(QVBoxLayout& pane) {
  pane.setSpacing(12);
  const std::vector<WexoSwatch> bases = model_->tintBases();
  // With no base only the notice is shown. tint_name_ stays null, which makes showTint return at
  // once, and buildPane still adds the buttons.
  if (bases.empty()) {
    pane.addWidget(swatchPaneLabel("No base swatch available to tint.", pane_, true));
    return;
  }
  auto* baseRow = new QHBoxLayout();
  baseRow->setSpacing(8);
  baseRow->addWidget(swatchPaneLabel("Based On:", pane_));
  tint_base_ = new QComboBox(pane_);
  tint_base_->setFixedWidth(210);
  for (const WexoSwatch& base : bases) {
    tint_base_->addItem(QString::fromStdString(base.name), QString::fromStdString(base.id));
    // The menu is filled before its signal is connected, so choosing the stored base here does not
    // write back to the model.
    if (base.id == model_->tintParentID) tint_base_->setCurrentIndex(tint_base_->count() - 1);
  }
  baseRow->addWidget(tint_base_);
  baseRow->addStretch(1);
  pane.addLayout(baseRow);

  auto* tintRow = new QHBoxLayout();
  tintRow->setSpacing(8);
  tintRow->addWidget(swatchPaneLabel("Tint:", pane_));
  tint_slider_ = new QSlider(Qt::Horizontal, pane_);
  tint_slider_->setRange(0, 100);
  tint_slider_->setFocusPolicy(Qt::NoFocus);
  // The slider holds whole numbers: 33.4 is shown as 33. As valueChanged is connected later, the
  // model keeps 33.4 until the slider is moved.
  tint_slider_->setValue(static_cast<int>(std::lround(model_->tintPercent)));
  tint_percent_ = swatchPaneLabel({}, pane_);
  // A fixed width keeps the slider from changing length as the text goes from 5% to 100%.
  tint_percent_->setFixedWidth(48);
  tint_percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  tintRow->addWidget(tint_slider_, 1);
  tintRow->addWidget(tint_percent_);
  pane.addLayout(tintRow);

  auto* previewRow = new QHBoxLayout();
  previewRow->setSpacing(8);
  previewRow->addWidget(swatchPaneLabel("Preview:", pane_));
  tint_name_ = swatchPaneLabel({}, pane_, true);
  previewRow->addWidget(tint_name_, 1);
  pane.addLayout(previewRow);

  connect(tint_base_, &QComboBox::currentIndexChanged, this, [this](int index) {
    model_->tintParentID = tint_base_->itemData(index).toString().toStdString();
    showTint();
  });
  connect(tint_slider_, &QSlider::valueChanged, this, [this](int value) {
    model_->tintPercent = value;
    showTint();
  });
  // The signals fire on changes only, so the first percentage, name and chip are filled in here.
  showTint();
}

// Brings the percentage, name, chip and OK button in line with the model. The chip is made anew
// each time, and without a base there is neither chip nor name.
void WexoNewSwatchDialog::showTint() {
  if (!tint_name_) return;
  tint_percent_->setText(QString::number(static_cast<int>(std::lround(model_->tintPercent))) + "%");
  const std::optional<WexoSwatch> base = model_->tintBase();
  if (tint_preview_) {
    tint_preview_->deleteLater();
    tint_preview_ = nullptr;
  }
  tint_name_->setVisible(base.has_value());
  if (base) {
    tint_name_->setText(QString::fromStdString(tintSwatchName(base->name, model_->tintPercent)));
    tint_preview_ = new WexoSwatchChip(base->tintedHex(model_->tintPercent), false, true, 16, std::nullopt, pane_);
    if (auto* layout = tint_name_->parentWidget()->layout()) {
      // The preview row is not kept in a member, so it is found as the nested layout that holds
      // tint_name_. Index 1 puts the chip between the caption and the name. Items that hold a
      // widget give a null layout and are passed over, and the cast holds because the rows added
      // to this pane are QHBoxLayouts.
      for (int i = 0; i < layout->count(); ++i) {
        auto* sub = layout->itemAt(i)->layout();
        if (sub && sub->indexOf(tint_name_) >= 0) static_cast<QHBoxLayout*>(sub)->insertWidget(1, tint_preview_);
      }
    }
  }
  if (ok_) ok_->setEnabled(model_->canCreate());
}

void WexoNewSwatchDialog::buildSpotPane(QVBoxLayout& pane) {
  pane.setSpacing(8);
  auto* libraryRow = new QHBoxLayout();
  libraryRow->setSpacing(8);
  libraryRow->addWidget(swatchPaneLabel("Library:", pane_));
  spot_source_ = new QComboBox(pane_);
  auto* importButton = new QPushButton("Import .ASE / .ACO\u2026", pane_);
  libraryRow->addWidget(spot_source_, 1);
  libraryRow->addWidget(importButton);
  pane.addLayout(libraryRow);

  auto* findRow = new QHBoxLayout();
  findRow->setSpacing(4);
  spot_find_ = new QLineEdit(QString::fromStdString(model_->spotFind), pane_);
  spot_find_->setPlaceholderText("Find");
  QFont small = spot_find_->font();
  small.setPointSizeF(11);
  spot_find_->setFont(small);
  findRow->addWidget(spot_find_);
  pane.addLayout(findRow);

  spot_list_ = new QListWidget(pane_);
  spot_list_->setFixedHeight(300);
  spot_list_->setIconSize(QSize(16, 16));
  pane.addWidget(spot_list_);

  // Filled before the signals are connected; afterwards each change of library or search text
  // fills it again.
  fillSpotList();

  connect(spot_source_, &QComboBox::currentIndexChanged, this, [this](int index) {
    model_->setSourceID(spot_source_->itemData(index).toString().toStdString());
    fillSpotList();
  });
  connect(spot_find_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_->spotFind = text.toStdString();
    fillSpotList();
  });
  connect(spot_list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const std::string id = item->data(Qt::UserRole).toString().toStdString();
    // An item carries only the colour's ID, so the colour itself is looked up in the list under
    // the same filter that filled it.
    for (const WexoSpotColor& colour : model_->filteredSpotColors()) {
      if (colour.id == id) model_->spotSel = colour;
    }
    if (ok_) ok_->setEnabled(model_->canCreate());
  });
  connect(spot_list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const std::string id = item->data(Qt::UserRole).toString().toStdString();
    for (const WexoSpotColor& colour : model_->filteredSpotColors()) {
      if (colour.id == id) model_->spotSel = colour;
    }
    // This pane has no hex entry, so a fixed value is passed; the chosen colour is already in
    // spotSel.
    create("#000000", std::nullopt);
  });
  std::weak_ptr<bool> alive = alive_;
  connect(importButton, &QPushButton::clicked, this, [this, alive] {
    QFileDialog panel(this);
    panel.setFileMode(QFileDialog::ExistingFile);
    // Both cases are listed for platforms where the filter tells them apart.
    panel.setNameFilter("Swatch libraries (*.ase *.aco *.ASE *.ACO)");
    if (WexoModalDialogSession::run(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
    if (!alive.lock()) return;
    // A failed import leaves the menu and the list as they were.
    if (model_->importSpotLibrary(panel.selectedFiles().front().toStdString())) fillSpotList();
  });
}

void WexoNewSwatchDialog::fillSpotList() {
  if (!spot_list_) return;
  {
    // The library menu lists what the store holds now (an import adds one).
    const QSignalBlocker quiet(spot_source_);
    // With signals on, clearing would report index -1; the handler would then set an empty source
    // ID, before the current one is read below, and call this method again.
    spot_source_->clear();
    const std::string current = model_->sourceID();
    for (const WexoSpotLibrary& library : model_->libraries()) {
      spot_source_->addItem(QString::fromStdString(library.name), QString::fromStdString(library.id));
      if (library.id == current) spot_source_->setCurrentIndex(spot_source_->count() - 1);
    }
  }
  spot_list_->clear();
  for (const WexoSpotColor& colour : model_->filteredSpotColors()) {
    auto* item = new QListWidgetItem(chipIcon(colour.hex), QString::fromStdString(colour.name), spot_list_);
    item->setData(Qt::UserRole, QString::fromStdString(colour.id));
    // A colour counts as CMYK only with all four channels; one that lacks k is labelled RGB.
    const bool cmyk = colour.c && colour.m && colour.y && colour.k;
    item->setToolTip(QString::fromStdString(colour.hex + (cmyk ? "  CMYK" : "  RGB")));
    // Clearing the list dropped its selection, so it is restored from the model by ID when the
    // colour is still listed.
    if (model_->spotSel && model_->spotSel->id == colour.id) item->setSelected(true);
  }
  if (ok_) ok_->setEnabled(model_->canCreate());
}

void WexoNewSwatchDialog::create(const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) {
  // The result is taken before focus is cleared, so nothing a field does on losing focus can alter
  // it. Without a result the owner is not told and the form stays as it is.
  const std::optional<WexoNewSwatchResult> result = model_->create(hex, cmyk);
  if (!result) return;
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  // Comes last, so this method reads no member after the owner has been told.
  if (on_create_) on_create_(*result);
}

void WexoNewSwatchDialog::cancel() {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  if (on_cancel_) on_cancel_();
}

void WexoNewSwatchDialog::confirm() {
  // CMYK and RGB are confirmed by the picker, which supplies the hex; without this test they would
  // be created from the fixed black below.
  if (model_->model != WexoNewSwatchModel::tint && model_->model != WexoNewSwatchModel::spot) return;
  create("#000000", std::nullopt);
}

}  // namespace brenlow
