/*
 * Builds the dialog's controls once, wires them to the shared model and repaints them from it. A
 * user action calls the model; when the model invokes its changed callback, refresh() reads the
 * settings back into the controls, the number fields and the preview page. The settings stay in
 * the model, so refresh() must set the controls without setting off the handlers that would write
 * to the model again. The callback is installed at the end of the constructor, once the widgets
 * exist, and removed in the destructor. The preview picture is requested at the first show and
 * converted again only when its serial changes.
 */
#include "Brenlow/dialogs/print/WexoPrintSettingsDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/dialogs/print/WexoPrintPreviewWidget.h"

namespace brenlow {

namespace {

// Indexed by plate number, 0 to 3. The plate buttons, their tooltips and the caption in refresh()
// share this index, so the order must match kLetters and the model's previewPlate().
const char* const kPlateNames[4] = {"Cyan", "Magenta", "Yellow", "Black"};

// Shrinks the label's own font to 85%, so 10 points become 8.5; the fractional setter keeps the
// half point. Word wrap lets long notes fit the fixed-width settings column.
QLabel* caption(const QString& text, QWidget* parent) {
  QLabel* label = secondaryLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

QLabel* section_title(const QString& text, QWidget* parent) {
  QLabel* label = semiboldLabel(text, parent);
  QFont font = label->font();
  font.setPointSize(13);
  label->setFont(font);
  return label;
}

QCheckBox* dead_checkbox(const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setEnabled(false);
  return box;
}

QPushButton* dead_button(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setEnabled(false);
  return button;
}

// Checkable so that the button can show a state, but the state belongs to the model: a click flips
// the check by itself, and refresh() sets it again from the settings or the previewed plate.
QPushButton* choice_button(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCheckable(true);
  button->setFixedSize(26, 22);
  return button;
}

// Fades and disables the widget together. The effect is created on first use and found again
// through graphicsEffect() on later refreshes; the widget owns it. The cast gives null both for no
// effect and for one of another type, which setGraphicsEffect() then replaces.
void dim(QWidget* widget, bool dimmed) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (effect == nullptr) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(dimmed ? 0.5 : 1.0);
  widget->setEnabled(!dimmed);
}

// A CMYK picture as the screen shows it, without the press profile: each
// ink darkens its complementary light.
QImage screen_image(const skiabridge::WexoPrintImage& image) {
  // This format fixes the byte order as R, G, B, A on any machine, so the rows below can be
  // written byte by byte.
  QImage out(image.width, image.height, QImage::Format_RGBA8888);
  // A zero-sized picture or a failed allocation gives a null image, which has no rows to write.
  if (out.isNull()) return out;
  for (std::int32_t y = 0; y < image.height; ++y) {
    // The source is packed, four bytes a pixel without row padding, so pixels must hold width *
    // height * 4 bytes. The cast comes first so that the offset is computed in size_t and not in
    // 32-bit int.
    const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
    std::uint8_t* row = out.scanLine(y);
    // RGBA rows already have the target's layout and are copied whole; otherwise the four bytes
    // are read as C, M, Y, K.
    if (image.kind == skiabridge::WexoPrintImage::Kind::rgba) {
      std::copy(in, in + static_cast<std::size_t>(image.width) * 4, row);
      continue;
    }
    for (std::int32_t x = 0; x < image.width; ++x, in += 4, row += 4) {
      // The light that black ink leaves: K = 0 leaves 255, K = 255 leaves 0 and makes the pixel
      // black whatever the other inks are.
      const unsigned paper = 255u - in[3];
      // Cyan takes from red, magenta from green, yellow from blue. With C = 55 and K = 127, paper
      // is 128 and red becomes 200 * 128 / 255 = 100, rounded down. The product is at most 65025,
      // so it cannot overflow.
      for (int c = 0; c < 3; ++c) row[c] = static_cast<std::uint8_t>((255u - in[c]) * paper / 255u);
      row[3] = 255;
    }
  }
  return out;
}

}  // namespace

WexoPrintSettingsDialogWidget::WexoPrintSettingsDialogWidget(std::shared_ptr<WexoPrintSettingsDialog> model,
                                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // A plain pointer for the handlers to capture. model_ keeps the object alive, so it must not be
  // reset or replaced while the controls exist.
  WexoPrintSettingsDialog* m = model_.get();
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 20);
  outer->setSpacing(20);
  outer->setAlignment(Qt::AlignTop);

