#pragma once

// The values of the Area Type Options dialog: the frame's size, its insets,
// vertical alignment and first-baseline rule.

#include <optional>
#include <string>

namespace svgscene {

// What the dialog shows; the canvas hands the fields over under the keys
// "width", "height", "insetTop" (also "inset"), "insetRight", "insetBottom",
// "insetLeft", "vAlign", "firstBaseline" and "firstBaselineMin".
struct AreaTypeValues {
  double width = 1;
  double height = 1;
  double inset_top = 0;
  double inset_right = 0;
  double inset_bottom = 0;
  double inset_left = 0;
  std::string valign = "top";
  std::string first_baseline = "legacy";  // "ascent", "cap", "leading", "xheight", "embox", "fixed" or as stored
  double first_baseline_min = 0;          // the number of a "fixed:" rule

  bool operator==(const AreaTypeValues&) const = default;
};

// A change from the dialog: only the fields given are applied. `inset` sets
// every side and is used only when no side is given on its own.
struct AreaTypeOptions {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> inset;
  std::optional<double> inset_top;
  std::optional<double> inset_right;
  std::optional<double> inset_bottom;
  std::optional<double> inset_left;
  std::optional<std::string> valign;
  std::optional<std::string> first_baseline;
  std::optional<double> first_baseline_min;
};

}  // namespace svgscene
