/*
 * Checks three operations on path data: finding the nearest sampled point, cutting at a segment
 * and parameter, and halving every segment. Each has a table of worked cases, followed by random
 * paths that are judged by a property or by a slower direct search. A position is a segment index
 * plus t within that segment, and the index counts moves too, so the first drawn segment of a path
 * is 1. The nearest-point search reports such a position and the cut takes one.
 */
#include "vector-engine/geometry/path_cutting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_segments.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/outline_measures.h"

namespace svgscene {
namespace {

TEST(NearestPathPoint, samples_segments_and_closing_lines_but_never_anchors) {
  // Each segment is sampled at t = 1/36 to 35/36, so its ends are never returned: for the point
  // 0,5 the nearest place on "M0,0 L36,0" is the start, yet the hit is x = 1 at t = 1/36. The
  // closing line has an index of its own, 4 in the square. At the corner 36,0 the samples 35,0 and
  // 36,1 are equally far, and the earlier one wins.
  struct Case {
    const char* d;
    double px, py;
    bool found;
    int index;
    double t, x, y;
  } cases[] = {
      {"M0,0 L36,0", 0, 5, true, 1, 1.0 / 36, 1, 0},
      {"M0,0 L36,0", 18, -3, true, 1, 0.5, 18, 0},
      {"M0,0 L10,0 L10,10 L0,10 Z", -1, 5, true, 4, 0.5, 0, 5},  // beside the closing edge
      {"M0,0 Q18,36 36,0", 18, 30, true, 1, 0.5, 18, 18},
      {"M0,0 C0,24 36,24 36,0", 18, 30, true, 1, 0.5, 18, 18},
      {"M0,0 A18,18 0 0 1 36,0", 18, -30, true, 1, 0.5, 18, -18},
      {"M0,0 L36,0 L36,36", 36, 0, true, 1, 35.0 / 36, 35, 0},  // earliest of equal distances
      {"M5,5", 0, 0, false, 0, 0, 0, 0},
      {"M0,0 A0,5 0 0 1 10,0", 0, 0, false, 0, 0, 0, 0},
      {"L5,5 M0,0 L1,1", 0, 0, false, 0, 0, 0, 0},
      {"", 0, 0, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const PathHit hit = nearest_path_point(c.d, c.px, c.py);
    EXPECT_EQ(hit.found, c.found) << c.d;
    // A miss has to leave index, t and the point at zero, so these checks run for the cases
    // without a hit as well.
    EXPECT_EQ(hit.index, c.index) << c.d;
    EXPECT_NEAR(hit.t, c.t, 1e-12) << c.d;
    EXPECT_NEAR(hit.x, c.x, 1e-9) << c.d;
    EXPECT_NEAR(hit.y, c.y, 1e-9) << c.d;
  }
}

// Declared ahead of its definition because the nearest-point test needs it before the cutting
// tests do.
std::string random_path(std::mt19937& rng);

// Every sample of every segment, earliest of equal distances first.
PathHit nearest_by_sampling_everything(const std::string& d, double px, double py) {
  // The reference search skips nothing, so it is slow but simple. It has to walk the segments in
  // order, since each one stores only where it goes and the starting point comes from the one
  // before.
  PathSegments segs;
  PathHit hit;
  if (!to_path_segments(parse_path_cmds(d), segs)) return hit;
  double best = 1e300;
  Point current, start;
  for (int i = 0; i < static_cast<int>(segs.size()); ++i) {
    const PathSegment& s = segs[i];
    // The centre of an arc depends on where the arc starts, so it is worked out from the current
    // point before that point moves on.
    const ArcCenter arc = s.kind == SegmentKind::arc ? arc_center(s, current.x, current.y) : ArcCenter{};
    // Starting at 1 and stopping before 36 leaves out both anchors. Moves draw nothing and give no
    // samples, but they still pass through the updates below.
    for (int k = 1; k < 36 && s.kind != SegmentKind::move; ++k) {
      const double t = k / 36.0;
      Point p;
      switch (s.kind) {
        case SegmentKind::line: p = {current.x + (s.p0.x - current.x) * t, current.y + (s.p0.y - current.y) * t}; break;
        case SegmentKind::close: p = {current.x + (start.x - current.x) * t, current.y + (start.y - current.y) * t}; break;
        case SegmentKind::quad: p = quad_point(current, s.p0, s.p1, t); break;
        case SegmentKind::cubic: p = cubic_point({current, s.p0, s.p1, s.p2}, t); break;
        default:
          // Inside the switch this continues the loop over k, so an arc without a valid centre
          // adds no sample at all.
          if (!arc.valid) continue;
          p = arc_point(arc, arc.theta1 + t * arc.dtheta);
          break;
      }
      const double dist2 = (p.x - px) * (p.x - px) + (p.y - py) * (p.y - py);
      // The strict comparison keeps the earliest of equally distant samples; with <= the last one
      // would win and the index would differ from the function under test.
      if (dist2 < best) {
        best = dist2;
        hit = {true, i, t, p.x, p.y};
      }
    }
    // The start is recorded before the current point is updated, and a close returns to it, so a
    // segment drawn after Z begins at the right place.
    if (s.kind == SegmentKind::move) start = s.p0;
    current = s.kind == SegmentKind::close ? start : segment_end(s);
  }
  return hit;
}

TEST(NearestPathPoint, skipping_far_segments_finds_the_sample_that_sampling_everything_finds) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> at(-150, 150);
  for (int round = 0; round < 100; ++round) {
    // Two joined paths give a second subpath, which tests that the start is reset at the second
    // move. The query points reach to 150 while the generated coordinates stop at 100, so some lie
    // well outside.
    const std::string d = random_path(rng) + " " + random_path(rng);
    for (int q = 0; q < 20; ++q) {
      const double px = at(rng), py = at(rng);
      const PathHit ours = nearest_path_point(d, px, py);
      const PathHit all = nearest_by_sampling_everything(d, px, py);
      ASSERT_EQ(ours.found, all.found) << d;
      EXPECT_EQ(ours.index, all.index) << d << " at " << px << "," << py;
      // t is compared exactly because both sides should pick the same sample k/36. The points get
      // a small tolerance, since the order of the arithmetic may differ.
      EXPECT_EQ(ours.t, all.t) << d;
      EXPECT_NEAR(ours.x, all.x, 1e-12) << d;
      EXPECT_NEAR(ours.y, all.y, 1e-12) << d;
    }
  }
}

TEST(CutPathData, open_and_closed_subpaths) {
  // Numbers are truncated to steps of 1/scale: a cut at a quarter of 20 to 30 falls on 22.5 and is
  // written 22 at scale 1, while scale 100 keeps 7.5. A closed subpath becomes one open line that
  // starts and ends at the cut, with the old closing edge written as a real line. If there are
  // other subpaths, separate is set, they stay in first and the opened ring goes to second.
  struct Case {
    const char* d;
    int index;
    double t, scale;
    bool ok, closed, separate;
    const char* first;
    const char* second;
  } cases[] = {
      {"M0,0 L10,0 L20,0", 2, 0.5, 1, true, false, false, "M0,0L10,0L15,0", "M15,0L20,0"},
      {"M0,0 L10,0 L10,10 L0,10 Z", 1, 0.5, 1, true, true, false, "M5,0L10,0L10,10L0,10L0,0L5,0", ""},
      // An explicit closing line adds no extra line.
      {"M0,0 L10,0 L10,10 L0,10 L0,0 Z", 1, 0.5, 1, true, true, false, "M5,0L10,0L10,10L0,10L0,0L5,0", ""},
      // On the closing Z: from the cut point to the start and round.
      {"M0,0 L10,0 L10,10 L0,10 Z", 4, 0.5, 1, true, true, false, "M0,5L0,0L10,0L10,10L0,10L0,5", ""},
      {"M50,50 L60,50 M0,0 L10,0 L10,10 Z", 3, 0.5, 1, true, true, true, "M50,50L60,50",
       "M5,0L10,0L10,10L0,0L5,0"},
      {"M0,0 L10,0 M20,0 L30,0 L40,0", 3, 0.25, 1, true, false, false, "M0,0L10,0M20,0L22,0", "M22,0L30,0L40,0"},
      // Every number is truncated at scale 1, in untouched segments too.
      {"M0.7,0.2 L10.9,0 L20.5,0.99", 2, 0.5, 1, true, false, false, "M0,0L10,0L15,0", "M15,0L20,0"},
      {"M0,0 C0,10 10,10 10,0", 1, 0.5, 100, true, false, false, "M0,0C0,5 2.5,7.5 5,7.5", "M5,7.5C7.5,7.5 10,5 10,0"},
      {"M0,0 Q10,10 20,0", 1, 0.5, 100, true, false, false, "M0,0Q5,5 10,5", "M10,5Q15,5 20,0"},
      {"M0,0 A10,10 0 0 0 20,0", 1, 0.5, 1000, true, false, false, "M0,0A10,10 0 0,0 10,10",
       "M10,10A10,10 0 0,0 20,0"},
      {"M0,0 L10,0", 0, 0.5, 1, false, false, false, "", ""},
      {"M0,0 L10,0", 2, 0.5, 1, false, false, false, "", ""},
      {"M0,0 L10,0 M5,5", 2, 0.5, 1, false, false, false, "", ""},
      {"M0,0 A0,10 0 0 1 20,0", 1, 0.5, 1, false, false, false, "", ""},
      {"M0,0 A10,10 0 0 1 0,0", 1, 0.5, 1, false, false, false, "", ""},
      {"nonsense", 1, 0.5, 1, false, false, false, "", ""},
  };
  for (const auto& c : cases) {
    const PathCut cut = cut_path_data(c.d, c.index, c.t, c.scale);
    // A refused cut must leave both texts empty. Refused are moves, an index past the end, arcs
    // with a zero radius or equal ends, and text that is not a path.
    EXPECT_EQ(cut.ok, c.ok) << c.d;
    EXPECT_EQ(cut.closed, c.closed) << c.d;
    EXPECT_EQ(cut.separate, c.separate) << c.d;
    EXPECT_EQ(cut.first, c.first) << c.d;
    EXPECT_EQ(cut.second, c.second) << c.d;
  }
}

TEST(SubdividePathData, halves_every_segment) {
  // Curves are split at t = 0.5. The S case starts with its first control on the current point, so
  // the controls are 0,0, 0,0, 10,10 and 20,0; repeated halving gives 0,0, then 2.5,2.5, then the
  // middle 6.25,3.75. A closing edge gets a middle point before the z, unless it has no length. A
  // path that draws nothing gives "".
  struct Case {
    const char* d;
    const char* expected;
  } cases[] = {
      {"M0,0 L10,0", "M0,0L5,0L10,0"},
      {"M0,0 L10,0 L10,10 Z", "M0,0L5,0L10,0L10,5L10,10L5,5z"},
      {"M0,0 Q10,10 20,0", "M0,0Q5,5 10,5Q15,5 20,0"},
      {"M0,0 C0,10 10,10 10,0", "M0,0C0,5 2.5,7.5 5,7.5C7.5,7.5 10,5 10,0"},
      {"M0,0 A10,10 0 0 1 20,0", "M0,0A10,10 0 0 1 10,-10A10,10 0 0 1 20,0"},
      {"M0,0 A0,10 0 0 1 20,0", "M0,0L10,0L20,0"},
      {"M0,0 S10,10 20,0", "M0,0C0,0 2.5,2.5 6.25,3.75C10,5 15,5 20,0"},
      {"M0,0 Z M5,5 Z", ""},
      {"M0,0 A10,10 0 0 1 0,0", ""},
      {"M0,0 L10,0 L0,0 Z", "M0,0L5,0L10,0L5,0L0,0z"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(subdivide_path_data(c.d), c.expected) << c.d;
}

// Random paths of lines, curves and arcs, some closed.
std::string random_path(std::mt19937& rng) {
  std::uniform_real_distribution<double> coord(-100, 100);
  std::uniform_int_distribution<int> kind(0, 4);
  // Two decimals keep the printed paths short. The standard distributions may produce other
  // numbers with another library, so a seed repeats its paths only on the same setup.
  auto n = [&] { return format_number(std::round(coord(rng) * 100) / 100); };
  std::string d = "M" + n() + "," + n();
  const int count = 2 + static_cast<int>(rng() % 6);
  for (int i = 0; i < count; ++i) {
    switch (kind(rng)) {
      case 0: d += " L" + n() + "," + n(); break;
      case 1: d += " Q" + n() + "," + n() + " " + n() + "," + n(); break;
      case 2: d += " C" + n() + "," + n() + " " + n() + "," + n() + " " + n() + "," + n(); break;
      case 3: d += " S" + n() + "," + n() + " " + n() + "," + n(); break;
      // The radii are small against the coordinate range, so many arcs cannot reach their end
      // point and are scaled up, as SVG prescribes. This covers the enlarged radii too.
      default: d += " A30,20 15 " + std::string(rng() % 2 ? "1" : "0") + " 1 " + n() + "," + n(); break;
    }
  }
  if (rng() % 2) d += " Z";
  return d;
}

Point last_point(const std::string& d) {
  const PathData p = parse_path_data(d);
  Point last;
  Point start;
  for (const PathSegment& s : p.segments) {
    if (s.kind == SegmentKind::move) start = s.p0;
    // A close ends where its subpath began, which the segment itself does not hold, so the start
    // is carried along.
    last = s.kind == SegmentKind::close ? start : segment_end(s);
  }
  return last;
}

Point first_point(const std::string& d) {
  const PathData p = parse_path_data(d);
  return p.segments.empty() ? Point{} : p.segments.front().p0;
}

TEST(CutPathData, the_halves_meet_at_the_cut_point_on_random_paths) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const std::string d = random_path(rng);
    const PathData parsed = parse_path_data(d);
    // This gives 1 up to the last index and so leaves out the move at 0. The generator draws at
    // least two segments, which keeps the modulus above zero.
    const int index = 1 + static_cast<int>(rng() % (parsed.segments.size() - 1));
    const double t = std::uniform_real_distribution<double>(0.05, 0.95)(rng);
    // Scale 1e6 truncates by less than 1e-6 for each number, well within the 1e-5 allowed below.
    const PathCut cut = cut_path_data(d, index, t, 1e6);
    if (!cut.ok) continue;
    SCOPED_TRACE(d + " @" + std::to_string(index));
    if (cut.closed) {
      // The opened ring starts and ends at the cut point.
      const Point a = first_point(cut.first);
      const Point b = last_point(cut.first);
      EXPECT_NEAR(a.x, b.x, 1e-5);
      EXPECT_NEAR(a.y, b.y, 1e-5);
    } else {
      const Point a = last_point(cut.first);
      const Point b = first_point(cut.second);
      EXPECT_NEAR(a.x, b.x, 1e-5);
      EXPECT_NEAR(a.y, b.y, 1e-5);
      // Two halves could meet and still be cut at the wrong place, so the meeting point must also
      // lie near the original outline.
      EXPECT_LT(path_distance(parsed, b), 0.2);
    }
  }
}

TEST(SubdividePathData, keeps_the_shape_of_random_paths) {
  std::mt19937 rng(11);
  for (int round = 0; round < 100; ++round) {
    const std::string d = random_path(rng);
    const std::string split = subdivide_path_data(d);
    // Every random path draws something, so an empty result is a failure; it would also leave no
    // outline to compare.
    ASSERT_FALSE(split.empty()) << d;
    // Every point of either outline lies on the other, within what the cubic
    // approximation of large arcs allows (2.7e-4 of the radius each side).
    const std::vector<Polyline> before = flatten(parse_path_data(d), 0.01);
    const std::vector<Polyline> after = flatten(parse_path_data(split), 0.01);
    // Both directions are needed: if a segment were lost, all remaining points would still lie on
    // the old outline, and only the check from before to after would notice.
    for (const auto& [from, to] : {std::pair{&before, &after}, std::pair{&after, &before}}) {
      for (const Polyline& line : *from) {
        for (const Point& p : line) EXPECT_LT(testing::distance_to_outline(*to, p), 0.08) << d << " -> " << split;
      }
    }
  }
}

}  // namespace
}  // namespace svgscene
