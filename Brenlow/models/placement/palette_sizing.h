#pragma once

// The first size of a palette window from its content's fitting size, in
// points: Tools as wide as its content, the Control Palette 900 wide, the
// others 16 wider; list palettes keep their height within 280 … 1400 and a
// fixed width, wide palettes grow with the screen, and the column palettes
// share the narrowest column content's width, save a content of a fixed width.

#include <optional>
#include <span>
#include <string_view>

#include "Brenlow/models/geometry/WexoRect.h"

namespace brenlow {

// A fitting size counts only above 44 × 24 points.
bool fitting_size_counts(WexoSize fitting);

struct WexoPaletteFirstFit {
  WexoSize size;
  // The content's least width (its least height stays).
  double content_min_width = 0;
  // Window limits for list and wide palettes.
  std::optional<WexoSize> minimum;
  std::optional<WexoSize> maximum;
};

// `current` is the window's frame size now; `visible` the visible frame of its
// screen, if any; `column_fitting_widths` the fitting widths of the other
// column palettes that have a window. None when `fitting` does not count.
std::optional<WexoPaletteFirstFit> palette_first_fit(std::string_view name, WexoSize fitting, WexoSize current,
                                                     const std::optional<WexoRect>& visible,
                                                     std::span<const double> column_fitting_widths);

// The width a column palette takes when the column shares `shared_width`: a
// content of a fixed width (0 for none) keeps that width, 16 wider, since a
// narrower window would cut its rows.
double palette_column_width(double shared_width, double fixed_content_width);

// The height a palette refits to when its content changes, or none when the
// frame is within 2 points of it or the fitting height does not count.
std::optional<double> palette_refit_height(double fitting_height, double frame_height);

// Differences of 2 points or less leave a frame alone.
bool palette_size_differs(WexoSize a, WexoSize b);

}  // namespace brenlow
