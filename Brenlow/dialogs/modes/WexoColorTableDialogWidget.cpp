/*
 * Shows a 256-entry colour table and lets the user recolour one entry or ramp a run of them. The
 * grid turns mouse input into gestures on the shared model and then calls back to the dialog,
 * whose refresh() reads the result: a waiting run shows the range prompt, a single open entry
 * leads to editEntry() and its picker window. No change callback is attached to the model, so
 * handlers that alter what is shown must refresh or repaint themselves. The editing_ flag keeps a
 * second picker from opening while one is up.
 */
#include "Brenlow/dialogs/modes/WexoColorTableDialogWidget.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/controls/WexoColorPickerWindow.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

namespace {

constexpr double kCell = WexoColorTableDialog::kCell;
// Side of the square grid in whole pixels; the cast drops any fraction of the product.
constexpr int kGridSide = static_cast<int>(kCell * WexoColorTableDialog::kColumns);

// Unpacks a colour stored as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
QColor rgb_color(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Scales each byte to the 0 to 1 range the wells and picker use, so 0x80 becomes 128 / 255, about
// 0.502. value_rgb() turns it back into the same byte.
WexoColorValue colour_value(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// Packs 0 to 1 components into 0xRRGGBB. Clamping comes first so that an out-of-range component
// cannot spill into its neighbour's bits, and rounding keeps a round trip exact. For example (1.0,
// 0.5, 0.0) gives 255, 127.5 rounded to 128, and 0, which is 0xFF8000.
std::uint32_t value_rgb(const WexoColorValue& c) {
  const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// "#RRGGBB" from the picker; anything else leaves the entry as it was.
std::optional<std::uint32_t> hex_rgb(const std::string& hex) {
  std::uint32_t rgb = 0;
  if (!parseColorTableHexText(hex, &rgb)) return std::nullopt;
  return rgb;
}

// The text is a translation key as well as the label, so changing it also changes which
// translation is found.
QLabel* secondary(const char* text, QWidget* parent) {
  auto* label = new QLabel(QObject::tr(text), parent);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

}  // namespace

// ---- The grid ----

WexoColorTableGridView::WexoColorTableGridView(WexoColorTableDialog& dialog, std::function<void()> changed,
                                               QWidget* parent)
    : QWidget(parent), dialog_(dialog), changed_(std::move(changed)) {
  setFixedSize(kGridSide, kGridSide);
  setAccessibleName("Color table, 256 entries");
}

void WexoColorTableGridView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPen hairline(QColor::fromRgbF(0, 0, 0, 0.35), 0.5);
  for (std::int64_t i = 0; i < 256; ++i) {
    // Entries run left to right, then down. With 16 columns, entry 37 lands in column 37 % 16 = 5
    // and row 37 / 16 = 2.
    const QRectF cell((i % WexoColorTableDialog::kColumns) * kCell, (i / WexoColorTableDialog::kColumns) * kCell, kCell,
                      kCell);
    p.fillRect(cell, rgb_color(dialog_.table().color(i)));
    p.setPen(hairline);
    // The inset is half the pen's width, which keeps the hairline inside its own cell.
    p.drawRect(cell.adjusted(0.25, 0.25, -0.25, -0.25));
  }
  // The dragged run is outlined in a second pass, after all cells are filled, so no later fill
  // covers a white outline. Both lo and hi belong to the run.
  if (auto run = dialog_.dragRun()) {
    p.setPen(QPen(Qt::white, 1.5));
    for (std::int64_t i = run->lo; i <= run->hi; ++i) {
      const QRectF cell((i % WexoColorTableDialog::kColumns) * kCell, (i / WexoColorTableDialog::kColumns) * kCell,
                        kCell, kCell);
      p.drawRect(cell.adjusted(1, 1, -1, -1));
    }
  }
  p.setPen(QPen(palette().color(QPalette::Mid), 1));
  // The half-pixel offset centres the one-pixel pen on the outermost pixels, so the border is not
  // cut off at the widget's edge.
  p.drawRect(QRectF(0.5, 0.5, kGridSide - 1, kGridSide - 1));
}

void WexoColorTableGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  start_ = event->position();
  // A press is reported as a drag of no length, with start and end at the same point, so the model
  // knows of the gesture before the mouse moves.
  dialog_.gestureChanged(start_.x(), start_.y(), start_.x(), start_.y());
  update();
}

void WexoColorTableGridView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  // Qt keeps sending moves to the pressed widget after the pointer leaves it, so these coordinates
  // can be negative or beyond kGridSide; they are passed on unclipped.
  dialog_.gestureChanged(start_.x(), start_.y(), event->position().x(), event->position().y());
  update();
}

void WexoColorTableGridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  dialog_.gestureEnded(start_.x(), start_.y(), event->position().x(), event->position().y());
  update();
  // Called after gestureEnded() because the dialog's refresh() reads the state that call leaves in
  // the model.
  if (changed_) changed_();
}

