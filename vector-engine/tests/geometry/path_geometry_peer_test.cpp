// Checks the path tool's geometry against lib2geom, Inkscape's geometry
// library: de Casteljau splits, the centre form of arcs and the nearest point
// of a path.

#include <gtest/gtest.h>

#include <2geom/bezier-curve.h>
#include <2geom/elliptical-arc.h>
#include <2geom/pathvector.h>
#include <2geom/svg-path-parser.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_segments.h"

namespace svgscene {
namespace {

Geom::Point peer(Point p) { return {p.x, p.y}; }

// Compares the axes one by one, so the points may lie up to about 1.4 times the tolerance apart.
void expect_near(Point ours, Geom::Point theirs, double tolerance) {
  EXPECT_NEAR(ours.x, theirs[Geom::X], tolerance);
  EXPECT_NEAR(ours.y, theirs[Geom::Y], tolerance);
}

TEST(PathGeometryPeer, de_casteljau_splits_match_cubic_bezier_subdivide) {
  // The fixed seed repeats the same curves on each run, so a failure can be reproduced.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(-500, 500);
  std::uniform_real_distribution<double> param(0, 1);
  for (int round = 0; round < 500; ++round) {
    const Cubic c{{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}};
    const double t = param(rng);
    const auto [first, second] = split_cubic(c, t);
    const Geom::CubicBezier theirs(peer(c.start), peer(c.c1), peer(c.c2), peer(c.end));
    const auto [a, b] = theirs.subdivide(t);
    // The control points of the two halves are compared, not samples of the curve, so a half that
    // has the right shape but another parametrisation fails too.
    expect_near(first.start, a[0], 1e-9);
    expect_near(first.c1, a[1], 1e-9);
    expect_near(first.c2, a[2], 1e-9);
    // The point at t, where the halves meet.
    expect_near(first.end, a[3], 1e-9);
    expect_near(second.c1, b[1], 1e-9);
    expect_near(second.c2, b[2], 1e-9);
    expect_near(second.end, b[3], 1e-9);
  }
}

TEST(PathGeometryPeer, arc_centres_match_elliptical_arcs_built_from_svg_parameters) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> coord(-200, 200);
  std::uniform_real_distribution<double> radius(1, 150);
  std::uniform_real_distribution<double> angle(-180, 180);
  for (int round = 0; round < 500; ++round) {
    const Point start{coord(rng), coord(rng)};
    PathSegment arc;
    arc.kind = SegmentKind::arc;
    // Ends can lie up to 400 apart on each axis while a radius may be as small as 1, so many
    // rounds get radii that cannot span the ends. SVG then scales both radii up evenly; ends 300
    // apart need a circle of radius 150, for example.
    arc.rx = radius(rng);
    arc.ry = radius(rng);
    arc.rotation = angle(rng);
    // Two random flags, so all four arcs that SVG allows between the same ends get tried.
    arc.large_arc = rng() % 2 == 0;
    arc.sweep = rng() % 2 == 0;
    arc.p0 = {coord(rng), coord(rng)};
    const ArcCenter ours = arc_center(arc, start.x, start.y);
    ASSERT_TRUE(ours.valid);
    // Path data gives the rotation in degrees, lib2geom takes radians.
    const Geom::EllipticalArc theirs(peer(start), arc.rx, arc.ry, arc.rotation * std::numbers::pi / 180,
                                     arc.large_arc, arc.sweep, peer(arc.p0));
    SCOPED_TRACE(round);
    // Taken from the result and not from the input, because the radii may have been scaled up and
    // the rounding error grows with the size of the ellipse.
    const double scale = std::max(ours.rx, ours.ry);
    expect_near({ours.cx, ours.cy}, theirs.center(), 1e-9 * scale * 100);
    // Along the whole arc: the same points at the same fractions of the sweep.
    for (int k = 0; k <= 8; ++k) {
      const double f = k / 8.0;
      // The ends would match even for an arc that goes the wrong way round; the samples between
      // them show the direction and the choice of the large arc.
      expect_near(arc_point(ours, ours.theta1 + f * ours.dtheta), theirs.pointAt(f), 1e-7 * scale);
    }
    // Our sweep angle carries the direction in its sign, so only its size is compared.
    EXPECT_NEAR(std::fabs(ours.dtheta), theirs.angularExtent(), 1e-9);
  }
}

// Path data with every kind of segment, as drawing programs write it.
std::string random_path(std::mt19937& rng, int segments) {
  // Coordinates are absolute and have two decimals, so 123.456 is written as 123.46. Both
  // libraries read the same text and therefore start from the same numbers.
  std::uniform_real_distribution<double> coord(0, 1000);
  auto n = [&] { return format_number(std::round(coord(rng) * 100) / 100); };
  // The only move in the path, so the parser on the other side has to return exactly one subpath.
  std::string d = "M" + n() + "," + n();
  for (int i = 0; i < segments; ++i) {
    switch (rng() % 4) {
      case 0: d += " L" + n() + "," + n(); break;
      case 1: d += " Q" + n() + "," + n() + " " + n() + "," + n(); break;
      case 2: d += " C" + n() + "," + n() + " " + n() + "," + n() + " " + n() + "," + n(); break;
      // The ends are often more than 240 apart, which these radii cannot span, so the scaling of
      // radii is exercised here as well.
      default: d += " A120,80 30 " + std::string(rng() % 2 ? "1" : "0") + " 1 " + n() + "," + n(); break;
    }
  }
  return d + " Z";
}

TEST(PathGeometryPeer, the_nearest_sample_is_within_one_sample_step_of_the_exact_nearest_point) {
  std::mt19937 rng(13);
  // Reaches 100 beyond the box of the anchors, so that queries fall outside the path as well as
  // inside.
  std::uniform_real_distribution<double> coord(-100, 1100);
  for (int round = 0; round < 40; ++round) {
    const std::string d = random_path(rng, 12);
    const Geom::PathVector theirs = Geom::parse_svg_path(d.c_str());
    ASSERT_EQ(theirs.size(), 1u);
    // The longest distance between neighbouring samples (anchors included).
    double step = 0;
    const Geom::Path& path = theirs[0];
    // size_closed() counts the closing line too, which the nearest point may lie on.
    for (std::size_t i = 0; i < path.size_closed(); ++i) {
      for (int k = 0; k < 36; ++k) {
        // Keeps the longest step of the whole path, since the nearest point may fall on whichever
        // curve has the widest gaps.
        step = std::max(step, Geom::distance(path[i].pointAt(k / 36.0), path[i].pointAt((k + 1) / 36.0)));
      }
    }
    for (int q = 0; q < 10; ++q) {
      const Point query{coord(rng), coord(rng)};
      const PathHit hit = nearest_path_point(d, query.x, query.y);
      ASSERT_TRUE(hit.found);
      double exact = 0;
      const auto time = theirs.nearestTime(peer(query), &exact);
      ASSERT_TRUE(time.has_value());
      const double ours = std::hypot(hit.x - query.x, hit.y - query.y);
      // Nothing on the path is nearer than the exact nearest point, so a smaller distance would
      // mean that the hit is off the path.
      EXPECT_GE(ours, exact - 1e-6) << d;
      // The exact point lies between two samples. The distance to the query can grow by no more
      // than the way from that point to a neighbouring sample, which the longest step bounds.
      EXPECT_LE(ours - exact, step) << d;
      // The hit lies on the path.
      double off = 0;
      theirs.nearestTime(Geom::Point(hit.x, hit.y), &off);
      EXPECT_LT(off, 1e-4) << d;  // lib2geom solves to about 1e-8 of the coordinates
    }
  }
}

}  // namespace
}  // namespace svgscene
