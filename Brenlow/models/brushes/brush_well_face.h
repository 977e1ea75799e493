#pragma once

// What the brush well shows of the shared brush: the preview dot's size and
// edge, the well's tooltip and its accessibility value. Pure functions, so
// every row that shows a well shows the same one.

#include <string>

namespace brenlow {

class WexoToolOptionsModel;

// The dot of a brush: its diameter in pixels and its hardness in percent.
struct WexoBrushPreviewDot {
  double diameter = 13;
  double hardness = 100;

  // Points across: 3 for 1 px, 8 for 10 px, 13 for 100 px, 18 from 1000 px;
  // a diameter below 1 draws as 1.
  double size() const;
  // A brush of 99 % hardness or more shows a solid disc, a softer one a disc
  // that fades out over its outer half.
  bool solid() const;
};

// The three brush values as the well reads them when it is drawn.
struct WexoBrushWellValues {
  double diameter = 13;
  double hardness = 100;
  double spacing = 25;

  static WexoBrushWellValues read(const WexoToolOptionsModel& options);
  WexoBrushPreviewDot dot() const { return {diameter, hardness}; }
  // "Brush: 13 px, hardness 100 %, spacing 25 %", whole numbers.
  std::string tooltip() const;
  // "13 px".
  std::string accessibilityValue() const;
};

inline constexpr const char* kBrushWellAxID = "wexo.opt.brush.well";
// The well's face, in points.
inline constexpr int kBrushWellWidth = 38;
inline constexpr int kBrushWellHeight = 22;

}  // namespace brenlow
