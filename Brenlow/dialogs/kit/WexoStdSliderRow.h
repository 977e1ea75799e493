#pragma once

// A labelled whole number edited by a number field (64 wide) and a slider
// (200 wide), 8 apart. Moving the slider shows its number in the field at
// once, even while the field has focus; typing leaves the typed text alone.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "Brenlow/models/controls/WexoBinding.h"

namespace brenlow {

class WexoStdNumberFieldWidget;
class WexoStdSliderWidget;

class WexoStdSliderRow : public QWidget {
 public:
  struct Config {
    std::string title;
    WexoBinding<std::int64_t> value;
    std::int64_t lower = 0;
    std::int64_t upper = 100;
    bool isSigned = false;
    double labelWidth = 80;
    std::function<void()> onChange;
  };

  explicit WexoStdSliderRow(Config config, QWidget* parent = nullptr);

  WexoStdNumberFieldWidget* field() const { return field_; }
  WexoStdSliderWidget* slider() const { return slider_; }
  int sliderEdit() const { return slider_edit_; }
  // The bound number changed elsewhere (a preset, Reset): the field shows
  // it even while the user types in it, as after a slider move.
  void refresh();

 private:
  WexoStdNumberFieldWidget* field_ = nullptr;
  WexoStdSliderWidget* slider_ = nullptr;
  int slider_edit_ = 0;
};

}  // namespace brenlow
