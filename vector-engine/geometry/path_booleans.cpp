/*
 * Combines two filled paths by loading both into one curve clipper, with a flattening tolerance
 * chosen from their joint extent. Each entry point makes its own clipper, fills it through
 * load_clipper and gives up when the returned tolerance is not positive. The loaded clipper then
 * answers an overlap test, builds a boolean result, or does both, with the fill rules passed at
 * each call.
 */
#include "vector-engine/geometry/path_booleans.h"

#include <algorithm>
#include <utility>

#include "vector-engine/geometry/curve_clipper.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

namespace {

// Both paths on one clipper with the tolerance their extent asks for; 0 (and
// a sentence) when they cannot be combined.
double load_clipper(const PathData& a, const PathData& b, CurveClipper& clipper, std::string* error) {
  if (!check_clip_coordinates(a, "first path", error) || !check_clip_coordinates(b, "second path", error)) return 0;
  const PathPieces pa = path_pieces(a);
  const PathPieces pb = path_pieces(b);
  Rect bounds = path_bounds(a);
  bounds.unite(path_bounds(b));
  const double extent = bounds.empty() ? 0 : std::max(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
  const double tolerance = clip_tolerance(
      extent,
      [&](double t) {
        // Measures the work at a trial tolerance: one per subpath plus the flattening steps of
        // each piece on both sides. Two subpaths whose pieces take 4, 4 and 8 steps come to 18.
        std::size_t n = pa.subpath_starts.size() + pb.subpath_starts.size();
        for (const PathPieces* side : {&pa, &pb}) {
          for (const CurvePiece& p : side->pieces) n += static_cast<std::size_t>(p.steps(t));
        }
        return n;
      },
      error);
  // The negated comparison also refuses NaN, and it comes before either path is loaded.
  if (!(tolerance > 0)) return 0;
  clipper.add_path(0, pa, tolerance);
  clipper.add_path(1, pb, tolerance);
  return tolerance;
}

FillRule rule(bool even_odd) { return even_odd ? FillRule::even_odd : FillRule::nonzero; }

}  // namespace

PathData path_boolean(const PathData& a, const PathData& b, int op, bool a_even_odd, bool b_even_odd,
                      std::string* error) {
  CurveClipper clipper;
  const double tolerance = load_clipper(a, b, clipper, error);
  if (!(tolerance > 0)) return {};
  ClipOperation operation = ClipOperation::unite;
  switch (op) {
    case static_cast<int>(BooleanOp::minus_front): operation = ClipOperation::subtract; break;
    case static_cast<int>(BooleanOp::intersect): operation = ClipOperation::intersect; break;
    case static_cast<int>(BooleanOp::exclude): operation = ClipOperation::exclude; break;
    default: break;
  }
  PathData out;
  // A failed run returns a new empty path, so a partly filled `out` is not passed on.
  if (!clipper.run(operation, rule(a_even_odd), rule(b_even_odd), tolerance, &out, error)) return {};
  return out;
}

bool paths_overlap(const PathData& a, const PathData& b, bool a_even_odd, bool b_even_odd, std::string* error) {
  CurveClipper clipper;
  const double tolerance = load_clipper(a, b, clipper, error);
  bool meets = false;
  // `meets` counts only after the test itself has succeeded; a failure at either stage reads as no
  // overlap.
  return tolerance > 0 && clipper.overlaps(rule(a_even_odd), rule(b_even_odd), tolerance, &meets, error) && meets;
}

bool subtract_when_overlapping(const PathData& a, const PathData& b, bool a_even_odd, bool b_even_odd,
                               const std::function<bool(double tolerance)>& surely_meet, PathData* out) {
  out->segments.clear();
  CurveClipper clipper;
  const double tolerance = load_clipper(a, b, clipper, nullptr);
  if (!(tolerance > 0)) return false;
  auto meets = [&] {
    bool meet = false;
    return clipper.overlaps(rule(a_even_odd), rule(b_even_odd), tolerance, &meet, nullptr) && meet;
  };
  // A vouched pair skips the overlap test here and pays for it only if the cut fails, when the
  // test still has to decide between true and false. An empty `surely_meet` vouches for nothing.
  const bool vouched = surely_meet && surely_meet(tolerance);
  if (!vouched && !meets()) return false;
  // Built aside and moved over on success only, so `out` stays empty when the cut fails.
  PathData rest;
  if (!clipper.run(ClipOperation::subtract, rule(a_even_odd), rule(b_even_odd), tolerance, &rest, nullptr)) {
    // A cut that fails leaves nothing, once the overlap test has said they meet.
    return vouched ? meets() : true;
  }
  *out = std::move(rest);
  return true;
}

}  // namespace svgscene
