/*
 * Builds the slider widget on a shared WexoStdSlider and takes its width, fixed or flexible, from
 * that model's config.
 */
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"

#include <cmath>

namespace brenlow {

WexoStdSliderWidget::WexoStdSliderWidget(WexoStdSlider::Config config, QWidget* parent)
    : WexoStdSliderWidget(std::make_shared<WexoStdSlider>(std::move(config)), parent) {}

// The base is initialised before model_, so slider() is called while the parameter still holds the
// model, and only afterwards is the pointer moved.
WexoStdSliderWidget::WexoStdSliderWidget(std::shared_ptr<WexoStdSlider> model, QWidget* parent)
    : WexoSliderWidget(model->slider(), parent), model_(std::move(model)) {
  if (model_->config().flexibleWidth) {
    setMinimumWidth(60);
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
  } else {
    setFixedWidth(static_cast<int>(std::lround(model_->config().width)));
  }
}

}  // namespace brenlow
