/*
 * Lays out page, colour, unit, grid and subdivision controls over a shared setup model. Each user
 * edit writes the model and calls edited(), which runs the closures in refreshers_ to bring the
 * controls back in line with the model, then calls the preview callback only if the grid signature
 * changed. confirm() commits the length field being typed in and calls the OK callback only if the
 * model does not refuse the page. The order in which length fields are created matters: it ties
 * them to their model values and sets their Tab order.
 */
#include "Brenlow/dialogs/vector/WexoDocumentSetupWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

using utilities::WexoSetupUnits;

QString tr_text(const char* english) { return QString::fromStdString(utilities::localized(english)); }

QLabel* caption(const char* english) {
  auto* label = new QLabel(tr_text(english));
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// The box owns the new layout; rows hands it back so the caller can add its lines to it.
QGroupBox* group(const char* title, QVBoxLayout** rows, int spacing = 10) {
  // "&" is no mnemonic in a title ("Grid & Snap").
  auto* box = new QGroupBox(tr_text(title).replace('&', QStringLiteral("&&")));
  QFont bold = box->font();
  bold.setBold(true);
  box->setFont(bold);
  *rows = new QVBoxLayout(box);
  (*rows)->setSpacing(spacing);
  (*rows)->setContentsMargins(8, 8, 8, 8);
  return box;
}

// The label's fixed width lines up the controls of all rows. The returned widget's layout is a
// QHBoxLayout, which the constructor relies on when it casts the layout to append a further widget
// after the stretch.
QWidget* labelled(const char* label, std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(12);
  auto* text = new QLabel(tr_text(label));
  text->setFixedWidth(100);
  h->addWidget(text);
  for (QWidget* w : widgets) h->addWidget(w);
  if (stretch) h->addStretch(1);
  return row;
}

// Two or more checkable buttons, one checked.
QButtonGroup* segments(std::initializer_list<const char*> titles, QWidget** holder, int width) {
  *holder = new QWidget;
  auto* h = new QHBoxLayout(*holder);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  // A QButtonGroup is exclusive by default, so checking one button unchecks the others.
  auto* buttons = new QButtonGroup(*holder);
  int id = 0;
  for (const char* title : titles) {
    auto* b = new QPushButton(tr_text(title));
    b->setCheckable(true);
    // The width is shared out evenly: 150 over two titles gives each button at least 75.
    b->setMinimumWidth(width / static_cast<int>(titles.size()));
    // Ids count from 0 in title order. The click handlers and refreshers test for id 1, so
    // swapping two titles would swap their meaning.
    buttons->addButton(b, id++);
    h->addWidget(b);
  }
  return buttons;
}

}  // namespace

