/*
 * Builds the labels, accessibility tags and control settings of option rows, and joins a slider
 * and a number box on one option. During a drag the slider's preview fills a shared draft, which
 * the box shows in place of the bound value; the commit clears the draft so the box reads the
 * option again.
 */
#include "Brenlow/models/controls/options_bar_kit.h"

#include <algorithm>
#include <array>

namespace brenlow {

std::string referencePointLabel(int row, int column) {
  static constexpr std::array<const char*, 3> kRows = {"Top", "Middle", "Bottom"};
  static constexpr std::array<const char*, 3> kColumns = {"Left", "Center", "Right"};
  // Clamping keeps the table look-ups in bounds: row -1 with column 1 gives "Top Center Reference
  // Point".
  return std::string(kRows[static_cast<std::size_t>(std::clamp(row, 0, 2))]) + " " +
         kColumns[static_cast<std::size_t>(std::clamp(column, 0, 2))] + " Reference Point";
}

WexoA11yTag opt_check_a11y(const std::string& title, const std::string& axID, bool on) {
  return {axID, title, on ? "on" : "off"};
}

WexoNumberBox::Config opt_number_box_config(const std::string& label, WexoBinding<double> value,
                                            const std::string& unit, double minValue, double maxValue,
                                            double width, const std::string& axID) {
  WexoNumberBox::Config config;
  config.value = std::move(value);
  config.unit = unit;
  config.minValue = minValue;
  config.maxValue = maxValue;
  config.axID = axID;
  config.axLabel = label;
  config.isMixed = false;
  config.mixedText = "\u2014";
  config.showsStepper = false;
  config.boxWidth = width;
  config.onCommit = [](double) {};
  return config;
}

namespace {

WexoSlider::Config slider_config(WexoBinding<double> value, double lower, double upper) {
  WexoSlider::Config config;
  config.value = std::move(value);
  config.lower = lower;
  config.upper = upper;
  // The option must stay unwritten until release; WexoOptSlider shows the moving value through its
  // own draft.
  config.updatesBindingDuringDrag = false;
  config.showsTicks = true;
  config.appkitDrag = true;
  config.compact = false;
  return config;
}

}  // namespace

// Members initialise in declaration order, so value_ is ready before slider_ and box_ use it. The
// callbacks of both controls capture this: the object must stay at its address, and holders of the
// shared slider or box must not use them after it is gone.
WexoOptSlider::WexoOptSlider(std::string label, WexoBinding<double> value, std::string unit, double lower,
                             double upper, std::string axID, utilities::CRPrefUIObj& pref)
    : label_(std::move(label)),
      ax_id_(std::move(axID)),
      value_(std::move(value)),
      slider_(std::make_shared<WexoSlider>(slider_config(value_, lower, upper))),
      box_(std::make_shared<WexoNumberBox>(
          opt_number_box_config(label_, {[this] { return draft_ ? *draft_ : value_(); }, [this](double v) { value_(v); }},
                                unit, lower, upper, kBoxWidth, ax_id_),
          pref)) {
  // The callbacks are added to a copy of the slider's settings once box_ exists, and reconfigure
  // puts that copy in place with its value and range unchanged.
  WexoSlider::Config config = slider_->config();
  config.onPreview = [this](double v) {
    // Set before the refresh, because the box's getter reads the draft. Dragging from 20 to 35
    // shows 35 while the option still holds 20.
    draft_ = v;
    box_->refresh();
  };
  config.onCommit = [this](double) {
    // Emptied before the refresh so that the getter falls back to value_; otherwise the box would
    // keep showing the dragged number.
    draft_.reset();
    box_->refresh();
  };
  slider_->reconfigure(std::move(config));
}

}  // namespace brenlow
