/*
 * Three stages of combining outlines are tested: splitting path data into pieces, choosing a
 * tolerance that keeps the point count within the limit, and clipping one path against another.
 * The tolerance tests use stub counters in place of real outlines, so they depend only on the
 * count reported for each tolerance.
 */
#include "vector-engine/geometry/curve_clipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vector-engine/geometry/path_text.h"

namespace svgscene {
namespace {

TEST(PathPieces, subpaths_closing_lines_and_lone_points) {
  const PathPieces p = path_pieces(parse_path_data("M0,0 L10,0 Q10,10 0,10 Z L5,5 M20,20 L20,20 M30,30 M40,40 Z M50,50 C60,50 60,60 50,60"));
  // Z adds its closing line; drawing after Z starts a subpath at the start.
  ASSERT_EQ(p.subpath_starts.size(), 3u);
  // The first subpath owns pieces 0 to 2, the line after Z is piece 3 and the last cubic is piece
  // 4. Subpaths without a piece get no entry here.
  EXPECT_EQ(p.subpath_starts[0], 0u);
  EXPECT_EQ(p.subpath_starts[1], 3u);
  EXPECT_EQ(p.subpath_starts[2], 4u);
  EXPECT_TRUE(p.closed[0]);
  EXPECT_FALSE(p.closed[1]);
  EXPECT_FALSE(p.closed[2]);
  ASSERT_EQ(p.pieces.size(), 5u);
  EXPECT_EQ(p.pieces[0].kind, PieceKind::line);
  EXPECT_EQ(p.pieces[1].kind, PieceKind::cubic);
  EXPECT_EQ(p.pieces[2].kind, PieceKind::line);
  EXPECT_EQ(p.pieces[2].curve.end.y, 0);
  EXPECT_EQ(p.pieces[3].curve.start.x, 0);
  // A drawing command of no length leaves a point; a bare move does not.
  ASSERT_EQ(p.lone_points.size(), 2u);
  EXPECT_EQ(p.lone_points[0].x, 20);
  EXPECT_EQ(p.lone_points[1].x, 40);
}

TEST(ClipTolerance, coarsens_until_the_points_fit_and_refuses_what_never_does) {
  // Step counts grow as 1 / sqrt(tolerance).
  const double fitted = clip_tolerance(1000, [](double t) { return static_cast<std::size_t>(1e6 / std::sqrt(t)); }, nullptr);
  EXPECT_GT(fitted, 1000 * 1e-5);
  EXPECT_LE(1e6 / std::sqrt(fitted), static_cast<double>(kMaxClipPoints));
  EXPECT_DOUBLE_EQ(clip_tolerance(1000, [](double) { return std::size_t{10}; }, nullptr), 1000 * 1e-5);
  std::string error;
  // This count ignores the tolerance, so coarsening never helps; 0 is the sign of failure.
  EXPECT_EQ(clip_tolerance(1000, [](double) { return kMaxClipPoints + 1; }, &error), 0);
  EXPECT_EQ(error, "The outlines have too many segments to combine.");
}

TEST(CurveClipper, lines_of_the_operands_stay_lines_with_their_exact_corners) {
  CurveClipper clipper;
  clipper.add_path(0, parse_path_data("M0.1,0.2 H10.3 V10.7 H0.1 Z"), 1e-4);
  clipper.add_path(1, parse_path_data("M5.05,5.05 H20 V20 H5.05 Z"), 1e-4);
  PathData out;
  ASSERT_TRUE(clipper.run(ClipOperation::intersect, FillRule::nonzero, FillRule::nonzero, 1e-4, &out, nullptr));
  // The overlap runs from 5.05 to 10.3 across and from 5.05 to 10.7 down. Comparing text shows
  // that the corners come back exactly and not merely within the tolerance of 1e-4.
  EXPECT_EQ(write_path_data(out), "M 10.3 10.7 L 5.05 10.7 L 5.05 5.05 L 10.3 5.05 Z");
}

}  // namespace
}  // namespace svgscene
