/*
 * Builds a caption, a slider and a number box in one row over a single model that this widget
 * owns. The slider's and box's own models are handed out by that row model as shared pointers, so
 * both controls work on the same option. A refresh goes through the row model and then repaints
 * the slider.
 */
#include "Brenlow/controls/WexoOptSliderWidget.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoOptNumber.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/controls/a11y_tag.h"

namespace brenlow {

WexoOptSliderWidget::WexoOptSliderWidget(const std::string& label, WexoBinding<double> value, const std::string& unit,
                                         double lower, double upper, const std::string& axID,
                                         utilities::CRPrefUIObj& pref, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<WexoOptSlider>(label, std::move(value), unit, lower, upper, axID, pref)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  QLabel* caption = make_option_caption(label, this);
  // The fixed caption width lines the sliders up when several rows are stacked.
  caption->setFixedWidth(static_cast<int>(WexoOptSlider::kLabelWidth));
  caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(caption, 0, Qt::AlignVCenter);
  slider_ = new WexoSliderWidget(model_->shared_slider(), this);
  slider_->setFixedWidth(static_cast<int>(WexoOptSlider::kSliderWidth));
  apply_a11y_tag(slider_, {model_->sliderAxID(), "Slider", model_->slider().accessibilityValue()});
  row->addWidget(slider_, 0, Qt::AlignVCenter);
  box_ = new WexoNumberBoxWidget(model_->shared_box(), this);
  row->addWidget(box_, 0, Qt::AlignVCenter);
}

WexoOptSliderWidget::~WexoOptSliderWidget() {
  // The controls' models call back into the row's model: they go first.
  delete slider_;
  // Members are destroyed before QWidget deletes its children, so without these explicit deletes
  // model_ would be gone while both controls still lived.
  delete box_;
}

void WexoOptSliderWidget::refresh() {
  model_->refresh();
  slider_->update();
}

}  // namespace brenlow
