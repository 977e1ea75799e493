#pragma once

// Sizing a dialog window to its content in at most four passes, each a layout
// followed by a look at the content's fitting size. A fitting size of 1 point
// or less in either direction leaves the window as it is; a difference below
// half a point counts as equal.

#include <functional>
#include <optional>

#include "Brenlow/models/geometry/WexoRect.h"

namespace brenlow {

struct WexoContentFitter {
  // Lays the content out and answers its fitting size.
  std::function<WexoSize()> fitting_size;
  std::function<WexoSize()> content_size;
  std::function<void(WexoSize)> set_content_size;
  // Resizable dialogs only.
  std::function<void(WexoSize)> set_min_content_size;
  std::function<void(WexoSize)> set_max_content_size;
};

// A fixed-size dialog takes its content's size. Answers how many resizes ran.
int fit_to_content(const WexoContentFitter& fitter);

// A resizable dialog's width is fixed to its content; its height may grow up
// to `height_ceiling`. Answers how many resizes ran.
int fit_resizable_to_content(const WexoContentFitter& fitter, double height_ceiling);

// floor(95 % of the screen's visible height), or 855 without a screen.
double resizable_height_ceiling(std::optional<double> visible_height);

}  // namespace brenlow
