#pragma once

// The Rasterize dialog: a pixel density from three presets or a typed
// custom value, and a transparent or white backdrop. OK hands on the
// effective density (a custom value below 1 or not finite gives 300, at
// most 2400) and the backdrop. WexoRasterizeDialogWidget shows it. Main
// thread only.

#include <array>
#include <functional>
#include <string_view>

namespace brenlow {

class WexoRasterizeDialog {
 public:
  enum class Resolution { screen, medium, high, other };
  struct ResolutionRow {
    Resolution resolution;
    std::string_view raw;
    std::string_view title;
    // Pixels per inch; 0 for the custom row, which reads the field.
    double ppi;
  };
  static const std::array<ResolutionRow, 4>& resolutions();
  static constexpr double kMaxPPI = 2400;

  WexoRasterizeDialog(std::function<void()> onCancel, std::function<void(double, bool)> onOK)
      : on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)) {}

  Resolution resolution() const { return resolution_; }
  void setResolution(Resolution resolution) { resolution_ = resolution; }
  double customPPI() const { return custom_ppi_; }
  void setCustomPPI(double ppi) { custom_ppi_ = ppi; }
  bool whiteBackground() const { return white_background_; }
  void setWhiteBackground(bool white) { white_background_ = white; }
  // The custom field takes input only while "Other" is chosen.
  bool customFieldEnabled() const { return resolution_ == Resolution::other; }

  double effectivePPI() const;
  void ok() const;
  void cancel() const;

 private:
  std::function<void()> on_cancel_;
  std::function<void(double, bool)> on_ok_;
  Resolution resolution_ = Resolution::high;
  double custom_ppi_ = 300;
  bool white_background_ = false;
};

}  // namespace brenlow
