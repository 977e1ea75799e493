#pragma once

// Small swatch pictures outside the list's rows: a square chip of a swatch
// (flat colour, gradient, None, tint) and the tiny icon of its colour mode
// with its tool tip. Both are pure functions of what they are given; the
// painters are shared with the swatch list. Main thread only.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "Brenlow/models/swatch-library/swatch_row_colors.h"
#include "Brenlow/models/swatches/WexoGradientPayload.h"

class QPainter;
class QRectF;

namespace brenlow {

struct WexoSwatchChipLook {
  std::uint32_t argb = 0;
  bool isNone = false;
  bool isTint = false;
  const WexoSwatchGradientSpec* gradient = nullptr;
  // The None mark's red; the list draws the system's.
  std::uint32_t slash = 0xFFFF0000;
};

// `outline` is the label colour the frame and tint mark are drawn in.
void paintSwatchChip(QPainter& p, const QRectF& chip, const WexoSwatchChipLook& look, std::uint32_t outline);

enum class WexoSwatchMode { tint, cmyk, rgb, none };
// `tint` is the tint's own colour, used only for that mode.
void paintSwatchModeIcon(QPainter& p, const QRectF& box, WexoSwatchMode mode, std::uint32_t tint,
                         std::uint32_t outline, std::uint32_t slash = 0xFFFF0000);
const char* swatchModeHelp(WexoSwatchMode mode);

class WexoSwatchChip : public QWidget {
 public:
  WexoSwatchChip(std::string hex, bool isNone, bool isTint, double size,
                 std::optional<WexoGradientPayload> gradient = std::nullopt, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::uint32_t argb_;
  bool none_;
  bool tint_;
  double size_;
  std::optional<WexoSwatchGradientSpec> gradient_;
};

class WexoSwatchModeIcon : public QWidget {
 public:
  // `tintHex` is read only for the tint mode.
  WexoSwatchModeIcon(WexoSwatchMode mode, double s, std::string tintHex = {}, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WexoSwatchMode mode_;
  std::uint32_t tint_;
  double s_;
};

}  // namespace brenlow
