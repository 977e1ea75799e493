#pragma once

// The Bitmap to Gray Scale dialog: how many Bitmap pixels in each direction
// make one grey pixel. OK with a whole number from 1 to the maximum calls
// onApply; the caller closes the window and converts. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brenlow {

class WexoBitmapToGrayDialog {
 public:
  WexoBitmapToGrayDialog(std::int64_t maximumSizeRatio, std::function<void(std::int64_t ratio)> onApply,
                         std::function<void()> onCancel);

  std::int64_t maximumSizeRatio() const { return maximum_; }
  const std::string& ratioText() const { return ratio_text_; }
  const std::optional<std::string>& validation() const { return validation_; }
  void setRatioText(const std::string& text) { ratio_text_ = text; }

  void ok();
  void cancel();

  std::function<void()> changed;

 private:
  std::int64_t maximum_;
  std::function<void(std::int64_t)> on_apply_;
  std::function<void()> on_cancel_;
  std::string ratio_text_ = "1";
  std::optional<std::string> validation_;
};

}  // namespace brenlow
