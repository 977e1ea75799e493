/*
 * Edits four ink amounts for one colour family at a time, and a relative or absolute method, all
 * held in a shared model. Each ink has a text field and a painted slider over the same model cell.
 * Edits go to the model first, then refresh() or a direct repaint brings the controls in line. The
 * ink number, 0 to 3, indexes fields_, sliders_ and entryValues_ alike, so the three must keep one
 * order. An event filter on the fields handles focus, Tab, Escape and the arrow keys.
 */
#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"

#include <QAction>
#include <QColor>
#include <QKeySequence>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/dialogs/adjust/adjust_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/views/WexoSelectiveColorSkiaRenderer.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

using namespace adjust_dialog_parts;

// ---- Selective Color ----

WexoSelectiveColorSkiaSlider::WexoSelectiveColorSkiaSlider(std::function<std::int64_t()> value,
                                                           std::function<void(std::int64_t)> onChange,
                                                           QWidget* parent)
    : QWidget(parent), value_(std::move(value)), onChange_(std::move(onChange)) {
  setFixedSize(200, 28);
}

// Asks value_ for the amount at each paint and stores no position, so update() is enough after the
// model changes.
void WexoSelectiveColorSkiaSlider::paintEvent(QPaintEvent*) {
  // The handle's half width is the 8-point inset the pointer is read against.
  auto surface = WexoSelectiveColorSkiaRenderer::sliderWithValue(value_ ? value_() : 0, width(), height(), 10, 16, 14,
                                                                 widget_backing_scale(*this));
  if (!surface) return;
  QPainter painter(this);
  present_panel_surface(painter, *surface, QRectF(0, 0, width(), height()));
}

// Works from the pointer's position alone, so a press moves the slider straight there. Moves that
// land on the value already held stop early and spare the model and the dialog a refresh.
void WexoSelectiveColorSkiaSlider::dragTo(double x) {
  const std::int64_t v = selectiveColorSliderValue(x, width());
  if (value_ && v == value_()) return;
  if (onChange_) onChange_(v);
  update();
}

void WexoSelectiveColorSkiaSlider::mousePressEvent(QMouseEvent* event) { dragTo(event->position().x()); }

void WexoSelectiveColorSkiaSlider::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) dragTo(event->position().x());
}

WexoSelectiveColorDialogWidget::WexoSelectiveColorDialogWidget(std::shared_ptr<WexoSelectiveColorDialog> model,
                                                               QWidget* parent)
    : QWidget(parent), model_(std::move(model)), entryValues_(4, 0) {
  QVBoxLayout* column = nullptr;
  QWidget* content = column_of(this, &column, 14);
  // The lambdas below hold this bare pointer; model_ shares ownership of the model for the
  // widget's lifetime.
  WexoSelectiveColorDialog* m = model_.get();
  column->addWidget(model_preset_bar(m, 104, [this] { refresh(); }, content));
  QVBoxLayout* box = nullptr;
  QWidget* group = column_of(content, &box, 10);
  auto row_of = [group](int spacing) {
    auto* row = new QWidget(group);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return std::make_pair(row, line);
  };
  auto label = [](const char* text, QWidget* parent) {
    QLabel* l = secondaryLabel(text, 12, false, parent);
    l->setFixedWidth(104);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  auto [colorsRow, colorsLine] = row_of(12);
  colorsLine->addWidget(label("Colors:", colorsRow));
  family_ = new QComboBox(colorsRow);
  family_->setFixedWidth(180);
  const auto& names = selectiveColorFamilyNames();
  for (const std::string& name : names) family_->addItem(QString::fromStdString(name));
  // activated comes only from a user's choice, so setCurrentIndex() in refresh() does not lead
  // back here.
  connect(family_, &QComboBox::activated, this, [this, m](int index) {
    m->setFamily(index);
    refresh();
  });
  colorsLine->addWidget(family_);
  colorsLine->addStretch(1);
  // Alt+2 picks the first colour family, Alt+9 the eighth, as the channel
  // pop-ups of the other adjustments do.
  for (int digit = 2; digit <= 9; ++digit) {
    auto* pick = new QAction(this);
    pick->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + digit)));
    pick->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(pick);
    const int index = digit - 2;
    connect(pick, &QAction::triggered, this, [this, m, index] {
      // With fewer than eight families the higher digits do nothing.
      if (index >= family_->count() || index == m->family()) return;
      m->setFamily(index);
      refresh();
    });
  }
  box->addWidget(colorsRow);
  const auto& inks = selectiveColorInkLabels();
  for (int ink = 0; ink < 4; ++ink) {
    auto [inkRow, inkLine] = row_of(12);
    inkLine->addWidget(label(inks[static_cast<std::size_t>(ink)].c_str(), inkRow));
    auto* field = new QLineEdit(inkRow);
    field->setFixedWidth(64);
    field->setAlignment(Qt::AlignRight);
    field->setAccessibleName(QString::fromStdString(inks[static_cast<std::size_t>(ink)]));
    // Events that arrive before the field is in fields_ are handed on to the base class by the
    // filter.
    field->installEventFilter(this);
    // setText() does not raise textEdited, so rewriting a field in code does not write to the
    // model from here. Unreadable text leaves the cell as it was.
    connect(field, &QLineEdit::textEdited, this, [this, m, ink](const QString& text) {
      // Keystroke by keystroke: the value follows a readable text.
      if (auto v = WexoSelectiveColorInkField::parseEntry(text.toStdString())) {
        m->setCell(ink, *v);
        sliders_[static_cast<std::size_t>(ink)]->update();
      }
    });
    connect(field, &QLineEdit::returnPressed, this, [this, ink] { commitField(ink); });
    fields_.push_back(field);
    inkLine->addWidget(field);
    inkLine->addWidget(secondaryLabel("%", 12, false, inkRow));
    auto* slider = new WexoSelectiveColorSkiaSlider([m, ink] { return m->cell(ink); },
                                                    [this, m, ink](std::int64_t v) {
                                                      m->setCell(ink, v);
                                                      refresh();
                                                    },
                                                    inkRow);
    slider->setAccessibleName(QString::fromStdString(inks[static_cast<std::size_t>(ink)]) + " slider");
    sliders_.push_back(slider);
    inkLine->addSpacing(5);
    inkLine->addWidget(slider);
    inkLine->addStretch(1);
    box->addWidget(inkRow);
  }
  auto [methodRow, methodLine] = row_of(14);
  methodLine->addWidget(label("Method:", methodRow));
  // Both rows write the same flag; refresh() then sets one on and the other off from it, which
  // keeps them exclusive.
  relative_ = new WexoStdRadioRow("Relative", m->relative(), true, [this, m] {
    m->setRelative(true);
    refresh();
  }, methodRow);
  absolute_ = new WexoStdRadioRow("Absolute", !m->relative(), true, [this, m] {
    m->setRelative(false);
    refresh();
  }, methodRow);
  methodLine->addWidget(relative_);
  methodLine->addWidget(absolute_);
  methodLine->addStretch(1);
  box->addWidget(methodRow);
  column->addWidget(sectionBox(group, 12));
  column->addWidget(divider(content));
  footer_ = finish(this, content, column, 480, m, [this] { refresh(); });
  // Must come last: it goes through the family list, the four fields and sliders and both radio
  // rows. It also gives the fields their first text.
  refresh();
}

