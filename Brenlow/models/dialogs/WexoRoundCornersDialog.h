#pragma once

// The Round Corners dialog (also Round Selected Corners): one radius in
// points, starting from the remembered radius (else 10). OK stores a changed
// radius in the settings, saves them, and hands the radius on unchanged,
// without clamp. WexoRoundCornersDialogWidget shows it. Main thread only.

#include <functional>

namespace utilities {
class CRPrefUIObj;
}

namespace brenlow {

class WexoRoundCornersDialog {
 public:
  WexoRoundCornersDialog(std::function<void()> onCancel, std::function<void(double)> onOK,
                         utilities::CRPrefUIObj& pref);

  double radius() const { return radius_; }
  void setRadius(double radius) { radius_ = radius; }
  // The radius is worked out when the dialog comes on screen.
  void appeared();
  void ok();
  void cancel() const;

 private:
  std::function<void()> on_cancel_;
  std::function<void(double)> on_ok_;
  utilities::CRPrefUIObj& pref_;
  double radius_ = 10;
};

}  // namespace brenlow
