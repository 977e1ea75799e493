/*
 * Corrects the offset of a move drag so that the moved box lines up with gathered coordinates or a
 * moved point lands on an anchor, and draws what it snapped to. prepare() must come before
 * apply(), which otherwise hands the offset back unchanged. Each apply() resets the guide and hit
 * flags and sets them anew, so draw() shows the result of the last one.
 */
#include "SkiaBridge/canvas-tools/move_snap.h"

#include <cmath>
#include <utility>

namespace skiabridge {

namespace {

// The nearest candidate to any of the edges within the tolerance; ties keep
// the earliest edge, then the earliest candidate.
bool nearest_guide(const double (&edges)[3], const std::vector<double>& candidates, double tolerance,
                   double* correction, double* guide) {
  bool found = false;
  double best = 0;
  for (double edge : edges) {
    for (double c : candidates) {
      const double d = std::fabs(c - edge);
      if (d > tolerance) continue;
      // The 1e-9 margin keeps rounding noise from overturning a tie. With edges 0, 50 and 100,
      // candidates 53 and 98 and a tolerance of 5, edge 50 offers 53 at distance 3, then edge 100
      // offers 98 at distance 2, so the correction is -2 and the guide 98.
      if (!found || d < best - 1e-9) {
        found = true;
        best = d;
        *correction = c - edge;
        *guide = c;
      }
    }
  }
  return found;
}

}  // namespace

void MoveSnap::prepare(MoveSnapCandidates candidates) {
  candidates_ = std::move(candidates);
  prepared_ = true;
  hasGuideX_ = hasGuideY_ = hasHit_ = false;
}

void MoveSnap::clear() {
  candidates_ = {};
  prepared_ = hasGuideX_ = hasGuideY_ = hasHit_ = false;
}

WexoPoint MoveSnap::apply(const svgscene::Rect& box, WexoPoint delta, bool guides, double guideTolerance,
                          bool points, double pointTolerance) {
  hasGuideX_ = hasGuideY_ = hasHit_ = false;
  if (!prepared_) return delta;
  if (guides && !box.empty()) {
    const double xs[3] = {box.x0 + delta.x, (box.x0 + box.x1) / 2 + delta.x, box.x1 + delta.x};
    const double ys[3] = {box.y0 + delta.y, (box.y0 + box.y1) / 2 + delta.y, box.y1 + delta.y};
    double correction = 0;
    if (nearest_guide(xs, candidates_.xs, guideTolerance, &correction, &guideX_)) {
      delta.x += correction;
      hasGuideX_ = true;
    }
    if (nearest_guide(ys, candidates_.ys, guideTolerance, &correction, &guideY_)) {
      delta.y += correction;
      hasGuideY_ = true;
    }
  }
  if (points && !candidates_.anchors.empty() && !candidates_.moved.empty()) {
    // Distances are compared squared, which spares the roots. The points are measured with the
    // guide correction already in delta, so the offset found here adds to it.
    double best = pointTolerance * pointTolerance;
    WexoPoint offset;
    for (const WexoPoint& p : candidates_.moved) {
      for (const WexoPoint& c : candidates_.anchors) {
        const WexoPoint o{c.x - (p.x + delta.x), c.y - (p.y + delta.y)};
        const double d = o.x * o.x + o.y * o.y;
        if (d < best) {
          best = d;
          offset = o;
          hit_ = c;
          hasHit_ = true;
        }
      }
    }
    if (hasHit_) {
      delta.x += offset.x;
      delta.y += offset.y;
      hasGuideX_ = hasGuideY_ = false;
    }
  }
  return delta;
}

void MoveSnap::draw(cairo_t* cr, const cairo_matrix_t& camera, const svgscene::Rect& page, double k) const {
  if (!hasGuideX_ && !hasGuideY_ && !hasHit_) return;
  const auto device = [&camera](double x, double y) {
    cairo_matrix_transform_point(&camera, &x, &y);
    return WexoPoint{x, y};
  };
  cairo_save(cr);
  // The end points go through the camera by hand, so under the identity matrix the line width
  // stays k at any zoom.
  cairo_identity_matrix(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 1.0, 0x3a / 255.0, 0xc9 / 255.0);
  cairo_set_line_width(cr, k);
  if (hasGuideX_) {
    const WexoPoint a = device(guideX_, page.y0), b = device(guideX_, page.y1);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
  }
  if (hasGuideY_) {
    const WexoPoint a = device(page.x0, guideY_), b = device(page.x1, guideY_);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
  }
  if (hasHit_) {
    const WexoPoint c = device(hit_.x, hit_.y);
    const double half = 4 * k;
    cairo_set_line_width(cr, 1.5 * k);
    cairo_rectangle(cr, c.x - half, c.y - half, 2 * half, 2 * half);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