  auto* left = new QWidget(this);
  left->setFixedWidth(328);
  auto* left_column = new QVBoxLayout(left);
  left_column->setContentsMargins(0, 0, 0, 0);
  left_column->setSpacing(0);
  // Only the settings scroll; the divider and buttons added to left_column further down stay in
  // view. The content follows the viewport's width, so no horizontal bar is needed.
  auto* scroll = new QScrollArea(left);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumHeight(460);
  auto* settings = new QWidget(scroll);
  auto* column = new QVBoxLayout(settings);
  column->setContentsMargins(0, 0, 4, 0);
  column->setSpacing(14);
  scroll->setWidget(settings);
  left_column->addWidget(scroll, 1);

  // Makes a field bound to the model through get and set and registers it in fields_, which is how
  // refresh() reaches it. byUnit marks lengths, whose decimals follow the chosen unit; copies and
  // scale pass false and keep the decimals given here.
  const auto number_field = [&](const char* title, double lower, double upper, bool byUnit, int decimals,
                                double width, std::function<double()> get, std::function<void(double)> set,
                                QWidget* owner) {
    WexoStdNumberField::Config config;
    config.value = {std::move(get), std::move(set)};
    config.lower = lower;
    config.upper = upper;
    config.decimals = decimals;
    config.width = width;
    config.title = title;
    auto* field = new WexoStdNumberFieldWidget(config, owner);
    fields_.push_back({field, byUnit});
    return field;
  };
  const auto row = [](QWidget* owner, int spacing = 8) {
    auto* layout = new QHBoxLayout();
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    (void)owner;
    return layout;
  };

