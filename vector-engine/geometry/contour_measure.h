#pragma once

// Arc length along the contours of a path: the point and direction at a
// distance from a contour's start. Curves are cut into pieces flat within
// 0.5 / resolution_scale of their chords, and positions are evaluated on the
// curve itself, so points lie on the path exactly.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

class ContourMeasure {
 public:
  double length() const { return length_; }
  // A contour ended by a close segment, which then counts as its last piece.
  bool closed() const { return closed_; }

  // The point at `distance` (clamped to [0, length]) and the unit tangent
  // there. False for a contour of length 0.
  bool pos_tan(double distance, Point* position, Point* tangent) const;

 private:
  friend std::vector<ContourMeasure> measure_contours(const PathData& path, double resolution_scale);

  // One flat piece: the curve it lies on, its parameter at its end and the
  // contour's length up to its end.
  struct Piece {
    double distance;
    double t;
    std::uint32_t curve;
  };

  std::vector<Cubic> curves_;
  std::vector<Piece> pieces_;
  double length_ = 0;
  bool closed_ = false;
};

// One measure per contour (each move starts one), in path order, contours of
// length 0 included. A resolution scale not above 0 means 1.
std::vector<ContourMeasure> measure_contours(const PathData& path, double resolution_scale);

}  // namespace svgscene
