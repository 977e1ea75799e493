#pragma once

// The Rotate dialog's state and rules: one angle in degrees (positive turns
// clockwise), the canvas size it would give, and a Preview check box the
// caller backs with a real, undoable rotation. The dialog never closes its
// window; the caller does after Apply or Cancel. WexoRotateDialogWidget
// shows it. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/models/dialogs/WexoAltResetDialog.h"

namespace brenlow {

struct WexoRotateValues {
  double degrees = 0;
  bool operator==(const WexoRotateValues&) const = default;
};

class WexoRotateDialog : public WexoAltResetDialog {
 public:
  struct Callbacks {
    // (rows, cols) of the canvas after turning by the angle, or nothing.
    std::function<std::optional<std::pair<long long, long long>>(double degrees)> rotatedCanvas;
    std::function<void(const WexoRotateValues&)> onPreview;
    std::function<void()> onResetPreview;
    std::function<void(const WexoRotateValues&)> onApply;
    std::function<void()> onCancel;
  };

  explicit WexoRotateDialog(Callbacks callbacks);

  const std::string& angleText() const { return angle_text_; }
  bool previewEnabled() const { return preview_enabled_; }

  // The angle text read as a finite number; 0 when it is none.
  double parsedAngle() const;
  // The angle when it may rotate; otherwise the message is set.
  std::optional<double> validatedAngle();
  // "New canvas: <cols> px × <rows> px", or empty when there is no size to
  // show. Angles of 360 degrees or more never reach rotatedCanvas.
  std::string canvasLine() const;

  void setAngleText(const std::string& text);
  void setPreviewEnabled(bool on);
  void ok();
  void cancelOrReset();

 private:

  Callbacks callbacks_;
  std::string angle_text_ = "0";
  bool preview_enabled_ = false;
};

}  // namespace brenlow
