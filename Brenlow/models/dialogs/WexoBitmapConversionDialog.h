#pragma once

// The Bitmap dialog's state and rules: input and output resolution, the
// method that turns grey into black and white, and the halftone screen. It
// only collects and checks values; OK with valid values calls onApply, and
// the caller closes the window and converts. WexoBitmapConversionDialogWidget
// shows it. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brenlow {

struct WexoBitmapConversionValues {
  double inputDpi = 72;
  double outputDpi = 72;
  std::int64_t method = 0;  // 0 50% Threshold ... 4 Custom Pattern
  double frequency = 53;
  double angle = 45;
  std::int64_t shape = 0;  // 0 Round ... 4 Cross
  bool operator==(const WexoBitmapConversionValues&) const = default;
};

class WexoBitmapConversionDialog {
 public:
  static constexpr std::int64_t kHalftoneScreen = 3;
  static constexpr std::int64_t kCustomPattern = 4;
  static const std::array<const char*, 5>& methodTitles();
  static const std::array<const char*, 5>& shapeTitles();

  // Both resolution entries start as the document's resolution, or 72 when
  // it is not above 0.
  WexoBitmapConversionDialog(double documentDpi, bool hasPattern,
                             std::function<void(const WexoBitmapConversionValues&)> onApply,
                             std::function<void()> onCancel);

  bool hasPattern() const { return has_pattern_; }
  const std::string& inputText() const { return input_text_; }
  const std::string& outputText() const { return output_text_; }
  std::int64_t method() const { return method_; }
  const std::string& frequencyText() const { return frequency_text_; }
  const std::string& angleText() const { return angle_text_; }
  std::int64_t shape() const { return shape_; }
  const std::optional<std::string>& validation() const { return validation_; }
  bool methodEnabled(std::int64_t method) const { return method != kCustomPattern || has_pattern_; }

  void setInputText(const std::string& text) { input_text_ = text; }
  void setOutputText(const std::string& text) { output_text_ = text; }
  void setMethod(std::int64_t method);
  void setFrequencyText(const std::string& text) { frequency_text_ = text; }
  void setAngleText(const std::string& text) { angle_text_ = text; }
  void setShape(std::int64_t shape);

  // The checks in order; the first failure becomes the validation message
  // and the dialog stays open.
  void ok();
  void cancel();

  std::function<void()> changed;

 private:
  void notify();

  bool has_pattern_;
  std::function<void(const WexoBitmapConversionValues&)> on_apply_;
  std::function<void()> on_cancel_;
  std::string input_text_, output_text_;
  std::int64_t method_ = 0;
  std::string frequency_text_ = "53", angle_text_ = "45";
  std::int64_t shape_ = 0;
  std::optional<std::string> validation_;
};

}  // namespace brenlow
