/*
 * Shows the image trace settings: an engine, a mode and a set of sliders that the model supplies.
 * The view owns its copy of the model, and clicks and slider moves write straight into it. A click
 * on an engine or mode also calls rebuildRows(), which throws the slider rows away and makes them
 * anew from the model's rows(). The Trace and Cancel buttons and the Return and Escape keys end in
 * the model's trace() and cancel().
 */
#include "Brenlow/dialogs/vector/WexoImageTraceDialogView.h"

#include <QButtonGroup>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

QString trace_text(const std::string& key) { return QString::fromStdString(utilities::localized(key)); }

// The fixed width makes the controls beside these captions start at the same x in each row.
QLabel* trace_column_label(const std::string& key, QWidget* parent) {
  auto* label = new QLabel(trace_text(key), parent);
  label->setFixedWidth(70);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// Segmented buttons bound to one text value of the model.
using Segments = std::vector<std::pair<const char*, const char*>>;

// Adds a strip of buttons to the row, of which one at most is checked. The button whose value
// equals the current text starts checked; if none matches, none is. The parent owns the group and
// the buttons.
QButtonGroup* trace_segments(QHBoxLayout* row, QWidget* parent, const Segments& items, const std::string& current) {
  auto* group = new QButtonGroup(parent);
  group->setExclusive(true);
  auto* strip = new QHBoxLayout();
  strip->setSpacing(0);
  for (const auto& [title, value] : items) {
    // "&" in a title is a character, not a mnemonic.
    auto* button = new QPushButton(trace_text(title).replace(QLatin1Char('&'), QLatin1String("&&")), parent);
    button->setCheckable(true);
    button->setStyleSheet(QStringLiteral("QPushButton:checked { background: palette(highlight); "
                                         "color: palette(highlighted-text); }"));
    button->setChecked(current == value);
    // The title is localized and has its "&" doubled, so the untranslated value is kept on the
    // button for the click handlers and segment() to read.
    button->setProperty("value", QString::fromLatin1(value));
    button->setFocusPolicy(Qt::NoFocus);
    group->addButton(button);
    strip->addWidget(button);
  }
  row->addLayout(strip, 1);
  return group;
}

}  // namespace

// Builds the fixed parts once. The slider rows get an empty area here and are filled by
// rebuildRows() at the end, when rows_ exists.
WexoImageTraceDialogView::WexoImageTraceDialogView(WexoImageTraceDialog model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setFixedWidth(static_cast<int>(WexoImageTraceDialog::kWidth));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);

  auto* heading = new QLabel(QString::fromStdString(model_.heading), this);
  QFont headline = heading->font();
  headline.setBold(true);
  headline.setPointSizeF(headline.pointSizeF() + 2);
  heading->setFont(headline);
  column->addWidget(heading);

  auto* blurb = new QLabel(QString::fromStdString(model_.blurb), this);
  blurb->setWordWrap(true);
  QFont small = blurb->font();
  small.setPointSize(11);
  blurb->setFont(small);
  blurb->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(blurb);

  auto* engine_row = new QHBoxLayout();
  engine_row->addWidget(trace_column_label("Engine", this));
  engines_ = trace_segments(engine_row, this, {{"Standard", "standard"}, {"High Quality", "hq"}}, model_.engine);
  column->addLayout(engine_row);

  auto* mode_row = new QHBoxLayout();
  modes_ = trace_segments(mode_row, this, {{"Color", "color"}, {"Grayscale", "gray"}, {"Black & White", "bw"}},
                          model_.mode);
  column->addLayout(mode_row);

  // Room for the longest set of rows, so that switching the engine never
  // squeezes them: the window keeps its size.
  auto* rows_area = new QWidget(this);
  rows_ = new QVBoxLayout(rows_area);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(14);
  rows_->setAlignment(Qt::AlignTop);
  {
    // Throwaway widgets, never shown, that give the height of a row in the current style and font.
    QSlider probe(Qt::Horizontal);
    QLabel label(QStringLiteral("0"));
    const int row_height = std::max(probe.sizeHint().height(), label.sizeHint().height());
    // Four rows and the three gaps between them. With a row height of 22 that is 88 + 42 = 130.
    // The 14 has to match the spacing of rows_ above.
    rows_area->setMinimumHeight(4 * row_height + 3 * 14);
  }
  column->addWidget(rows_area);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(trace_text("Cancel"), this);
  auto* trace = new QPushButton(trace_text("Trace"), this);
  trace->setDefault(true);
  trace->setAutoDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(trace);
  column->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, [this] { model_.cancel(); });
  connect(trace, &QPushButton::clicked, this, [this] { model_.trace(); });
  // buttonClicked comes from clicks and not from setChecked(), so the first checks made in
  // trace_segments() do not end up here.
  connect(engines_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
    model_.engine = b->property("value").toString().toStdString();
    rebuildRows();
  });
  connect(modes_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
    model_.mode = b->property("value").toString().toStdString();
    rebuildRows();
  });
  rebuildRows();
}

// Finds a button by its untranslated value, the engines before the modes, and returns null when no
// button has it. One name space serves both groups because their values do not overlap.
QAbstractButton* WexoImageTraceDialogView::segment(const char* value) const {
  for (QButtonGroup* group : {engines_, modes_}) {
    for (QAbstractButton* b : group->buttons())
      if (b->property("value").toString() == QLatin1String(value)) return b;
  }
  return nullptr;
}

// Must not be called from a slider's own signal, because it deletes the sliders on the spot.
void WexoImageTraceDialogView::rebuildRows() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QLayout* row = item->layout()) {
      while (QLayoutItem* part = row->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both are deleted. The slider
        // goes before its number label, so no handler is left holding a deleted label.
        delete part->widget();
        delete part;
      }
    }
    // For a row this item is the QHBoxLayout itself, emptied by the loop above.
    delete item;
  }
  // The pointers in here were deleted with their rows.
  sliders_.clear();
  const QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (const WexoImageTraceDialog::SliderRow& spec : model_.rows()) {
    auto* row = new QHBoxLayout();
    row->addWidget(trace_column_label(spec.label, this));
    auto* slider = new QSlider(Qt::Horizontal, this);
    // The slider works in whole numbers and the casts drop a fraction: 2.7 becomes 2.
    slider->setRange(static_cast<int>(spec.min), static_cast<int>(spec.max));
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setFocusPolicy(Qt::NoFocus);
    // Set before valueChanged is connected, so building a row never writes to the model. QSlider
    // keeps the position within the range, and the label below shows that position.
    slider->setValue(static_cast<int>(model_.value(spec.field)));
    auto* shown = new QLabel(QString::number(slider->value()), this);
    shown->setFont(digits);
    shown->setFixedWidth(28);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const WexoImageTraceDialog::Field field = spec.field;
    connect(slider, &QSlider::valueChanged, this, [this, field, shown](int v) {
      model_.setValue(field, v);
      // Read back from the model instead of showing v, so the label gives the value the model
      // holds after the change.
      shown->setText(QString::number(static_cast<long long>(model_.value(field))));
    });
    row->addWidget(slider, 1);
    row->addWidget(shown);
    rows_->addLayout(row);
    sliders_.push_back(slider);
  }
  adjustSize();
}

// Reached when the focused child does not use the key itself. Both keys are consumed here and do
// not travel on to the parent.
void WexoImageTraceDialogView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    model_.cancel();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    model_.trace();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace brenlow
