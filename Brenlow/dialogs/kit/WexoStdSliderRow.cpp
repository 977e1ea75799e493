/*
 * Lets a number field and a slider edit the same whole number and keeps each showing what the
 * other did. A commit in the field redraws the slider and then runs onChange; a write by the
 * slider counts an edit and makes the field show the number. Both reach the value through
 * wholeNumberBinding.
 */
#include "Brenlow/dialogs/kit/WexoStdSliderRow.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"
#include "Brenlow/models/dialogs/WexoStdSlider.h"

namespace brenlow {

WexoStdSliderRow::WexoStdSliderRow(Config config, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* label = new QLabel(QString::fromStdString(config.title));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFixedWidth(static_cast<int>(std::lround(config.labelWidth)));
  row->addWidget(label);

  field_ = new WexoStdNumberFieldWidget({.value = wholeNumberBinding(config.value),
                                         .lower = static_cast<double>(config.lower),
                                         .upper = static_cast<double>(config.upper),
                                         .decimals = 0,
                                         .isSigned = config.isSigned,
                                         .width = 64,
                                         .title = config.title,
                                         .onFocusChange = [](bool) {},
                                         .onCommit = [this, onChange = config.onChange] {
                                           // slider_ is still null when this lambda is made. It is
                                           // read through this at the time of a commit, so the
                                           // constructor must have set it by then.
                                           slider_->refresh();
                                           if (onChange) onChange();
                                         }});
  row->addWidget(field_);

  // Given to the slider's binding only; the field's binding has no such step, so the field's own
  // writes do not replace the typed text. It uses field_, which is already built.
  auto after_slider_write = [this] {
    ++slider_edit_;
    field_->externalEdit();
  };
  slider_ = new WexoStdSliderWidget({.value = wholeNumberBinding(config.value, after_slider_write),
                                     .lower = static_cast<double>(config.lower),
                                     .upper = static_cast<double>(config.upper),
                                     .step = 1,
                                     .width = 200,
                                     .onChange = config.onChange});
  row->addWidget(slider_);
  row->addStretch(1);
}

// Leaves the sliderEdit count alone and does not itself call onChange.
void WexoStdSliderRow::refresh() {
  // A preset or Reset is a change from elsewhere: shown even while typing.
  field_->externalEdit();
  slider_->refresh();
}

}  // namespace brenlow
