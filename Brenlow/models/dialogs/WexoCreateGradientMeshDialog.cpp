/*
 * Entries are kept exactly as they were set and limited only when read. The explanation text and
 * OK both send rows and columns through the same clamp, so the sentence names the counts that OK
 * hands on.
 */
#include "Brenlow/models/dialogs/WexoCreateGradientMeshDialog.h"

#include <algorithm>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

// The table is a function-local static, so the returned reference stays valid after the call.
const std::array<WexoCreateGradientMeshDialog::AppearanceRow, 3>& WexoCreateGradientMeshDialog::appearances() {
  static const std::array<AppearanceRow, 3> rows{{
      {Appearance::flat, "flat", "Flat"},
      {Appearance::toCenter, "toCenter", "To Center"},
      {Appearance::toEdge, "toEdge", "To Edge"},
  }};
  return rows;
}

std::int64_t WexoCreateGradientMeshDialog::clampedCount(std::int64_t count) {
  return std::clamp(count, kMinCount, kMaxCount);
}

// 40 gives 0.4, 250 is capped at 100 and gives 1, and -5 gives 0.
double WexoCreateGradientMeshDialog::highlightFraction() const {
  // Written so that NaN falls to 0.
  if (!(highlight_ > 0)) return 0;
  return std::min(highlight_, 100.0) / 100;
}

// With 25 rows and 4 columns entered, the text says 20×4.
std::string WexoCreateGradientMeshDialog::description() const {
  return utilities::localized("The object's fill becomes a ") + std::to_string(clampedCount(rows_)) + "\u00D7" +
         std::to_string(clampedCount(cols_)) +
         utilities::localized(
             " mesh seeded from its current colour. Each mesh point can then be recoloured from the Gradient "
             "palette (Mesh). The mesh is a paint, not a reshaped object: its points carry colour, not geometry.");
}

void WexoCreateGradientMeshDialog::ok() const {
  if (on_ok_) on_ok_(clampedCount(rows_), clampedCount(cols_), appearance_, highlightFraction());
}

void WexoCreateGradientMeshDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