  // Preset.
  {
    auto* line = row(settings);
    line->addWidget(rowLabel("Preset:", 60, settings));
    presets_ = new QComboBox(settings);
    // activated fires only for a choice by the user, so rebuilding the list does not lead back
    // here. The value is copied out before the model is called, because a refresh set off by
    // choosePreset() clears this list. A separator carries no data and gives an empty string,
    // which is dropped.
    connect(presets_, &QComboBox::activated, this, [this, m](int index) {
      const QString value = presets_->itemData(index).toString();
      if (!value.isEmpty()) m->choosePreset(value.toStdString());
    });
    line->addWidget(presets_, 1);
    column->addLayout(line);
  }
  // Printer Setup.
  {
    auto* box = new QWidget(settings);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(section_title("Printer Setup", box));
    auto* printer = row(box);
    printer->addWidget(rowLabel("Printer:", 60, box));
    printers_ = new QComboBox(box);
    connect(printers_, &QComboBox::activated, this,
            [this, m](int index) { m->setPrinterName(printers_->itemText(index).toStdString()); });
    printer->addWidget(printers_, 1);
    rows->addLayout(printer);
    if (!m->hasPrinter()) {
      // An empty list alone looks like a fault: it stays disabled, and the
      // note says why and what else works.
      printers_->setEnabled(false);
      auto* none = new QLabel("No printer is installed. Save as PDF writes the page to a PDF file instead.", box);
      none->setObjectName("noPrinterNote");
      none->setWordWrap(true);
      rows->addWidget(none);
    }
    auto* copies = row(box);
    copies->addWidget(rowLabel("Copies:", 60, box));
    // The field works in double, hence the cast on reading, and zero decimals keep the entry
    // whole. byUnit is false, so a change of unit leaves it alone.
    copies->addWidget(number_field("Copies", 1, 999, false, 0, 56,
                                   [m] { return static_cast<double>(m->settings().copies); },
                                   [m](double v) { m->enterCopies(v); }, box));
    auto* page_setup = new QPushButton("Print Settings\u2026", box);
    connect(page_setup, &QPushButton::clicked, this, [m] { m->pageSetup(); });
    copies->addWidget(page_setup);
    copies->addStretch(1);
    rows->addLayout(copies);
    auto* layout = row(box);
    layout->addWidget(rowLabel("Layout:", 60, box));
    portrait_ = choice_button("\u25AF", box);
    portrait_->setToolTip("Portrait");
    portrait_->setAccessibleName("Portrait");
    landscape_ = choice_button("\u25AD", box);
    landscape_->setToolTip("Landscape");
    landscape_->setAccessibleName("Landscape");
    // clicked, unlike toggled, is not emitted by setChecked(), so refresh() can set this pair and
    // the plate buttons without blocking signals.
    connect(portrait_, &QPushButton::clicked, this, [m] { m->setLandscape(false); });
    connect(landscape_, &QPushButton::clicked, this, [m] { m->setLandscape(true); });
    layout->addWidget(portrait_);
    layout->addWidget(landscape_);
    layout->addStretch(1);
    rows->addLayout(layout);
    column->addWidget(box);
  }
  // Color Management.
  {
    auto* box = new QWidget(settings);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    rows->addWidget(section_title("Color Management", box));
    convert16_ = new QCheckBox("Convert 16-bit to 8-bit", box);
    // toggled also fires on setChecked(), so a check box connected this way must be in both
    // blockSignals() lists in refresh(); one left out would write to the model during a refresh.
    connect(convert16_, &QCheckBox::toggled, this, [m](bool on) { m->setConvert16To8(on); });
    rows->addWidget(convert16_);
    cmyk_ = new QCheckBox("Convert to CMYK", box);
    connect(cmyk_, &QCheckBox::toggled, this, [m](bool on) { m->setConvertToCMYK(on); });
    rows->addWidget(cmyk_);
    // Holds the note, the plate buttons and their caption in one widget, so that refresh() can
    // hide them together while CMYK conversion is off.
    cmyk_part_ = new QWidget(box);
    auto* cmyk_rows = new QVBoxLayout(cmyk_part_);
    cmyk_rows->setContentsMargins(0, 0, 0, 0);
    cmyk_rows->setSpacing(8);
    cmyk_rows->addWidget(caption("The printed image is separated to CMYK like Mode \u25B8 CMYK (Separation Setup "
                                 "applies). The document is not changed.",
                                 cmyk_part_));
    auto* plate_row = row(cmyk_part_);
    plate_row->addWidget(secondaryLabel("View Channel:", cmyk_part_));
    static const char* const kLetters[4] = {"C", "M", "Y", "K"};
    static const QColor kColours[3] = {QColor::fromRgbF(0, 0.62, 0.89), QColor::fromRgbF(0.89, 0, 0.53),
                                       QColor::fromRgbF(0.8, 0.66, 0)};
    for (int plate = 0; plate < 4; ++plate) {
      QPushButton* button = choice_button(kLetters[plate], cmyk_part_);
      QFont font = button->font();
      font.setPointSize(12);
      font.setWeight(QFont::DemiBold);
      button->setFont(font);
      // kColours has three entries, so this test also guards the index: black, plate 3, keeps the
      // normal text colour.
      if (plate < 3) {
        QPalette colours = button->palette();
        colours.setColor(QPalette::ButtonText, kColours[plate]);
        button->setPalette(colours);
      }
      button->setToolTip(QString("Preview %1 plate (click again for the full image)").arg(kPlateNames[plate]));
      button->setAccessibleName(QString("%1 plate").arg(kPlateNames[plate]));
      connect(button, &QPushButton::clicked, this, [m, plate] { m->togglePreviewPlate(plate); });
      // Pushed in plate order, so plates_[n] is the button of plate n; refresh() relies on this to
      // check the right one.
      plates_.push_back(button);
      plate_row->addWidget(button);
    }
    plate_row->addStretch(1);
    cmyk_rows->addLayout(plate_row);
    plate_caption_ = caption("", cmyk_part_);
    cmyk_rows->addWidget(plate_caption_);
    rows->addWidget(cmyk_part_);
    column->addWidget(box);
  }
  // Position and Size.
  {
    auto* box = new QWidget(settings);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(section_title("Position and Size", box));
    auto* position = new QWidget(box);
    auto* position_rows = new QVBoxLayout(position);
    position_rows->setContentsMargins(0, 0, 0, 0);
    position_rows->setSpacing(8);
    position_rows->addWidget(caption("Position", position));
    center_ = new QCheckBox("Center", position);
    connect(center_, &QCheckBox::toggled, this, [m](bool on) { m->setCentered(on); });
    position_rows->addWidget(center_);
    // Only the Top and Left fields sit in this widget, which refresh() dims while centring is on.
    // Center stays outside it, otherwise it could not be switched off again.
    position_row_ = new QWidget(position);
    auto* top_left = new QHBoxLayout(position_row_);
    top_left->setContentsMargins(0, 0, 0, 0);
    top_left->setSpacing(8);
    top_left->addWidget(rowLabel("Top:", 40, position_row_));
    top_left->addWidget(number_field("Top", -9999, 9999, true, 2, 60, [m] { return m->topField(); },
                                     [m](double v) { m->enterTop(v); }, position_row_));
    top_left->addWidget(rowLabel("Left:", 40, position_row_));
    top_left->addWidget(number_field("Left", -9999, 9999, true, 2, 60, [m] { return m->leftField(); },
                                     [m](double v) { m->enterLeft(v); }, position_row_));
    top_left->addStretch(1);
    position_rows->addWidget(position_row_);
    rows->addWidget(sectionBox(position));

    auto* size = new QWidget(box);
    auto* size_rows = new QVBoxLayout(size);
    size_rows->setContentsMargins(0, 0, 0, 0);
    size_rows->setSpacing(8);
    size_rows->addWidget(caption("Scaled Print Size", size));
    // Scale, height and width are grouped so that refresh() can disable them together while the
    // image is fitted. The Scale to Fit Media box goes into the outer widget and so stays usable
    // to leave that mode.
    size_rows_ = new QWidget(size);
    auto* size_fields = new QVBoxLayout(size_rows_);
    size_fields->setContentsMargins(0, 0, 0, 0);
    size_fields->setSpacing(8);
    auto* scale = row(size_rows_);
    scale->addWidget(rowLabel("Scale:", 52, size_rows_));
    scale->addWidget(number_field("Scale", 1, 1000, false, 2, 66, [m] { return m->scaleField(); },
                                  [m](double v) { m->enterScale(v); }, size_rows_));
    scale->addWidget(secondaryLabel("%", size_rows_));
    scale->addStretch(1);
    size_fields->addLayout(scale);
    auto* dims = row(size_rows_);
    dims->addWidget(rowLabel("Height:", 52, size_rows_));
    dims->addWidget(number_field("Height", 0, 100000, true, 2, 66, [m] { return m->heightField(); },
                                 [m](double v) { m->enterHeight(v); }, size_rows_));
    dims->addWidget(rowLabel("Width:", 46, size_rows_));
    dims->addWidget(number_field("Width", 0, 100000, true, 2, 66, [m] { return m->widthField(); },
                                 [m](double v) { m->enterWidth(v); }, size_rows_));
    dims->addStretch(1);
    size_fields->addLayout(dims);
    size_rows->addWidget(size_rows_);
    fit_ = new QCheckBox("Scale to Fit Media", size);
    connect(fit_, &QCheckBox::toggled, this, [m](bool on) { m->setScaleToFit(on); });
    size_rows->addWidget(fit_);
    resolution_ = caption("", size);
    size_rows->addWidget(resolution_);
    // The text is fixed; refresh() shows or hides it according to imageIsClipped().
    clipped_ = caption("Part of the image lies outside the paper's printable area and will be clipped at the print "
                       "margins.",
                       size);
    QPalette orange = clipped_->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
    clipped_->setPalette(orange);
    size_rows->addWidget(clipped_);
    rows->addWidget(sectionBox(size));

    auto* units = row(box);
    units->addWidget(dead_checkbox("Print Selected Area", box));
    units->addStretch(1);
    units->addWidget(secondaryLabel("Units:", box));
    units_ = new QComboBox(box);
    units_->setFixedWidth(130);
    // The row number stands for the unit: the handler turns it back with printUnitFromIndex(), and
    // refresh() selects a row by casting the unit to int. printUnits() must therefore list the
    // units in the order of their enum values.
    for (const WexoPrintUnitInfo& unit : printUnits()) units_->addItem(unit.label);
    connect(units_, &QComboBox::activated, this, [m](int index) { m->setUnit(printUnitFromIndex(index)); });
    units->addWidget(units_);
    rows->addLayout(units);
    column->addWidget(box);
  }
  // Printing Marks.
  {
    auto* box = new QWidget(settings);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    rows->addWidget(section_title("Printing Marks", box));
    auto* columns = row(box, 24);
    auto* left_marks = new QVBoxLayout();
    left_marks->setSpacing(6);
    crop_ = new QCheckBox("Corner Crop Marks", box);
    connect(crop_, &QCheckBox::toggled, this, [m](bool on) { m->setCornerCrop(on); });
    left_marks->addWidget(crop_);
    left_marks->addWidget(dead_checkbox("Center Crop Marks", box));
    registration_ = new QCheckBox("Registration Marks", box);
    connect(registration_, &QCheckBox::toggled, this, [m](bool on) { m->setRegistration(on); });
    left_marks->addWidget(registration_);
    auto* right_marks = new QVBoxLayout();
    right_marks->setSpacing(6);
    right_marks->addWidget(dead_checkbox("Description", box));
    labels_ = new QCheckBox("Labels", box);
    connect(labels_, &QCheckBox::toggled, this, [m](bool on) { m->setLabels(on); });
    right_marks->addWidget(labels_);
    right_marks->addWidget(dead_button("Edit\u2026", box), 0, Qt::AlignLeft);
    columns->addLayout(left_marks);
    columns->addLayout(right_marks);
    columns->addStretch(1);
    rows->addLayout(columns);
    column->addWidget(box);
  }
  // Functions.
  {
    auto* box = new QWidget(settings);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    rows->addWidget(section_title("Functions", box));
    auto* flags = row(box, 24);
    flags->addWidget(dead_checkbox("Emulsion Down", box));
    flags->addWidget(dead_checkbox("Negative", box));
    flags->addStretch(1);
    rows->addLayout(flags);
    auto* buttons = row(box);
    for (const char* title : {"Background\u2026", "Border\u2026", "Bleed\u2026"}) buttons->addWidget(dead_button(title, box));
    buttons->addStretch(1);
    rows->addLayout(buttons);
    column->addWidget(box);
  }
  column->addWidget(caption("PostScript Options Disabled", settings));
  column->addStretch(1);

