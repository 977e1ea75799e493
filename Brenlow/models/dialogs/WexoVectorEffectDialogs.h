#pragma once

// The models of Offset Path, Add Arrowheads and Adjust Colors (with its
// saturate-only form "Saturate"). Each opens at its defaults every time and
// hands its values back through callbacks only; the window controller turns
// them into one engine command. Main thread only.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "Brenlow/models/dialogs/WexoEffectDialogClosures.h"
#include "packages/utilities/units/WexoSetupUnits.h"

namespace brenlow {

// Offset Path: a distance in the dialog's unit (positive expands, negative
// insets; not checked) and a corner join.
class WexoOffsetPathDialog : public WexoEffectDialogClosures<void(double points, const std::string& join)> {
 public:
  WexoOffsetPathDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units);

  double offset = 10;
  // "miter", "round" or "bevel".
  std::string join = "miter";
  const utilities::WexoSetupUnits units;

  // The offset × the unit's factor and the join.
  void ok() const;
};

struct WexoDialogOption {
  std::string_view title;
  std::string_view value;
};

// The joins of Offset Path, in picker order.
const std::array<WexoDialogOption, 3>& offset_path_joins();

// Add Arrowheads: the marker at the start and at the end of each path.
class WexoArrowheadsDialog : public WexoEffectDialogClosures<void(const std::string& start, const std::string& end)> {
 public:
  WexoArrowheadsDialog(std::function<void()> onCancel, OK onOK);

  // The markers, in picker order; titles are English keys.
  static const std::array<WexoDialogOption, 3>& options();

  std::string start = "none";
  std::string end = "arrow";

  void ok() const;
};

// Adjust Colors: hue in degrees (-180…180 on its slider), saturation and
// brightness in percent (-100…100); a typed value outside a slider's range
// is handed on as typed. Every change previews; opening does not.
class WexoAdjustColorsDialog {
 public:
  using Triple = std::function<void(double hue, double saturation, double brightness)>;
  WexoAdjustColorsDialog(bool saturateOnly, std::function<void()> onCancel, Triple onOK, Triple onPreview);

  const bool saturateOnly;
  double hue() const { return hue_; }
  double saturation() const { return saturation_; }
  double brightness() const { return brightness_; }
  // Each previews when the value changes.
  void setHue(double value);
  void setSaturation(double value);
  void setBrightness(double value);

  struct Values {
    double hue, saturation, brightness;
  };
  // In the saturate-only form hue and brightness are 0.
  Values effective() const;
  void ok() const;
  void cancel() const;

 private:
  void set(double& field, double value);

  std::function<void()> on_cancel_;
  Triple on_ok_, on_preview_;
  double hue_ = 0, saturation_ = 0, brightness_ = 0;
};

}  // namespace brenlow
