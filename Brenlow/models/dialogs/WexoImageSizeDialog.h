#pragma once

// The Image Size dialog's state and rules: a new pixel size (kept in the
// document's proportions on request), a resolution (typed or derived by Auto
// Resolution), resampling on or off with its interpolation, and the print
// size in a chosen unit. OK hands a WexoImageSizeValues to the caller, which
// applies it and closes the window; the dialog changes nothing itself.
// WexoImageSizeDialogWidget shows it. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/models/dialogs/WexoAltResetDialog.h"

namespace brenlow {

struct WexoImageSizeValues {
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  double dpi = 0;
  bool resample = true;
  std::int64_t interpRaw = 3;  // 0 nearest, 1 bilinear, 2 bicubic, 3 automatic, 4 Lanczos
  bool operator==(const WexoImageSizeValues&) const = default;
};

class WexoImageSizeDialog : public WexoAltResetDialog {
 public:
  // (flattened bytes, bytes with layers) for a proposed size.
  using SizeInfo = std::function<std::pair<std::uint64_t, std::uint64_t>(std::int64_t rows, std::int64_t cols,
                                                                       double dpi)>;
  struct Callbacks {
    SizeInfo sizeInfo;
    std::function<double(double lpi, std::int64_t quality)> autoResolution;
    std::function<void(const WexoImageSizeValues&)> onApply;
    std::function<void()> onCancel;
  };

  // The Interpolation menu in its order: "Automatic" (a separator follows),
  // "Nearest Neighbor", "Bilinear", "Bicubic", "Lanczos".
  struct InterpItem {
    const char* title;
    std::int64_t code;
  };
  static const std::array<InterpItem, 5>& interpolationItems();

  WexoImageSizeDialog(std::int64_t rows, std::int64_t cols, double dpi, Callbacks callbacks);

  // The document's size at opening.
  std::int64_t rows() const { return rows_; }
  std::int64_t cols() const { return cols_; }
  double dpi() const { return dpi_; }

  std::int64_t newRows() const { return new_rows_; }
  std::int64_t newCols() const { return new_cols_; }
  double newDPI() const { return new_dpi_; }
  const std::string& rowsText() const { return rows_text_; }
  const std::string& colsText() const { return cols_text_; }
  const std::string& dpiText() const { return dpi_text_; }
  bool constrain() const { return constrain_; }
  bool resample() const { return resample_; }
  std::int64_t interpRaw() const { return interp_raw_; }
  int unit() const { return unit_; }
  bool showAuto() const { return show_auto_; }
  const std::string& autoLPIText() const { return auto_lpi_text_; }
  std::int64_t autoQuality() const { return auto_quality_; }

  // Typing: each runs its edit rule on the new text.
  void editWidth(const std::string& text);
  void editHeight(const std::string& text);
  void editResolution(const std::string& text);
  void setConstrain(bool on);
  void setResample(bool on);
  void setInterpRaw(std::int64_t code);
  void setUnit(int unit);
  void setShowAuto(bool shown);
  void setAutoLPIText(const std::string& text);
  void setAutoQuality(std::int64_t quality);
  // The popover's OK.
  void applyAuto();
  void ok();
  void cancelOrReset();

  // "Current Size: 17.2M (17.2M with layers)" and its detail line.
  std::string currentSizeLine() const;
  std::string currentDetailLine() const;
  std::string newSizeLine() const;
  // "10 × 6.67" in the chosen unit.
  std::string printSizeText() const;

 private:
  std::string sizeLine(const char* prefix, std::int64_t rows, std::int64_t cols, double dpi) const;
  // false: the value or its proportional partner is out of range.
  bool acceptSide(std::int64_t value, bool height);

  std::int64_t rows_, cols_;
  double dpi_;
  Callbacks callbacks_;
  std::int64_t new_rows_, new_cols_;
  double new_dpi_;
  std::string rows_text_, cols_text_, dpi_text_;
  bool constrain_ = true;
  bool resample_ = true;
  std::int64_t interp_raw_ = 3;
  int unit_ = 1;
  bool show_auto_ = false;
  std::string auto_lpi_text_ = "133";
  std::int64_t auto_quality_ = 1;
};

}  // namespace brenlow