  auto* divider = new QFrame(left);
  divider->setFrameShape(QFrame::HLine);
  left_column->addSpacing(8);
  left_column->addWidget(divider);
  left_column->addSpacing(8);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  buttons->addStretch(1);
  auto* cancel = new QPushButton("Cancel", left);
  auto* done = new QPushButton("Done", left);
  // Without a printer the main button offers PDF export in place of printing, so its caption here
  // and its handler at the click both test hasPrinter().
  auto* print = new QPushButton(m->hasPrinter() ? "Print" : "Save as PDF\u2026", left);
  for (QPushButton* button : {cancel, done, print}) {
    button->setMinimumWidth(68);
    buttons->addWidget(button);
  }
  // Escape reaches Cancel through this shortcut; in a QDialog, Enter goes to the default button
  // set next.
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  print->setDefault(true);
  print->setAutoDefault(true);
  connect(cancel, &QPushButton::clicked, this, [m] { m->cancel(); });
  connect(done, &QPushButton::clicked, this, [m] { m->done(); });
  connect(print, &QPushButton::clicked, this, [m] { m->hasPrinter() ? m->print() : m->saveAsPDF(); });
  left_column->addLayout(buttons);
  outer->addWidget(left, 0, Qt::AlignTop);

  auto* right = new QWidget(this);
  auto* right_column = new QVBoxLayout(right);
  right_column->setContentsMargins(0, 0, 0, 0);
  right_column->setSpacing(8);
  size_label_ = caption("", right);
  size_label_->setAlignment(Qt::AlignHCenter);
  right_column->addWidget(size_label_);
  preview_ = new WexoPrintPreviewWidget(right);
  // The arguments change order here: the preview reports dx, dy, ended, while dragImage() takes
  // ended first. bool and double convert into each other silently, so a mix-up would still
  // compile.
  preview_->onDrag = [m](double dx, double dy, bool ended) { m->dragImage(ended, dx, dy); };
  right_column->addWidget(preview_, 0, Qt::AlignHCenter);
  auto* proof = row(right, 14);
  for (const char* title : {"Match Print Colors", "Gamut Warning", "Show Paper White"}) proof->addWidget(dead_checkbox(title, right));
  right_column->addLayout(proof);
  right_column->addStretch(1);
  outer->addWidget(right, 0, Qt::AlignTop);