// The model must not be null, since the initialisers already ask it for its grid signature. That
// signature is read from model_ because the parameter has been moved from by then, so model_ has
// to be initialised before signature_. Starting from the given model means that a first edit which
// leaves the grid alone triggers no preview.
WexoDocumentSetupWidget::WexoDocumentSetupWidget(std::shared_ptr<WexoDocumentSetupModel> model,
                                                 std::function<void()> onCancel, std::function<void()> onOK,
                                                 std::function<void()> onPreview, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      on_cancel_(std::move(onCancel)),
      on_ok_(std::move(onOK)),
      on_preview_(std::move(onPreview)),
      signature_(model_->gridSignature()) {
  setObjectName("wexo.document-setup");
  WexoDocumentSetupModel& m = *model_;

  // Setup.
  QVBoxLayout* setup_rows = nullptr;
  QGroupBox* setup = group("Setup", &setup_rows);
  auto* size = new QComboBox;
  size->setObjectName("wexo.setup.size");
  size->setFixedWidth(130);
  // Items follow the enum's values from 0, which lets the handler and the refresher cast between
  // index and size.
  for (int i = 0; i < kArtboardSizeCount; ++i)
    size->addItem(tr_text(wexo_artboard_preset(static_cast<WexoArtboardSize>(i)).label));
  // activated reports only a user's choice, not setCurrentIndex(), so the refresher can set the
  // index without coming back here.
  connect(size, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    model_->size = static_cast<WexoArtboardSize>(index);
    model_->applySizePreset();
    edited();
  });
  // Width and height are converted here before they reach the model: with a unit of 72 points,
  // typing 2 stores 144. The margin, grid size and snap step setters take the shown number as it
  // is.
  QLineEdit* width = lengthField("wexo.setup.width", [this](double shown) {
    model_->setWidth(shown * utilities::wexo_setup_unit(model_->units).points_per_unit);
  });
  QLineEdit* height = lengthField("wexo.setup.height", [this](double shown) {
    model_->setHeight(shown * utilities::wexo_setup_unit(model_->units).points_per_unit);
  });
  // Each call makes a new label and registers a refresher for it, so a change of unit updates the
  // abbreviation beside every length.
  auto unit_label = [this] {
    auto* label = new QLabel;
    label->setForegroundRole(QPalette::PlaceholderText);
    refreshers_.push_back([this, label] {
      label->setText(QString::fromUtf8(utilities::wexo_setup_unit(model_->units).abbreviation.data(),
                                       static_cast<int>(utilities::wexo_setup_unit(model_->units).abbreviation.size())));
    });
    return label;
  };
  auto side = [&](const char* text, QLineEdit* field) {
    auto* g = new QWidget;
    auto* h = new QHBoxLayout(g);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new QLabel(tr_text(text)));
    h->addWidget(field);
    h->addWidget(unit_label());
    return g;
  };
  QWidget* size_row = labelled("Size:", {size}, true);
  // Added after the row's stretch, which pushes the width group to the right edge; the height
  // group below is placed the same way.
  static_cast<QHBoxLayout*>(size_row->layout())->addWidget(side("Width:", width));
  setup_rows->addWidget(size_row);
  QWidget* orientation_holder = nullptr;
  QButtonGroup* orientation = segments({"Portrait", "Landscape"}, &orientation_holder, 90);
  orientation_holder->setObjectName("wexo.setup.orientation");
  connect(orientation, &QButtonGroup::idClicked, this, [this](int id) {
    model_->orientation = id == 1 ? WexoOrientation::landscape : WexoOrientation::portrait;
    model_->applyOrientation();
    edited();
  });
  QWidget* orientation_row = labelled("Orientation:", {orientation_holder}, true);
  static_cast<QHBoxLayout*>(orientation_row->layout())->addWidget(side("Height:", height));
  setup_rows->addWidget(orientation_row);
  auto* page_setup = new QCheckBox(tr_text("Use Page Setup"));
  page_setup->setObjectName("wexo.setup.use-page-setup");
  // clicked, unlike toggled, is not emitted by setChecked(), so the refresher cannot set off
  // another edit.
  connect(page_setup, &QCheckBox::clicked, this, [this](bool on) {
    model_->setUsePageSetup(on);
    edited();
  });
  setup_rows->addWidget(page_setup);
  auto* printer = new QPushButton(tr_text("From Printer"));
  printer->setObjectName("wexo.setup.from-printer");
  // In a QDialog, this lets Enter go to the default button even while From Printer has focus.
  printer->setAutoDefault(false);
  auto* read_from = new QLabel;
  read_from->setObjectName("wexo.setup.read-from");
  read_from->setForegroundRole(QPalette::PlaceholderText);
  connect(printer, &QPushButton::clicked, this, [this] {
    model_->takePrinterPaper();
    edited();
  });
  auto* printer_row = new QWidget;
  auto* printer_h = new QHBoxLayout(printer_row);
  printer_h->setContentsMargins(0, 0, 0, 0);
  printer_h->addWidget(printer);
  printer_h->addWidget(read_from, 1);
  setup_rows->addWidget(printer_row);
  setup_rows->addWidget(divider());
  QLineEdit* margin = lengthField("wexo.setup.margin", [this](double shown) { model_->setPageMargin(shown); });
  setup_rows->addWidget(labelled("Page margin:", {margin, unit_label()}));
  setup_rows->addWidget(divider());
  QWidget* mode_holder = nullptr;
  QButtonGroup* mode = segments({"RGB", "CMYK"}, &mode_holder, 150);
  mode_holder->setObjectName("wexo.setup.color-mode");
  connect(mode, &QButtonGroup::idClicked, this, [this](int id) {
    model_->colorMode = id == 1 ? WexoColorMode::cmyk : WexoColorMode::rgb;
    edited();
  });
  setup_rows->addWidget(labelled("Color Mode:", {mode_holder}));
  // The closure copies the control pointers, not the controls; they are children of this widget
  // and live as long as it does. While page setup is in use, the size pop-up and both length
  // fields are disabled.
  refreshers_.push_back([=] {
    size->setCurrentIndex(static_cast<int>(model_->size));
    size->setEnabled(!model_->usePageSetup);
    width->setEnabled(!model_->usePageSetup);
    height->setEnabled(!model_->usePageSetup);
    orientation->button(model_->orientation == WexoOrientation::landscape ? 1 : 0)->setChecked(true);
    page_setup->setChecked(model_->usePageSetup);
    // The printer's name is optional: the label is hidden without one, and the value is read only
    // after the check.
    read_from->setVisible(model_->readFromPrinter.has_value());
    if (model_->readFromPrinter) {
      const QString name = QString::fromStdString(*model_->readFromPrinter);
      read_from->setText(tr_text("Read from ") + name + ".");
      read_from->setToolTip(name);
    }
    mode->button(model_->colorMode == WexoColorMode::cmyk ? 1 : 0)->setChecked(true);
  });

  // Units.
  QVBoxLayout* unit_rows = nullptr;
  QGroupBox* units_box = group("Units", &unit_rows, 6);
  auto* units = new QComboBox;
  units->setObjectName("wexo.setup.units");
  units->setFixedWidth(150);
  // The handler casts the index to the unit enum, so this table must list its rows in the enum's
  // order.
  for (const utilities::WexoSetupUnitRow& row : utilities::wexo_setup_units())
    units->addItem(QString::fromStdString(utilities::localized(std::string(row.label))));
  connect(units, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    model_->units = static_cast<WexoSetupUnits>(index);
    // Only the unit has changed; the refresh rewrites the length fields and their abbreviations in
    // the new one.
    edited();
  });
  unit_rows->addWidget(labelled("Units:", {units}));
  unit_rows->addWidget(
      caption("Applies to Width/Height, the page margin, the grid fields, the rulers and the palettes."));
  refreshers_.push_back([=] { units->setCurrentIndex(static_cast<int>(model_->units)); });

  // Grid & Snap.
  QVBoxLayout* grid_rows = nullptr;
  QGroupBox* grid = group("Grid & Snap", &grid_rows);
  auto* show_grid = new QCheckBox(tr_text("Show grid"));
  show_grid->setObjectName("wexo.setup.show-grid");
  connect(show_grid, &QCheckBox::clicked, this, [this](bool on) {
    model_->showGrid = on;
    edited();
  });
  grid_rows->addWidget(show_grid);
  QLineEdit* grid_size = lengthField("wexo.setup.grid-size", [this](double shown) { model_->setGridSize(shown); });
  grid_rows->addWidget(labelled("Grid size:", {grid_size, unit_label()}));
  grid_rows->addWidget(divider());
  auto* snap = new QCheckBox(tr_text("Snap to grid"));
  snap->setObjectName("wexo.setup.snap");
  connect(snap, &QCheckBox::clicked, this, [this](bool on) {
    model_->snapToGrid = on;
    edited();
  });
  grid_rows->addWidget(snap);
  QLineEdit* snap_step = lengthField("wexo.setup.snap-step", [this](double shown) { model_->setSnapStep(shown); });
  grid_rows->addWidget(labelled("Snap step:", {snap_step, unit_label()}));
  QLabel* follows = caption("Snapping follows the subdivisions while they are active.");
  follows->setObjectName("wexo.setup.snap-follows");
  grid_rows->addWidget(follows);
  refreshers_.push_back([=] {
    show_grid->setChecked(model_->showGrid);
    snap->setChecked(model_->snapToGrid);
    // One divided axis is enough: 1 by 4 shows the note, 1 by 1 hides it.
    follows->setVisible(model_->subdivX > 1 || model_->subdivY > 1);
  });

  // Subdivisions.
  QVBoxLayout* sub_rows = nullptr;
  QGroupBox* subdivisions = group("Subdivisions", &sub_rows);
  // The pointer to member lets one body serve both axes, each spin box reading and writing its own
  // model field.
  auto subdivision = [&](const char* label, const char* name, const char* per, int WexoDocumentSetupModel::*field) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(1, 100);
    spin->setFixedWidth(60);
    spin->setAlignment(Qt::AlignRight);
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, field](int value) {
      // valueChanged also fires for setValue(), so without this check a refresh would count as a
      // user edit and start another refresh from within itself.
      if (refreshing_) return;
      (*model_).*field = value;
      edited();
    });
    refreshers_.push_back([this, spin, field] { spin->setValue((*model_).*field); });
    auto* suffix = new QLabel(tr_text(per));
    suffix->setForegroundRole(QPalette::PlaceholderText);
    sub_rows->addWidget(labelled(label, {spin, suffix}));
  };
  subdivision("Horizontal:", "wexo.setup.subdiv-x", "per cell (X)", &WexoDocumentSetupModel::subdivX);
  subdivision("Vertical:", "wexo.setup.subdiv-y", "per cell (Y)", &WexoDocumentSetupModel::subdivY);
  sub_rows->addWidget(divider());
  QWidget* origin_holder = nullptr;
  QButtonGroup* origin = segments({"Page edge", "Margin"}, &origin_holder, 190);
  origin_holder->setObjectName("wexo.setup.grid-origin");
  connect(origin, &QButtonGroup::idClicked, this, [this](int id) {
    model_->gridOriginMargin = id == 1;
    edited();
  });
  sub_rows->addWidget(labelled("Start from:", {origin_holder}));
  sub_rows->addWidget(caption("1 = no subdivision. Subdivision lines draw lighter than the main grid."));
  refreshers_.push_back([=] { origin->button(model_->gridOriginMargin ? 1 : 0)->setChecked(true); });

  // The two columns, the refusal and the buttons.
  auto* columns = new QHBoxLayout;
  columns->setSpacing(16);
  auto column = [](int width, QWidget* a, QWidget* b) {
    auto* holder = new QWidget;
    holder->setFixedWidth(width);
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(a);
    v->addWidget(b);
    v->addStretch(1);
    return holder;
  };
  columns->addWidget(column(460, setup, units_box), 0, Qt::AlignTop);
  columns->addWidget(column(330, grid, subdivisions), 0, Qt::AlignTop);
  refusal_ = new QLabel;
  refusal_->setObjectName("wexo.setup.refusal");
  refusal_->setWordWrap(true);
  refusal_->hide();
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(tr_text("Cancel"));
  cancel->setObjectName("wexo.setup.cancel");
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  auto* ok = new QPushButton(tr_text("OK"));
  ok->setObjectName("wexo.setup.ok");
  ok->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (on_cancel_) on_cancel_();
  });
  connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(20, 20, 20, 20);
  whole->setSpacing(16);
  whole->addLayout(columns);
  whole->addWidget(refusal_);
  whole->addLayout(buttons);
  (void)m;
  // Runs after all refreshers are registered and gives the controls their first values. Calling
  // refresh() instead of edited() keeps the preview callback out of construction.
  refresh();
}