// ---- The dialog ----

WexoColorTableDialogWidget::WexoColorTableDialogWidget(std::shared_ptr<WexoColorTableDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoColorTableDialog* m = model_.get();
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  auto* tableRow = new QWidget(content);
  auto* tableLine = new QHBoxLayout(tableRow);
  tableLine->setContentsMargins(0, 0, 0, 0);
  tableLine->setSpacing(8);
  tableLine->addWidget(new QLabel(tr("Table:"), tableRow));
  preset_ = new QComboBox(tableRow);
  preset_->setFixedWidth(200);
  preset_->setAccessibleName("wexo.colortable.preset");
  // The visible text is translated while the item data keeps the model's own title. Choosing and
  // looking up a preset both go through the data, so they work in any language.
  for (const std::string& title : m->presetMenuTitles()) preset_->addItem(tr(title.c_str()), QString::fromStdString(title));
  connect(preset_, &QComboBox::activated, this, [this, m](int index) {
    m->choosePreset(preset_->itemData(index).toString().toStdString());
    refresh();
  });
  tableLine->addWidget(preset_);
  tableLine->addStretch(1);
  column->addWidget(tableRow);

  auto* rangeBody = new QWidget(content);
  auto* rangeColumn = new QVBoxLayout(rangeBody);
  rangeColumn->setContentsMargins(0, 0, 0, 0);
  rangeColumn->setSpacing(10);
  rangeTitle_ = new QLabel(rangeBody);
  rangeColumn->addWidget(rangeTitle_);
  auto* wells = new QWidget(rangeBody);
  auto* wellLine = new QHBoxLayout(wells);
  wellLine->setContentsMargins(0, 0, 0, 0);
  wellLine->setSpacing(8);
  // The outer lambda captures locals by reference and may be called only within this constructor.
  // The inner one outlives it and so captures by value; it reads grid_ through this when it runs,
  // which is why the grid can be created further down.
  const auto make_well = [&](const char* title, const char* id, bool first) {
    auto* well = new WexoAppColorWell(tr(title), id, wells);
    well->setToolTip(tr(title));
    well->onColorChanged = [this, m, first](const WexoColorValue& c) {
      first ? m->setRangeFrom(value_rgb(c)) : m->setRangeTo(value_rgb(c));
      grid_->update();
    };
    return well;
  };
  wellLine->addWidget(secondary("First:", wells));
  firstWell_ = make_well("First Color", "wexo.colortable.first", true);
  wellLine->addWidget(firstWell_);
  wellLine->addSpacing(8);
  wellLine->addWidget(secondary("Last:", wells));
  lastWell_ = make_well("Last Color", "wexo.colortable.last", false);
  wellLine->addWidget(lastWell_);
  wellLine->addSpacing(8);
  auto* applyRange = new QPushButton(tr("Apply Range"), wells);
  dialogDefaultButtonStyle(applyRange, 68);
  // Drawn as the default button, but Return belongs to OK.
  applyRange->setDefault(false);
  connect(applyRange, &QPushButton::clicked, this, [this, m] {
    m->applyRange();
    refresh();
  });
  auto* cancelRange = new QPushButton(tr("Cancel Range"), wells);
  dialogButtonStyle(cancelRange, 68);
  connect(cancelRange, &QPushButton::clicked, this, [this, m] {
    m->cancelRange();
    refresh();
  });
  wellLine->addWidget(applyRange);
  wellLine->addWidget(cancelRange);
  wellLine->addStretch(1);
  rangeColumn->addWidget(wells);
  range_ = sectionBox(rangeBody, 12);
  range_->setParent(content);
  column->addWidget(range_);

  // The grid keeps a plain reference to the model, which stays valid through the dialog's share in
  // model_.
  grid_ = new WexoColorTableGridView(*m, [this] { refresh(); }, content);
  column->addWidget(grid_, 0, Qt::AlignLeft);
  auto* caption = secondary("Click an entry to recolour it; drag across a run to ramp between two colours.", content);
  QFont small = caption->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  caption->setFont(small);
  caption->setWordWrap(true);
  column->addWidget(caption);
  message_ = new WexoAdjustValidationText(content);
  column->addWidget(message_);
  auto* rule = new QFrame(content);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  column->addWidget(rule);

  auto* extra = new QWidget(content);
  auto* extraLine = new QHBoxLayout(extra);
  extraLine->setContentsMargins(0, 0, 0, 0);
  extraLine->setSpacing(10);
  auto* load = new QPushButton(tr("Load\u2026"), extra);
  auto* save = new QPushButton(tr("Save\u2026"), extra);
  dialogButtonStyle(load, 68);
  dialogButtonStyle(save, 68);
  connect(load, &QPushButton::clicked, this, [this, m] {
    m->load();
    refresh();
  });
  // Saving is the one button here that leaves the display as it is, so no refresh() follows.
  connect(save, &QPushButton::clicked, this, [m] { m->save(); });
  extraLine->addWidget(load);
  extraLine->addWidget(save);
  WexoAdjustDialogFooter::Config config;
  config.onOK = [m] { m->ok(); };
  config.onCancelOrReset = [m] { m->cancel(); };
  footer_ = new WexoAdjustDialogFooterWidget(config, extra, content);
  column->addWidget(footer_);

  QWidget* body = dialogBody(content, 520, 20);
  body->setParent(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body);
  refresh();
}

