#pragma once

// Thin anti-aliased polylines in device pixels, drawn through one coverage
// mask. A gesture's ghost can hold the outlines of thousands of shapes;
// cairo's stroker builds and scan-converts one polygon over all of them,
// which costs tens of milliseconds a frame. Here each segment only touches
// the few pixels around it, overlaps take the greater coverage (so joins
// are not drawn twice), and the mask is composited once. The mask is laid
// in row bands on the worker pool, each band blending its rows straight
// onto an image target where the context allows it. Main thread only.

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// A gesture's selection outlines in world units, flattened once: the ghost
// of each frame maps them by the gesture and the camera. A gesture's tool
// owns one and empties it at the press.
struct GhostOutline {
  double tolerance = -1;  // world units the outlines were flattened within
  std::vector<std::vector<svgscene::Point>> lines;
  void clear() {
    tolerance = -1;
    lines.clear();
  }
};

class GhostLines {
 public:
  // `width` in device pixels.
  explicit GhostLines(double width) : width_(width) {}

  void moveTo(svgscene::Point p);
  void lineTo(svgscene::Point p);
  void closePath();
  // Each polyline mapped by `m`, as moveTo its first point and lineTo the
  // rest would add it; the mapping is spread over the worker pool.
  void addPolylines(const std::vector<std::vector<svgscene::Point>>& lines, const svgscene::Mat3& m);
  bool empty() const { return segments_.empty(); }
  std::size_t segmentCount() const { return segments_.size(); }

  // Paints the lines in that colour in the cairo context's user space,
  // which must be device pixels; only the part inside the clip is
  // rasterised. The mask is kept: painting the same lines again over the
  // same clip only composites it.
  void paint(cairo_t* cr, double r, double g, double b) const;

 private:
  struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  mutable std::unique_ptr<cairo_surface_t, SurfaceFree> mask_;
  mutable int maskX_ = 0, maskY_ = 0, maskW_ = 0, maskH_ = 0;
  struct Segment {
    svgscene::Point a, b;
  };
  void widen(svgscene::Point a, svgscene::Point b);
  double width_;
  std::vector<Segment> segments_;
  // The segments' bounds, kept as they are added.
  double boxX0_ = HUGE_VAL, boxY0_ = HUGE_VAL, boxX1_ = -HUGE_VAL, boxY1_ = -HUGE_VAL;
  svgscene::Point start_, last_;
  bool open_ = false;
};

}  // namespace skiabridge
