/*
 * Repeats measuring and resizing through the caller's callbacks, because a new size can change
 * what the content asks for. `fitting_size`, `content_size` and `set_content_size` must be set;
 * the two limit callbacks may be empty.
 */
#include "Brenlow/models/placement/content_fitting.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

constexpr int kPasses = 4;

bool close_to(WexoSize a, WexoSize b) {
  return std::fabs(a.width - b.width) < 0.5 && std::fabs(a.height - b.height) < 0.5;
}

}  // namespace

int fit_to_content(const WexoContentFitter& f) {
  int resizes = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    const WexoSize fitting = f.fitting_size();
    if (!(fitting.width > 1 && fitting.height > 1)) break;
    if (close_to(f.content_size(), fitting)) break;
    f.set_content_size(fitting);
    ++resizes;
  }
  return resizes;
}

int fit_resizable_to_content(const WexoContentFitter& f, double height_ceiling) {
  int resizes = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    const WexoSize fitting = f.fitting_size();
    if (!(fitting.width > 1 && fitting.height > 1)) break;
    if (f.set_min_content_size) f.set_min_content_size(fitting);
    // Limits are set before the size is compared, so they apply even when no resize is needed.
    // Equal minimum and maximum widths fix the width.
    if (f.set_max_content_size) f.set_max_content_size({fitting.width, std::max(fitting.height, height_ceiling)});
    if (close_to(f.content_size(), fitting)) break;
    f.set_content_size(fitting);
    ++resizes;
  }
  return resizes;
}

double resizable_height_ceiling(std::optional<double> visible_height) {
  if (!visible_height) return 855;
  // A visible height of 1055 gives 1002.
  return std::floor(0.95 * *visible_height);
}

}  // namespace brenlow