// Runs on Return and on loss of focus. Unreadable text falls back to the cell's current value, and
// the text is read back from the model after the write, so the field shows what the model holds.
void WexoSelectiveColorDialogWidget::commitField(int ink) {
  QLineEdit* field = fields_[static_cast<std::size_t>(ink)];
  const std::optional<std::int64_t> parsed = WexoSelectiveColorInkField::parseEntry(field->text().toStdString());
  model_->setCell(ink, parsed.value_or(model_->cell(ink)));
  field->setText(QString::fromStdString(WexoSelectiveColorInkField::shownText(model_->cell(ink))));
  sliders_[static_cast<std::size_t>(ink)]->update();
}

bool WexoSelectiveColorDialogWidget::eventFilter(QObject* watched, QEvent* event) {
  const auto found = std::find(fields_.begin(), fields_.end(), watched);
  if (found == fields_.end()) return QWidget::eventFilter(watched, event);
  const int ink = static_cast<int>(found - fields_.begin());
  if (event->type() == QEvent::FocusIn) {
    // Taken only here, so Escape also undoes arrow steps and Return commits made since the field
    // got focus.
    entryValues_[static_cast<std::size_t>(ink)] = model_->cell(ink);
  } else if (event->type() == QEvent::FocusOut) {
    // Escape has already restored the cell; a commit now would parse the abandoned text and write
    // it back.
    if (reverting_) {
      reverting_ = false;
    } else {
      commitField(ink);
    }
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Tab cycles the four ink fields and never leaves them.
      const int next = (key->key() == Qt::Key_Backtab || shift) ? (ink + 3) % 4 : (ink + 1) % 4;
      // Going back adds 3 instead of subtracting 1, so the remainder stays positive: ink 0 goes to
      // 3, and Tab takes ink 3 to 0. The focus change makes the old field commit and the new one
      // record its entry value.
      fields_[static_cast<std::size_t>(next)]->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      // Set before clearFocus(), which delivers FocusOut at once. refresh() follows it because it
      // skips a field that still has focus.
      reverting_ = true;
      model_->setCell(ink, entryValues_[static_cast<std::size_t>(ink)]);
      fields_[static_cast<std::size_t>(ink)]->clearFocus();
      refresh();
      return true;
    }
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      // The step starts from the text as typed, or from the cell if that cannot be read. The text
      // is then set directly, since refresh() would pass over the focused field.
      const auto parsed = WexoSelectiveColorInkField::parseEntry(fields_[static_cast<std::size_t>(ink)]->text().toStdString());
      model_->setCell(ink, WexoSelectiveColorInkField::step(parsed.value_or(model_->cell(ink)), key->key() == Qt::Key_Up,
                                                           shift, key->modifiers() & Qt::AltModifier));
      fields_[static_cast<std::size_t>(ink)]->setText(
          QString::fromStdString(WexoSelectiveColorInkField::shownText(model_->cell(ink))));
      sliders_[static_cast<std::size_t>(ink)]->update();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Copies from the model to the controls only: setCurrentIndex() and setText() do not raise the
// activated and textEdited signals that write to the model.
void WexoSelectiveColorDialogWidget::refresh() {
  family_->setCurrentIndex(model_->family());
  for (int ink = 0; ink < 4; ++ink) {
    QLineEdit* field = fields_[static_cast<std::size_t>(ink)];
    // A field being typed in is never overwritten from outside.
    if (!field->hasFocus()) field->setText(QString::fromStdString(WexoSelectiveColorInkField::shownText(model_->cell(ink))));
    sliders_[static_cast<std::size_t>(ink)]->update();
  }
  relative_->setSelected(model_->relative());
  absolute_->setSelected(!model_->relative());
}

}  // namespace brenlow
