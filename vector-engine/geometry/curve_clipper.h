#pragma once

// Booleans of outlines made of curve pieces, computed on polygons and given
// back with the pieces' own geometry. Each ring is flattened into points
// whose edges remember the piece and the parameters they came from; Clipper
// (libpolyclipping) combines the polygons on an integer grid; every edge of
// the result is traced back to the input edge it lies on, runs of one piece
// become that piece's exact part again, and crossings between pieces are
// refined on the curves. Results therefore keep curves where the inputs had
// them, lines stay lines, and only the crossings depend on the flattening.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vector-engine/geometry/curve_piece.h"
#include "vector-engine/geometry/path_data.h"

namespace svgscene {

enum class ClipOperation { unite, subtract, intersect, exclude };
// positive: winding above zero, for rings whose loops wind the wrong way
// round where they should leave a gap (raw offsets).
enum class FillRule { nonzero, even_odd, positive };

// Coordinates at or beyond this magnitude are refused: doubles there are too
// coarse for the outlines' tolerances.
inline constexpr double kMaxClipCoordinate = 1e13;
// Most points all rings of one operation may flatten to.
inline constexpr std::size_t kMaxClipPoints = std::size_t{1} << 22;

// The edge from a ring point to the next one: the piece it follows (-1 for
// none) and the piece's parameters at its two ends.
struct TracedEdge {
  std::int32_t piece = -1;
  double t0 = 0;
  double t1 = 0;
};

// A closed polygon; edges[i] runs from points[i] to points[i + 1], the last
// one back to points[0].
struct TracedRing {
  std::vector<Point> points;
  std::vector<TracedEdge> edges;
};

class CurveClipper {
 public:
  std::int32_t add_piece(const CurvePiece& piece);
  const CurvePiece& piece(std::int32_t id) const { return pieces_[static_cast<std::size_t>(id)]; }
  std::size_t piece_count() const { return pieces_.size(); }

  // Appends piece `id` from t0 to t1 to `ring`: its point at t0 and the
  // points of its steps before t1, each with its edge; the ring's next point
  // closes the last edge.
  void trace(std::int32_t id, double t0, double t1, double tolerance, TracedRing& ring) const;

  // Operand 0 is the subject, 1 the clip.
  void add_ring(int operand, TracedRing ring);
  // Every subpath of the path as a ring; an open one is closed by a line.
  void add_path(int operand, const PathData& path, double tolerance);
  void add_path(int operand, const struct PathPieces& path, double tolerance);

  // How closely fitted pieces (offsets) must follow their curve in the
  // result; by default a ten-thousandth of the outlines' extent, never finer
  // than the flattening.
  void set_fit_tolerance(double tolerance) { fit_tolerance_ = tolerance; }

  // Combines the operands. False, with a sentence, when a coordinate is not
  // finite or too large, or the polygon library fails.
  bool run(ClipOperation operation, FillRule subject, FillRule clip, double tolerance, PathData* out,
           std::string* error) const;
  // Whether the operands' intersection has any area, without building it:
  // `meets` is false exactly when run(intersect, …) gives an empty path.
  bool overlaps(FillRule subject, FillRule clip, double tolerance, bool* meets, std::string* error) const;

 private:
  // With `meets`, stops once the polygons are combined and says whether any
  // ring came out; `out` is then not touched.
  bool combine(ClipOperation operation, FillRule subject, FillRule clip, double tolerance, PathData* out,
               bool* meets, std::string* error) const;

  std::vector<CurvePiece> pieces_;
  std::vector<TracedRing> rings_[2];
  double fit_tolerance_ = 0;
};

// The segments of a path as pieces in drawing order, with the subpath each
// belongs to and whether that subpath is closed: lines stay lines, quadratic
// curves and arcs become cubics, Z adds its closing line.
struct PathPieces {
  std::vector<CurvePiece> pieces;
  std::vector<std::size_t> subpath_starts;  // index of each subpath's first piece
  std::vector<bool> closed;                 // per subpath
  std::vector<Point> lone_points;           // subpaths with nothing drawable but a point
};
PathPieces path_pieces(const PathData& path);

// False, with a sentence naming `what`, when a coordinate of the path is not
// finite or reaches kMaxClipCoordinate.
bool check_clip_coordinates(const PathData& path, const char* what, std::string* error);

// The flattening tolerance for outlines of the given extent: a fixed
// fraction of it, coarsened until `points_at` (the point count a tolerance
// gives) stays within kMaxClipPoints. Zero, with a sentence, when even the
// coarsest tolerance gives too many points.
double clip_tolerance(double extent, const std::function<std::size_t(double)>& points_at, std::string* error);

}  // namespace svgscene