// Makes a length field whose commit calls store with the number typed, in the shown unit. Its
// place in lengths_ picks the model value it displays, so creation must follow the order of
// values[] below: the margin field is made third, gets index 2 and shows pageMargin. A field added
// in between needs its value at the same place.
QLineEdit* WexoDocumentSetupWidget::lengthField(const char* name, std::function<void(double shown)> store) {
  auto* field = new QLineEdit;
  field->setObjectName(name);
  field->setFixedWidth(70);
  field->setAlignment(Qt::AlignRight);
  field->installEventFilter(this);
  lengths_.push_back(field);
  const std::size_t index = lengths_.size() - 1;
  connect(field, &QLineEdit::editingFinished, this, [this, field, store = std::move(store)] {
    bool ok = false;
    const double typed = QLocale().toDouble(field->text().trimmed(), &ok);
    // A text the field cannot read leaves the model as it was.
    if (ok && std::isfinite(typed)) store(typed);
    // Called even when nothing was stored, so that the refresh puts the model's value back over
    // unreadable text.
    edited();
  });
  refreshers_.push_back([this, field, index] {
    const double values[] = {model_->width, model_->height, model_->pageMargin, model_->gridSize,
                             model_->snapStep};
    const bool millimetres = model_->units == WexoSetupUnits::millimeters;
    // Millimetres are shown whole; other units get two decimals with trailing zeros cut, so 8.50
    // becomes 8.5, and 8.00 loses its zeros and then its decimal point to become 8.
    QString text = QLocale().toString(model_->shown(values[index]), 'f', millimetres ? 0 : 2);
    if (!millimetres && text.contains(QLocale().decimalPoint())) {
      while (text.endsWith('0')) text.chop(1);
      if (text.endsWith(QLocale().decimalPoint())) text.chop(1);
    }
    // A focused field whose text already matches is not set again, which keeps its cursor and
    // selection.
    if (!field->hasFocus() || field->text() != text) field->setText(text);
  });
  return field;
}

