/*
 * Reduces the chosen row or the typed density to one number, which ok() passes on with the
 * backdrop flag; neither ok() nor cancel() changes the dialog's state.
 */
#include "Brenlow/models/dialogs/WexoRasterizeDialog.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

const std::array<WexoRasterizeDialog::ResolutionRow, 4>& WexoRasterizeDialog::resolutions() {
  static const std::array<ResolutionRow, 4> rows{{
      {Resolution::screen, "screen", "Screen (72 ppi)", 72},
      {Resolution::medium, "medium", "Medium (150 ppi)", 150},
      {Resolution::high, "high", "High (300 ppi)", 300},
      {Resolution::other, "other", "Other", 0},
  }};
  return rows;
}

double WexoRasterizeDialog::effectivePPI() const {
  double ppi = custom_ppi_;
  for (const auto& row : resolutions())
    if (row.resolution == resolution_ && row.resolution != Resolution::other) ppi = row.ppi;
  // NaN compares false with 1 and would pass through std::min, hence the separate test. 0.5 and
  // infinity give 300, 5000 gives 2400.
  if (!std::isfinite(ppi) || ppi < 1) return 300;
  return std::min(ppi, kMaxPPI);
}

void WexoRasterizeDialog::ok() const {
  if (on_ok_) on_ok_(effectivePPI(), white_background_);
}

void WexoRasterizeDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
