#pragma once

// Options bar slider row: a caption column, the slider and a number box on
// one option (see WexoOptSlider).

#include <QWidget>

#include <memory>
#include <string>

#include "Brenlow/models/controls/options_bar_kit.h"

namespace brenlow {

class WexoSliderWidget;
class WexoNumberBoxWidget;

class WexoOptSliderWidget : public QWidget {
 public:
  WexoOptSliderWidget(const std::string& label, WexoBinding<double> value, const std::string& unit, double lower,
                      double upper, const std::string& axID, utilities::CRPrefUIObj& pref, QWidget* parent = nullptr);
  ~WexoOptSliderWidget() override;

  WexoOptSlider& model() { return *model_; }
  WexoSliderWidget* slider() const { return slider_; }
  WexoNumberBoxWidget* box() const { return box_; }
  void refresh();

 private:
  std::unique_ptr<WexoOptSlider> model_;
  WexoSliderWidget* slider_ = nullptr;
  WexoNumberBoxWidget* box_ = nullptr;
};

}  // namespace brenlow
