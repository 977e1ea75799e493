#pragma once

// The Auto-Align Layers and Focus Stacking dialogs' state and rules: how
// many layers take part (counted when the dialog opened), the value of each
// slider and the text of its field, kept in step as the user types or drags,
// and the values OK hands on. Nothing is remembered between dialogs. The
// dialogs never close their windows; the caller does. WexoOpticsDialogWidgets
// show them. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brenlow {

// The whole decimal number a field holds once trimmed: an optional sign,
// then digits only, within a signed 64-bit integer; nothing otherwise.
std::optional<std::int64_t> optics_whole_number(const std::string& text);

struct WexoAutoAlignValues {
  std::int64_t maxShiftPercent = 25;
  bool operator==(const WexoAutoAlignValues&) const = default;
};

struct WexoFocusStackValues {
  bool align = true;
  std::int64_t radius = 3;
  double contrast = 1.0;
  bool operator==(const WexoFocusStackValues&) const = default;
};

class WexoAutoAlignDialog {
 public:
  WexoAutoAlignDialog(std::int64_t frameCount, std::function<void(const WexoAutoAlignValues&)> onApply,
                      std::function<void()> onCancel);

  std::int64_t frameCount() const { return frame_count_; }
  std::string message() const;
  bool okDisabled() const { return frame_count_ < 2; }
  std::int64_t maxShiftPercent() const { return max_shift_; }
  const std::string& shiftText() const { return shift_text_; }
  // The slider: held to 1 … 50, and the field rewritten with it.
  void setMaxShiftPercent(std::int64_t value);
  // The field: kept as typed; a whole number moves the slider.
  void setShiftText(const std::string& text);
  void ok();
  void cancel();

  std::function<void()> changed;

 private:
  std::int64_t frame_count_;
  std::function<void(const WexoAutoAlignValues&)> on_apply_;
  std::function<void()> on_cancel_;
  std::int64_t max_shift_ = 25;
  std::string shift_text_ = "25";
};

class WexoFocusStackDialog {
 public:
  WexoFocusStackDialog(std::int64_t frameCount, std::function<void(const WexoFocusStackValues&)> onApply,
                       std::function<void()> onCancel);

  std::int64_t frameCount() const { return frame_count_; }
  std::string message() const;
  bool okDisabled() const { return frame_count_ < 2; }
  bool align() const { return align_; }
  std::int64_t radius() const { return radius_; }
  const std::string& radiusText() const { return radius_text_; }
  std::int64_t contrastPercent() const { return contrast_percent_; }
  // "100 %"
  std::string contrastText() const;
  void setAlign(bool on);
  // Held to 1 … 32, the field rewritten with it.
  void setRadius(std::int64_t value);
  void setRadiusText(const std::string& text);
  // Held to 25 … 400.
  void setContrastPercent(std::int64_t value);
  void ok();
  void cancel();

  std::function<void()> changed;

 private:
  void notify();

  std::int64_t frame_count_;
  std::function<void(const WexoFocusStackValues&)> on_apply_;
  std::function<void()> on_cancel_;
  bool align_ = true;
  std::int64_t radius_ = 3;
  std::string radius_text_ = "3";
  std::int64_t contrast_percent_ = 100;
};

}  // namespace brenlow
