/*
 * Keeps the axis choices in one fixed table, from which OK looks up the result text for the
 * current axis.
 */
#include "Brenlow/models/dialogs/WexoAverageAxisDialog.h"

namespace brenlow {

const std::array<WexoAverageAxisDialog::AxisRow, 3>& WexoAverageAxisDialog::axes() {
  static const std::array<AxisRow, 3> rows{{
      {Axis::horizontal, "horizontal", "Horizontal", "y"},
      {Axis::vertical, "vertical", "Vertical", "x"},
      {Axis::both, "both", "Both", "both"},
  }};
  return rows;
}

void WexoAverageAxisDialog::ok() const {
  // Each axis has exactly one row, so the callback runs at most once.
  for (const auto& row : axes())
    if (row.axis == axis_ && on_ok_) on_ok_(std::string(row.result));
}

void WexoAverageAxisDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
