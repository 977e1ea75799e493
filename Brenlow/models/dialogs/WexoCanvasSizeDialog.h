#pragma once

// The Canvas Size dialog's state and rules: a new width and height, absolute
// or relative, in one of six units; the anchor on a 3 × 3 grid; the colour
// of added canvas. OK hands a WexoCanvasSizeValues to the caller, which
// changes the canvas and closes the window. WexoCanvasSizeDialogWidget
// shows it. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/models/dialogs/WexoAltResetDialog.h"

namespace brenlow {

struct WexoCanvasSizeValues {
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  std::int64_t anchor = 4;            // row-major 3 × 3: 0 top-left, 4 centre, 8 bottom-right
  std::uint32_t backgroundRGB = 0;    // 0x00RRGGBB
  bool operator==(const WexoCanvasSizeValues&) const = default;
};

class WexoCanvasSizeDialog : public WexoAltResetDialog {
 public:
  using SizeInfo = std::function<std::pair<std::uint64_t, std::uint64_t>(std::int64_t rows, std::int64_t cols,
                                                                       double dpi)>;
  struct Callbacks {
    SizeInfo sizeInfo;
    std::function<void(const WexoCanvasSizeValues&)> onApply;
    std::function<void()> onCancel;
  };
  // 0 "Background", 1 "White", 2 "Black", 3 "Other".
  static const std::array<const char*, 4>& extensionChoices();

  WexoCanvasSizeDialog(std::int64_t rows, std::int64_t cols, double dpi, std::uint32_t toolboxBackgroundRGB,
                       Callbacks callbacks);

  std::int64_t rows() const { return rows_; }
  std::int64_t cols() const { return cols_; }
  const std::string& widthText() const { return width_text_; }
  const std::string& heightText() const { return height_text_; }
  int unit() const { return unit_; }
  bool relative() const { return relative_; }
  std::int64_t anchor() const { return anchor_; }
  int extensionChoice() const { return extension_choice_; }
  // sRGB components from 0 to 1.
  const std::array<double, 3>& otherColor() const { return other_color_; }

  void setWidthText(const std::string& text);
  void setHeightText(const std::string& text);
  void setUnit(int unit);
  void setRelative(bool on);
  void setAnchor(std::int64_t anchor);
  void setExtensionChoice(int choice);
  // The well's colour changed: it becomes the "Other" choice.
  void setOtherColor(const std::array<double, 3>& rgb);

  // The new (rows, cols); empty when an entry has no size (a pixel value
  // that is not finite or does not fit 64 bits) or exceeds the canvas
  // limits of 32767 rows and 30720 columns.
  std::optional<std::pair<std::int64_t, std::int64_t>> newSize() const;
  std::uint32_t backgroundRGB() const;
  // Whether the new size cuts the current canvas in either direction.
  bool clipsCanvas() const;

  std::string currentSizeLine() const;
  std::string currentDetailLine() const;
  std::string newSizeLine() const;

  void ok();
  void cancelOrReset();

 private:
  std::optional<std::int64_t> dimension(const std::string& text, std::int64_t current) const;

  std::int64_t rows_, cols_;
  double dpi_;
  std::uint32_t toolbox_background_;
  Callbacks callbacks_;
  std::string width_text_, height_text_;
  int unit_ = 0;
  bool relative_ = false;
  std::int64_t anchor_ = 4;
  int extension_choice_ = 0;
  std::array<double, 3> other_color_{1, 1, 1};
};

}  // namespace brenlow