void WexoColorTableDialogWidget::refresh() {
  const int at = preset_->findData(QString::fromStdString(model_->preset()));
  // A preset title the pop-up does not hold gives -1, and the current choice is left standing.
  if (at >= 0) preset_->setCurrentIndex(at);
  if (const auto& run = model_->rangePrompt()) {
    rangeTitle_->setText(tr("Entries ") + QString::number(run->lo) + "\u2026" + QString::number(run->hi));
    firstWell_->setColor(colour_value(model_->rangeFrom()));
    lastWell_->setColor(colour_value(model_->rangeTo()));
    range_->show();
  } else {
    range_->hide();
  }
  message_->setMessage(model_->validation());
  grid_->update();
  // The zero timer opens the editor once control is back in the event loop, not inside the mouse
  // or button handler that led here. Several refreshes may queue several calls; editEntry() checks
  // again and drops the extra ones. With this as context, a pending call is discarded if the
  // dialog is destroyed.
  if (model_->singleOpen() && !editing_) QTimer::singleShot(0, this, [this] { editEntry(); });
}

// Null once the window has been deleted, because entryPicker_ is a QPointer.
WexoColorPickerWindow* WexoColorTableDialogWidget::entryPicker() const { return entryPicker_.data(); }

void WexoColorTableDialogWidget::editEntry() {
  if (editing_ || !model_->singleOpen()) return;
  editing_ = true;
  std::uint32_t seed = 0;
  parseColorTableHexText(model_->singleSeedHex(), &seed);
  // OK and Cancel each settle the edit once; closing the window otherwise
  // keeps the colours chosen so far.
  auto settled = std::make_shared<bool>(false);
  // The callbacks must exist before the window they close, so they share this handle, which is
  // filled after construction. It does not own the window and reads as null once the window is
  // gone.
  auto handle = std::make_shared<QPointer<WexoColorPickerWindow>>();
  const auto close_window = [handle] {
    if (QPointer<WexoColorPickerWindow> window = *handle) window->close();
  };
  // The callbacks test this pointer before touching the dialog, in case it has been destroyed by
  // the time they run.
  QPointer<WexoColorTableDialogWidget> self(this);
  WexoPickerCallbacks callbacks;
  // Previews a colour while the picker stays open. Text that does not parse is ignored, and only
  // the grid and the preset pop-up are updated, since the edit may change which preset the model
  // reports.
  callbacks.onChange = [self](const std::string& hex) {
    if (!self || !hex_rgb(hex)) return;
    self->model_->entryColorChanged(colorTableHexText(*hex_rgb(hex)));
    self->grid_->update();
    const int at = self->preset_->findData(QString::fromStdString(self->model_->preset()));
    if (at >= 0) self->preset_->setCurrentIndex(at);
  };
  // The settled flag goes up before the window is closed; otherwise onClose would take this for a
  // plain close and call entryEditorClosed() as well. Text that does not parse ends the edit as a
  // cancel.
  callbacks.onOK = [self, settled, close_window](const std::string& hex) {
    if (!self || *settled) return;
    *settled = true;
    if (std::optional<std::uint32_t> rgb = hex_rgb(hex)) {
      self->model_->entryEditorOK(colorTableHexText(*rgb));
    } else {
      self->model_->cancelEntryEdit();
    }
    close_window();
  };
  callbacks.onCancel = [self, settled, close_window] {
    if (!self || *settled) return;
    *settled = true;
    self->model_->cancelEntryEdit();
    close_window();
  };
  auto* window = new WexoColorPickerWindow(QString::fromStdString(model_->entryEditorTitle()), colour_value(seed),
                                           callbacks, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::WindowModal);
  window->setAccessibleName("wexo.colortable.entrypicker");
  entryPicker_ = window;
  *handle = window;
  // Runs for every way of closing, but tells the model only if neither OK nor Cancel has done so.
  // editing_ must drop before the queued refresh(), which would otherwise not open an editor for
  // an entry the model still has open.
  window->onClose = [self, settled] {
    if (!self) return;
    if (!*settled) {
      *settled = true;
      self->model_->entryEditorClosed();
    }
    self->editing_ = false;
    QTimer::singleShot(0, self, [self] {
      if (self) self->refresh();
    });
  };
  window->present();
}

}  // namespace brenlow