  // Installed last, because refresh() uses the widgets created above and would meet null pointers
  // if the model called back earlier. The direct call then fills the controls for the first time.
  model_->changed = [this] { refresh(); };
  refresh();
}

// The callback captures this, and the shared model may outlive the widget; without the reset a
// later change would call into a destroyed object.
WexoPrintSettingsDialogWidget::~WexoPrintSettingsDialogWidget() { model_->changed = nullptr; }

// The picture is requested at the first show, not in the constructor, so a dialog that is built
// but not shown does not ask for it. shown_ lets later shows pass straight through. The refresh()
// afterwards puts the new picture on the page.
void WexoPrintSettingsDialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  model_->refreshPreview();
  refresh();
}

// Rebuilds the whole list, as both the names and the Delete entry depend on the model. The item
// data is what choosePreset() receives: a command word, or a name behind "p:", so a preset called
// save becomes "p:save" and is not taken for the command. With a single preset A selected, the
// rows are Custom, separator, A, separator, Save, Delete, and the search for "p:A" gives row 2.
void WexoPrintSettingsDialogWidget::rebuildPresetMenu() {
  const QSignalBlocker hold(presets_);
  presets_->clear();
  presets_->addItem("Custom", "custom");
  // Left out when there are no presets, otherwise two separators would stand next to each other.
  if (!model_->presetNames().empty()) presets_->insertSeparator(presets_->count());
  for (const std::string& name : model_->presetNames())
    presets_->addItem(QString::fromStdString(name), QString::fromStdString("p:" + name));
  presets_->insertSeparator(presets_->count());
  presets_->addItem("Save Preset\u2026", "save");
  // rfind() at position 0 is a prefix test, so Delete is offered only while a named preset is
  // selected.
  if (model_->presetSelection().rfind("p:", 0) == 0) presets_->addItem("Delete Preset", "delete");
  // A selection that is not in the list gives -1 and falls back to row 0, Custom.
  const int selected = presets_->findData(QString::fromStdString(model_->presetSelection()));
  presets_->setCurrentIndex(selected >= 0 ? selected : 0);
}

