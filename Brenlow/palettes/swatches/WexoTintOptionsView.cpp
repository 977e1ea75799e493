/*
 * Keeps one percentage in step across the name line, slider, stepper, percent text and colour
 * chip. A move of either control goes to setPercent, which limits and stores the value, has
 * showPercent redraw everything from it, and then previews the colour. Cancel and OK just call the
 * callbacks handed in at construction, so undoing the preview, committing the value and closing
 * the dialog are the caller's work.
 */
#include "Brenlow/palettes/swatches/WexoTintOptionsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/models/window-controller/swatch_options_handlers.h"
#include "Brenlow/palettes/swatches/WexoNewSwatchDialog.h"
#include "Brenlow/views/WexoSwatchChip.h"

namespace brenlow {

namespace {

QString percentText(double percent) { return QString::number(static_cast<int>(std::lround(percent))) + "%"; }

}  // namespace

// percent_ reads the member swatch_, not the moved-from argument, and relies on swatch_ being
// declared before percent_ in the class. A swatch without a tint percentage starts at 100.
WexoTintOptionsView::WexoTintOptionsView(WexoSwatch swatch, std::optional<WexoSwatch> parent,
                                         std::function<void()> onCancel,
                                         std::function<void(const std::string&)> onPreview,
                                         std::function<void(double)> onOK, QWidget* parentWidget)
    : QWidget(parentWidget),
      swatch_(std::move(swatch)),
      parent_(std::move(parent)),
      on_cancel_(std::move(onCancel)),
      on_preview_(std::move(onPreview)),
      on_ok_(std::move(onOK)),
      percent_(swatch_.tintPercent.value_or(100)) {
  setObjectName("WexoTintOptionsView");
  setFixedWidth(340);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);

  auto* nameRow = new QHBoxLayout();
  nameRow->setSpacing(8);
  nameRow->addWidget(swatchPaneLabel("Swatch Name:", this));
  name_ = swatchPaneLabel({}, this, true);
  nameRow->addWidget(name_, 1);
  column->addLayout(nameRow);

  auto* baseRow = new QHBoxLayout();
  baseRow->setSpacing(8);
  baseRow->addWidget(swatchPaneLabel("Based On:", this));
  if (parent_) {
    baseRow->addWidget(new WexoSwatchChip(parent_->hex, parent_->isNone(), false, 16, std::nullopt, this));
    baseRow->addWidget(swatchPaneLabel(QString::fromStdString(parent_->name), this, true), 1);
  } else {
    baseRow->addWidget(swatchPaneLabel("(parent missing)", this, true), 1);
  }
  column->addLayout(baseRow);

  tint_row_ = new QHBoxLayout();
  tint_row_->setSpacing(8);
  tint_row_->addWidget(swatchPaneLabel("Tint:", this));
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setRange(0, 100);
  slider_->setFocusPolicy(Qt::NoFocus);
  stepper_ = new QSpinBox(this);
  stepper_->setRange(0, 100);
  stepper_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  percent_text_ = swatchPaneLabel({}, this);
  percent_text_->setFixedWidth(44);
  percent_text_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  tint_row_->addWidget(slider_, 1);
  tint_row_->addWidget(stepper_);
  tint_row_->addWidget(percent_text_);
  column->addLayout(tint_row_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cancel_ = new QPushButton("Cancel", this);
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  column->addLayout(buttons);

  // Fills the controls before any signal is connected and without going through setPercent, so
  // opening the view previews nothing.
  showPercent();
  connect(slider_, &QSlider::valueChanged, this, [this](int value) { setPercent(value); });
  connect(stepper_, &QSpinBox::valueChanged, this, [this](int value) { setPercent(value); });
  connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
  connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
}

void WexoTintOptionsView::setPercent(double percent) {
  // NaN and infinities become 0 and the rest is held to 0..100, so 140 gives 100 and -5 gives 0.
  percent = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
  // An unchanged value stops here, which spares a new chip and a repeated preview.
  if (percent == percent_) return;
  percent_ = percent;
  showPercent();
  // Without a base there is no colour to derive, so the value still changes and can be accepted
  // but nothing is previewed.
  if (parent_ && on_preview_) on_preview_(parent_->tintedHex(percent_));
}

void WexoTintOptionsView::showPercent() {
  name_->setText(QString::fromStdString(tintOptionsName(swatch_, parent_, percent_)));
  const int whole = static_cast<int>(std::lround(percent_));
  // The controls hold whole numbers while percent_ may have a fraction. Unblocked, a stored 33.4
  // would set the slider to 33, whose valueChanged would call setPercent(33) and lose the
  // fraction.
  const QSignalBlocker quietSlider(slider_);
  const QSignalBlocker quietStepper(stepper_);
  slider_->setValue(whole);
  stepper_->setValue(whole);
  percent_text_->setText(percentText(percent_));
  // The chip draws one colour, so a new percentage gets a new chip.
  auto* chip = new WexoSwatchChip(tintOptionsHex(swatch_, parent_, percent_), false, true, 16, std::nullopt, this);
  if (chip_) {
    // replaceWidget hands back the layout item that held the old chip, and the caller owns it,
    // hence the delete. The old chip itself is still a child of this view and goes on a later turn
    // of the event loop.
    delete tint_row_->replaceWidget(chip_, chip);
    chip_->deleteLater();
  } else {
    // First call, from the constructor: the chip goes to the end of the row, after the percent
    // text.
    tint_row_->addWidget(chip);
  }
  chip_ = chip;
}

void WexoTintOptionsView::cancel() {
  if (on_cancel_) on_cancel_();
}

void WexoTintOptionsView::ok() {
  // Passes the stored value, not the rounded one on show: 33.4 reads as 33% but is handed on as
  // 33.4.
  if (on_ok_) on_ok_(percent_);
}

}  // namespace brenlow
