/*
 * Builds the Auto-Align and Focus Stacking dialogs from shared helpers for the column, message,
 * sliders and footer. Control edits go to the model's setters, and the model's changed callback
 * runs refresh(), which rereads the values and the state of OK. The message is read once, in the
 * constructor. Each callback is installed after the controls exist and cleared in the destructor.
 */
#include "Brenlow/dialogs/image/WexoOpticsDialogWidgets.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"

namespace brenlow {

namespace {

// width is the room for content; the added 40 covers the 20 pixel margins on both sides.
// Auto-Align passes 380 and becomes 420 wide.
QVBoxLayout* optics_column(QWidget* owner, int width) {
  owner->setFixedWidth(width + 40);
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  return column;
}

QLabel* optics_message(QWidget* parent) {
  QLabel* label = secondaryLabel(QString(), parent);
  label->setWordWrap(true);
  return label;
}

// Adapts a whole-number model value to the slider's double binding. Rounding to the nearest
// integer matters on the way back: 12.6 becomes 13, where a bare cast would cut it to 12.
WexoStdSliderWidget* optics_slider(std::function<std::int64_t()> get, std::function<void(std::int64_t)> set,
                                   double lower, double upper, QWidget* parent) {
  WexoStdSlider::Config config;
  config.value = {[get] { return static_cast<double>(get()); },
                  [set](double v) { set(static_cast<std::int64_t>(std::lround(v))); }};
  config.lower = lower;
  config.upper = upper;
  config.step = 1;
  config.width = 200;
  auto* slider = new WexoStdSliderWidget(std::move(config), parent);
  slider->setFixedWidth(200);
  return slider;
}

// OK and Cancel under the column; OK stays off while the model cannot run.
template <class Model>
WexoAdjustDialogFooterWidget* optics_footer(QWidget* owner, QVBoxLayout* column, Model* m) {
  // Works for any model with ok(), cancel() and okDisabled(), which is how both dialogs share it
  // without a common base class.
  WexoAdjustDialogFooter::Config config;
  config.onOK = [m] { m->ok(); };
  config.onCancelOrReset = [m] { m->cancel(); };
  // This is a plain value taken at construction, not a binding, so refresh() has to pass later
  // changes on through setOkDisabled().
  config.okDisabled = m->okDisabled();
  auto* footer = new WexoAdjustDialogFooterWidget(config, nullptr, owner);
  column->addWidget(footer);
  return footer;
}

}  // namespace

WexoAutoAlignDialogWidget::WexoAutoAlignDialogWidget(std::shared_ptr<WexoAutoAlignDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = optics_column(this, 380);
  WexoAutoAlignDialog* m = model_.get();
  QLabel* message = optics_message(this);
  message->setText(QString::fromStdString(m->message()));
  column->addWidget(message);

  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  row->addWidget(rowLabel("Maximum shift:", 110, this));
  // The field exchanges text with the model and the slider next to it a whole percentage from 1 to
  // 50. Neither talks to the other; refresh() rereads both from the model.
  field_ = new WexoStdField("Maximum shift",
                            {[m] { return m->shiftText(); }, [m](std::string text) { m->setShiftText(text); }}, 64,
                            this);
  row->addWidget(field_);
  slider_ = optics_slider([m] { return m->maxShiftPercent(); }, [m](std::int64_t v) { m->setMaxShiftPercent(v); }, 1,
                          50, this);
  row->addWidget(slider_);
  row->addWidget(secondaryLabel("%", this));
  row->addStretch(1);
  column->addLayout(row);

  footer_ = optics_footer(this, column, m);

  // refresh() uses the controls without null checks, so the callback and the first call come after
  // all of them are created.
  model_->changed = [this] { refresh(); };
  refresh();
}

// The callback captures this, and the shared model may live longer than the widget.
WexoAutoAlignDialogWidget::~WexoAutoAlignDialogWidget() { model_->changed = nullptr; }

void WexoAutoAlignDialogWidget::refresh() {
  field_->refresh();
  slider_->refresh();
  footer_->setOkDisabled(model_->okDisabled());
}

WexoFocusStackDialogWidget::WexoFocusStackDialogWidget(std::shared_ptr<WexoFocusStackDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* column = optics_column(this, 420);
  WexoFocusStackDialog* m = model_.get();
  QLabel* message = optics_message(this);
  message->setText(QString::fromStdString(m->message()));
  column->addWidget(message);

  align_ = new QCheckBox("Align frames first", this);
  // The initial state is set before connecting, so it is not sent back to setAlign(). refresh()
  // leaves this box alone.
  align_->setChecked(m->align());
  connect(align_, &QCheckBox::toggled, this, [m](bool on) { m->setAlign(on); });
  column->addWidget(align_);

  auto* radiusRow = new QHBoxLayout();
  radiusRow->setSpacing(8);
  radiusRow->addWidget(rowLabel("Detail radius:", 110, this));
  field_ = new WexoStdField("Detail radius",
                            {[m] { return m->radiusText(); }, [m](std::string text) { m->setRadiusText(text); }}, 64,
                            this);
  radiusRow->addWidget(field_);
  // Whole pixels from 1 to 32; the field to its left goes through radiusText() and setRadiusText()
  // instead.
  radius_ = optics_slider([m] { return m->radius(); }, [m](std::int64_t v) { m->setRadius(v); }, 1, 32, this);
  radiusRow->addWidget(radius_);
  radiusRow->addWidget(secondaryLabel("px", this));
  radiusRow->addStretch(1);
  column->addLayout(radiusRow);

  auto* contrastRow = new QHBoxLayout();
  contrastRow->setSpacing(8);
  contrastRow->addWidget(rowLabel("Selectivity:", 110, this));
  // Runs from 25 to 400 in steps of 1. There is no text field in this row; the label after it
  // shows contrastText(), which the model formats.
  contrast_ = optics_slider([m] { return m->contrastPercent(); }, [m](std::int64_t v) { m->setContrastPercent(v); },
                            25, 400, this);
  contrastRow->addWidget(contrast_);
  contrastText_ = new QLabel(this);
  // Digits of equal width, so the row does not jitter while dragging.
  QFont digits = contrastText_->font();
  // Replaces just the font families with those of the system's fixed-width font, so the label
  // keeps its own size and weight.
  digits.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
  contrastText_->setFont(digits);
  contrastRow->addWidget(contrastText_);
  contrastRow->addStretch(1);
  column->addLayout(contrastRow);

  footer_ = optics_footer(this, column, m);

  model_->changed = [this] { refresh(); };
  refresh();
}

// Detaches the callback for the same reason as in the Auto-Align dialog.
WexoFocusStackDialogWidget::~WexoFocusStackDialogWidget() { model_->changed = nullptr; }

// Pulls everything from the model again, whichever control was changed, so dragging the contrast
// slider also updates its label and OK.
void WexoFocusStackDialogWidget::refresh() {
  field_->refresh();
  radius_->refresh();
  contrast_->refresh();
  contrastText_->setText(QString::fromStdString(model_->contrastText()));
  footer_->setOkDisabled(model_->okDisabled());
}

}  // namespace brenlow
