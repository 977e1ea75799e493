#pragma once

// The kit's slider on screen: the option controls' slider drawing a
// WexoStdSlider, exactly `width` wide or, flexible, at least 60.

#include <memory>

#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/models/dialogs/WexoStdSlider.h"

namespace brenlow {

class WexoStdSliderWidget : public WexoSliderWidget {
 public:
  explicit WexoStdSliderWidget(WexoStdSlider::Config config, QWidget* parent = nullptr);
  WexoStdSlider& stdModel() { return *model_; }
  // The bound number changed elsewhere.
  void refresh() { update(); }

 private:
  WexoStdSliderWidget(std::shared_ptr<WexoStdSlider> model, QWidget* parent);
  std::shared_ptr<WexoStdSlider> model_;
};

}  // namespace brenlow
