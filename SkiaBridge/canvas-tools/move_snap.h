#pragma once

// How a move drag of the selection snaps: smart guides align the moved
// box's left, centre or right (top, middle, bottom) with the page, the other
// objects of the current layer and the guides; point snapping pulls a point
// of the selection onto another object's anchor. Both correct the drag's
// offset, world units; the candidates are gathered once per drag.

#include <cairo.h>

#include <cstddef>
#include <vector>

#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

struct MoveSnapCandidates {
  // Smart-guide coordinates, in the order gathered.
  std::vector<double> xs, ys;
  // Anchors of other objects (at most kMaxCandidates) and points of the
  // moved selection before the drag (at most kMaxMoved).
  std::vector<WexoPoint> anchors;
  std::vector<WexoPoint> moved;
  static constexpr std::size_t kMaxCandidates = 4000;
  static constexpr std::size_t kMaxMoved = 64;
};

class MoveSnap {
 public:
  void prepare(MoveSnapCandidates candidates);
  void clear();

  // The drag offset corrected by the guides (`guideTolerance` world units)
  // and then by the anchors (`pointTolerance`, strictly nearer); `box` is
  // the selection's box before the drag. A point snap hides the guide
  // lines: the offset is then the point's.
  WexoPoint apply(const svgscene::Rect& box, WexoPoint delta, bool guides, double guideTolerance, bool points,
                  double pointTolerance);

  bool hasGuideX() const { return hasGuideX_; }
  bool hasGuideY() const { return hasGuideY_; }
  double guideX() const { return guideX_; }
  double guideY() const { return guideY_; }
  bool hasPointHit() const { return hasHit_; }
  WexoPoint pointHit() const { return hit_; }

  // Magenta guide lines across the page and a square on the anchor hit,
  // in device pixels; `k` is the backing scale.
  void draw(cairo_t* cr, const cairo_matrix_t& camera, const svgscene::Rect& page, double k) const;

 private:
  MoveSnapCandidates candidates_;
  bool prepared_ = false;
  bool hasGuideX_ = false, hasGuideY_ = false;
  double guideX_ = 0, guideY_ = 0;
  bool hasHit_ = false;
  WexoPoint hit_;
};

}  // namespace skiabridge