// Converts the picture only when the model's serial differs from the last one seen, since
// refresh() runs often and screen_image() goes over the whole picture. image_serial_ starts at the
// largest 64-bit value, so a serial of 0 already counts as new. If the model has no picture, an
// empty one clears the page.
void WexoPrintSettingsDialogWidget::refreshPreviewImage() {
  if (image_serial_ == model_->previewSerial()) return;
  image_serial_ = model_->previewSerial();
  const auto& image = model_->preview();
  preview_->setImage(image ? screen_image(*image) : QImage());
}

// Brings the whole dialog in line with the model, whichever setting changed. Signals are blocked
// where setting a control would reach its handler, which would write back to the model and could
// call refresh() again from inside itself.
void WexoPrintSettingsDialogWidget::refresh() {
  const WexoPrintSettingsDialog::Settings& s = model_->settings();
  rebuildPresetMenu();
  {
    const QSignalBlocker hold(printers_);
    printers_->clear();
    for (const std::string& name : model_->printerNames()) printers_->addItem(QString::fromStdString(name));
    const int at = printers_->findText(QString::fromStdString(s.printerName));
    if (at >= 0) printers_->setCurrentIndex(at);
    printers_->setEnabled(printers_->count() > 0);
  }
  portrait_->setChecked(!s.landscape);
  landscape_->setChecked(s.landscape);
  for (QCheckBox* box : {convert16_, cmyk_, center_, fit_, crop_, registration_, labels_}) box->blockSignals(true);
  convert16_->setChecked(s.convert16To8);
  convert16_->setEnabled(model_->convert16To8Enabled());
  cmyk_->setChecked(s.convertToCMYK);
  center_->setChecked(s.centered);
  fit_->setChecked(s.scaleToFit);
  crop_->setChecked(s.cornerCrop);
  registration_->setChecked(s.registration);
  labels_->setChecked(s.labels);
  for (QCheckBox* box : {convert16_, cmyk_, center_, fit_, crop_, registration_, labels_}) box->blockSignals(false);
  dim(convert16_, !model_->convert16To8Enabled());
  cmyk_part_->setVisible(s.convertToCMYK);
  // A value outside 0 to 3 matches no button, so none is checked for the full image. For plate 2
  // the Y button is checked and the caption below names Yellow.
  for (int plate = 0; plate < 4; ++plate) plates_[plate]->setChecked(model_->previewPlate() == plate);
  const std::int64_t plate = model_->previewPlate();
  // The same range test guards the index into kPlateNames; outside it the caption is hidden and
  // its old text left alone.
  plate_caption_->setVisible(plate >= 0 && plate <= 3);
  if (plate >= 0 && plate <= 3)
    plate_caption_->setText(QString("The preview shows the %1 plate only. The full CMYK image is what prints.")
                                .arg(kPlateNames[plate]));
  dim(position_row_, s.centered);
  size_rows_->setEnabled(!s.scaleToFit);
  {
    const QSignalBlocker hold(units_);
    units_->setCurrentIndex(static_cast<int>(s.unit));
  }
  resolution_->setText(QString::fromStdString(model_->resolutionCaption()));
  clipped_->setVisible(model_->imageIsClipped());
  size_label_->setText(QString::fromStdString(model_->sizeLabel()));
  const int decimals = model_->decimals();
  for (NumberField& field : fields_) {
    // decimals_ still holds the count of the previous refresh, -1 at first, so length fields are
    // reconfigured on the first pass and later only when the count changes. The config is copied
    // and only its decimals replaced, which keeps the range, title and get/set pair.
    if (field.byUnit && decimals != decimals_) {
      WexoStdNumberField::Config config = field.widget->model().config();
      config.decimals = decimals;
      field.widget->model().reconfigure(config);
    }
    // Runs for fields of both kinds, and after any reconfiguration, so that the new decimals are
    // already in place.
    field.widget->boundValueChanged();
  }
  // Stored after the loop because the fields in it compare with the old count; set inside, it
  // would leave the length fields after the first unchanged.
  decimals_ = decimals;
  // The page geometry goes to the preview at each refresh, while the costlier picture is handled
  // apart, behind its serial check.
  WexoPrintPreviewWidget::Page page;
  page.paper = model_->paperPoints();
  page.box = model_->printableBox();
  page.image = model_->imageRect();
  page.marks = model_->previewMarks();
  page.labelText = model_->inputs().docName;
  preview_->setPage(page);
  refreshPreviewImage();
}

}  // namespace brenlow
