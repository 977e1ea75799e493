#pragma once

// The options bar control kit: check box, number field, pop-up and slider
// rows bound to one tool option each, and the reference-point label of the
// Control palette. The models here say what each control shows and writes;
// the widgets in Brenlow/controls lay them out.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/controls/WexoA11yTag.h"
#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoNumberBox.h"
#include "Brenlow/models/controls/WexoSlider.h"

namespace brenlow {

// "Top Left Reference Point" … "Bottom Right Reference Point"; row and column
// are held in 0…2.
std::string referencePointLabel(int row, int column);

// The check box's accessibility: its title, and "on" or "off".
WexoA11yTag opt_check_a11y(const std::string& title, const std::string& axID, bool on);

// The number box of an option row: a plain number (no length, no stepper,
// not mixed), written only on commit and step; the binding carries the value.
WexoNumberBox::Config opt_number_box_config(const std::string& label, WexoBinding<double> value,
                                            const std::string& unit, double minValue, double maxValue,
                                            double width, const std::string& axID);

// A pop-up row over an option of type T: titles shown in order, values stored.
template <class T>
class WexoOptPopup {
 public:
  WexoOptPopup(WexoBinding<T> selection, std::vector<std::pair<T, std::string>> options)
      : selection_(std::move(selection)), options_(std::move(options)) {}

  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& [value, title] : options_) out.push_back(title);
    return out;
  }
  // The entry of the bound value; none when it names no entry.
  std::optional<int> selectedIndex() const {
    const T bound = selection_();
    for (std::size_t i = 0; i < options_.size(); ++i)
      if (options_[i].first == bound) return static_cast<int>(i);
    return std::nullopt;
  }
  // Choosing an entry writes its value at once.
  void choose(int index) {
    if (index >= 0 && index < static_cast<int>(options_.size())) selection_(options_[static_cast<std::size_t>(index)].first);
  }

 private:
  WexoBinding<T> selection_;
  std::vector<std::pair<T, std::string>> options_;
};

// A slider and a number box on one option. While the user drags, the option
// stays put and the box shows the value under the pointer; the release
// writes the option once and the box shows the stored (clamped) option.
class WexoOptSlider {
 public:
  WexoOptSlider(std::string label, WexoBinding<double> value, std::string unit, double lower, double upper,
                std::string axID, utilities::CRPrefUIObj& pref);

  const std::string& label() const { return label_; }
  const std::string& axID() const { return ax_id_; }
  std::string sliderAxID() const { return ax_id_ + ".slider"; }
  std::optional<double> draft() const { return draft_; }
  WexoSlider& slider() { return *slider_; }
  WexoNumberBox& box() { return *box_; }
  const std::shared_ptr<WexoSlider>& shared_slider() const { return slider_; }
  const std::shared_ptr<WexoNumberBox>& shared_box() const { return box_; }
  // The option changed outside: both controls show it.
  void refresh() { box_->refresh(); }

  static constexpr double kLabelWidth = 62;
  static constexpr double kSliderWidth = 110;
  static constexpr double kBoxWidth = 56;

 private:
  std::string label_;
  std::string ax_id_;
  WexoBinding<double> value_;
  std::optional<double> draft_;
  std::shared_ptr<WexoSlider> slider_;
  std::shared_ptr<WexoNumberBox> box_;
};

}  // namespace brenlow
