// Transform previews and commits, Move and Transform Each
// (vector-facade/transform).

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/transform.h"

namespace skiabridge {

// The scales are percentages, so 100 keeps a size and 50 halves it. Anchors count the selection
// box row by row, which makes 4 the middle one. Previewed changes are not part of the document:
// undo, redo, loading and masterTransformClearPreview close them, and serializeMasterForSave keeps
// them out of its text.
bool WexoSkiaModel::masterTransformPreview(const std::vector<std::string>& nids, std::optional<std::string_view> kind,
                                           double sx, double sy, double angle, std::optional<std::string_view> axis,
                                           std::int64_t anchor) {
  return transform_->transformPreview(nids, kind, sx, sy, angle, axis, anchor);
}

bool WexoSkiaModel::masterMovePreview(const std::vector<std::string>& nids, double dx, double dy) {
  return transform_->movePreview(nids, dx, dy);
}

std::vector<std::string> WexoSkiaModel::masterTransformCommit(const std::vector<std::string>& nids,
                                                              std::optional<std::string_view> kind, double sx,
                                                              double sy, double angle,
                                                              std::optional<std::string_view> axis,
                                                              std::int64_t anchor, bool copy,
                                                              std::optional<std::string_view> label) {
  // The zeros and the false stand for "no pivot". An anchor outside 0 to 8 then means the centre
  // of the selection box, not the point (0, 0).
  return transform_->transformCommit(nids, kind, sx, sy, angle, axis, anchor, 0, 0, false, copy, label);
}

std::vector<std::string> WexoSkiaModel::masterTransformCommit(const std::vector<std::string>& nids,
                                                              std::optional<std::string_view> kind, double sx,
                                                              double sy, double angle,
                                                              std::optional<std::string_view> axis,
                                                              std::int64_t anchor, double pivot_x, double pivot_y,
                                                              bool has_pivot, bool copy,
                                                              std::optional<std::string_view> label) {
  // The pivot counts only when has_pivot is true and the anchor lies outside 0 to 8; with anchor 4
  // the box centre is used even if a pivot is given.
  return transform_->transformCommit(nids, kind, sx, sy, angle, axis, anchor, pivot_x, pivot_y, has_pivot, copy,
                                     label);
}

// Takes the offset itself, not a kind and an anchor, as a move needs no fixed point.
std::vector<std::string> WexoSkiaModel::masterMoveSelection(const std::vector<std::string>& nids, double dx, double dy,
                                                            bool copy, std::optional<std::string_view> label) {
  return transform_->moveSelection(nids, dx, dy, copy, label);
}

// There is no anchor or pivot to pass, since each element turns and scales about its own centre:
// two squares at 200 percent both grow in place, where masterTransformCommit would also push them
// apart.
std::vector<std::string> WexoSkiaModel::masterTransformEach(const std::vector<std::string>& nids, double scale_h,
                                                            double scale_v, double move_h, double move_v,
                                                            double angle, bool random, bool copy) {
  return transform_->transformEach(nids, scale_h, scale_v, move_h, move_v, angle, random, copy);
}

}  // namespace skiabridge
