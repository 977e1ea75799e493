/*
 * Holds the dialog's values as entered and corrects them only on the way out. The OK callback and
 * the explanatory text both read one tidied copy, so the counts shown are the counts handed on.
 * Either callback may be empty, and its button then does nothing.
 */
#include "Brenlow/models/dialogs/WexoObjectMosaicDialog.h"

#include <algorithm>

#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"

namespace brenlow {

std::int64_t WexoObjectMosaicDialog::clampedTiles(std::int64_t count) {
  return std::clamp(count, kMinTiles, kMaxTiles);
}

WexoObjectMosaicValues WexoObjectMosaicDialog::tidied() const {
  // A copy, so the entered values stay put: with 250 tiles in values_, OK hands on 100 and values_
  // still holds 250.
  WexoObjectMosaicValues v = values_;
  v.tilesWide = clampedTiles(v.tilesWide);
  v.tilesHigh = clampedTiles(v.tilesHigh);
  // Written so that NaN falls to 0 as well.
  if (!(v.spacingX > 0)) v.spacingX = 0;
  if (!(v.spacingY > 0)) v.spacingY = 0;
  return v;
}

std::string WexoObjectMosaicDialog::sizeLine() const {
  return utilities::localized("Current size: ") + platform::format_fixed(current_width_, 2) + " \u00D7 " +
         platform::format_fixed(current_height_, 2) + " pt";
}

std::string WexoObjectMosaicDialog::description() const {
  const WexoObjectMosaicValues v = tidied();
  // Both counts are at most 100 here, so the product below is at most 10000 and can't overflow.
  return utilities::localized("The image is divided into ") + std::to_string(v.tilesWide) + " \u00D7 " +
         std::to_string(v.tilesHigh) +
         utilities::localized(
             " cells and each cell becomes a rectangle painted with the average colour of the pixels it covers — ") +
         std::to_string(v.tilesWide * v.tilesHigh) +
         utilities::localized(" tiles in one undo step. A cell with no ink at all draws no tile.");
}

void WexoObjectMosaicDialog::ok() const {
  if (on_ok_) on_ok_(tidied());
}

void WexoObjectMosaicDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
