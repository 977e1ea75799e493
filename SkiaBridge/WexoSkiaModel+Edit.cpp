// Nudge, delete and duplicate (vector-facade/edit).

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/edit.h"

namespace skiabridge {

bool WexoSkiaModel::masterNudgeSelection(const std::vector<std::string>& nids, double dx, double dy) {
  return edit_->nudgeSelection(nids, dx, dy);
}

// False means nothing was deleted and no undo step was added.
bool WexoSkiaModel::masterDeleteSelection(const std::vector<std::string>& nids) {
  return edit_->deleteSelection(nids);
}

// The offset has defaults only in the declaration, so a call without one arrives here as (20, 20);
// the job itself gets both values spelled out.
std::vector<std::string> WexoSkiaModel::masterDuplicateSelection(const std::vector<std::string>& nids,
                                                                 double offset_x, double offset_y) {
  return edit_->duplicateSelection(nids, offset_x, offset_y);
}

}  // namespace skiabridge
