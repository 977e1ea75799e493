#pragma once

// The Effect Corners dialog's state and rules: the X and Y texts of the four
// corners of a corner effect (Stretch/Shrink, Skew, Perspective, Distort),
// started from the rectangle the effect works on, a Preview check box whose
// live preview follows edits 0.4 seconds after the last one, and the
// corners handed back as each corner's Y then X, top left first, clockwise.
// The dialog never closes its window; the caller does after Apply or
// Cancel. WexoEffectCornersDialogWidget shows it. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/WexoAltResetDialog.h"
#include "platform/timer.h"

namespace brenlow {

struct WexoEffectCornersValues {
  std::vector<double> corners;  // y, x of top left, top right, bottom right, bottom left
  bool operator==(const WexoEffectCornersValues&) const = default;
};

class WexoEffectCornersDialog : public std::enable_shared_from_this<WexoEffectCornersDialog>,
                                public WexoAltResetDialog {
 public:
  using Callbacks = WexoAdjustDialogClosures<WexoEffectCornersValues>;
  // {x, y, width, height} in document pixels.
  using SourceRect = std::array<double, 4>;

  static constexpr int kPreviewDelayMs = 400;
  static constexpr const char* kNotNumbers = "Every corner needs a numeric X and Y.";

  static std::shared_ptr<WexoEffectCornersDialog> create(std::string title, const SourceRect& sourceRect,
                                                         Callbacks callbacks);

  const std::string& title() const { return title_; }
  // "Top left:", "Top right:", "Bottom right:", "Bottom left:".
  static const std::array<std::string, 4>& cornerLabels();
  const std::array<std::string, 4>& xs() const { return xs_; }
  const std::array<std::string, 4>& ys() const { return ys_; }
  bool previewEnabled() const { return preview_enabled_; }
  bool previewPending() const { return preview_work_.active(); }

  // The eight numbers, or nothing when a field is not a finite number; with
  // `report` the message is set or cleared.
  std::optional<WexoEffectCornersValues> parsedCorners(bool report);

  void setX(int corner, const std::string& text);
  void setY(int corner, const std::string& text);
  void setPreviewEnabled(bool on);
  void ok();
  void cancelOrReset();

 private:
  WexoEffectCornersDialog(std::string title, const SourceRect& sourceRect, Callbacks callbacks);
  void resetTexts();
  void schedulePreview();
  void edited();

  std::string title_;
  SourceRect source_;
  Callbacks callbacks_;
  std::array<std::string, 4> xs_;
  std::array<std::string, 4> ys_;
  bool preview_enabled_ = false;
  platform::Timer preview_work_;
};

}  // namespace brenlow