// refreshing_ marks changes made by the code itself; the spin box handlers check it because their
// signal does not tell them apart from the user's.
void WexoDocumentSetupWidget::refresh() {
  refreshing_ = true;
  for (const std::function<void()>& r : refreshers_) r();
  refreshing_ = false;
}

void WexoDocumentSetupWidget::edited() {
  // A refusal describes the page as it was when OK was pressed, so any edit takes it down until
  // the next attempt.
  refusal_->hide();
  refresh();
  const std::string now = model_->gridSignature();
  if (now == signature_) return;
  // Stored before the callback, so an edit made from within the preview is compared with the new
  // state.
  signature_ = now;
  if (on_preview_) on_preview_();
}

void WexoDocumentSetupWidget::confirm() {
  // A field being typed in counts as typed.
  for (QLineEdit* field : lengths_) {
    // Pressing OK from the keyboard need not take focus from the field, so its text may not have
    // been stored yet. Emitting the signal runs the same commit as leaving the field.
    if (field->hasFocus()) emit field->editingFinished();
  }
  // Asked only after the loop above, so the refusal judges the number just typed. A refused page
  // shows the reason and returns before the OK callback.
  if (const std::optional<std::string> refusal = model_->pageRefusal()) {
    refusal_->setText(QString::fromStdString(*refusal));
    refusal_->show();
    return;
  }
  if (on_ok_) on_ok_();
}

// Keeps Tab and Shift+Tab cycling among the length fields, past the other controls. With five
// fields, Tab from index 4 goes to (4 + 1) % 5 = 0, and going back from 0 gives (0 + 5 - 1) % 5 =
// 4; adding n first keeps the unsigned index from wrapping below zero.
bool WexoDocumentSetupWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      for (std::size_t i = 0; i < lengths_.size(); ++i) {
        if (lengths_[i] != watched) continue;
        const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
        const std::size_t n = lengths_.size();
        lengths_[back ? (i + n - 1) % n : (i + 1) % n]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        // Consumes the key, so Qt's own focus handling does not move on a second time.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brenlow
