/*
 * Brings view options into the ranges a canvas accepts, changing a by-value copy so the caller's
 * record stays as it was; non-finite lengths take their defaults.
 */
#include "SkiaBridge/values/WexoCanvasViewOptions.h"

#include <algorithm>
#include <cmath>

namespace skiabridge {

namespace {

double at_least(double value, double minimum, double fallback) {
  if (!std::isfinite(value)) return fallback;
  return std::max(value, minimum);
}

}  // namespace

WexoCanvasViewOptions clamped_view_options(WexoCanvasViewOptions options) {
  // Written as a negation so that NaN, which fails every comparison, also falls back to 10.
  if (!(options.grid.step > 0) || !std::isfinite(options.grid.step)) options.grid.step = 10;
  options.grid.subdiv_x = std::clamp(options.grid.subdiv_x, 1, 100);
  options.grid.subdiv_y = std::clamp(options.grid.subdiv_y, 1, 100);
  options.grid.margin = at_least(options.grid.margin, 0, 36);
  options.page_margin = at_least(options.page_margin, 0, 36);
  if (options.display_quality < 0 || options.display_quality > 2) options.display_quality = 1;
  return options;
}

}  // namespace skiabridge
