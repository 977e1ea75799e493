#include "vector-engine/effects/path_refit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {
namespace {

std::string coord(double x, double y) { return format_number(x) + " " + format_number(y); }

// A circle of radius r as n cubics in the writer's token form.
std::string circle_cubics(double r, int n) {
  const double step = 2 * std::numbers::pi / n;
  const double k = 4.0 / 3.0 * std::tan(step / 4) * r;
  std::string d = "M " + coord(r, 0);
  for (int i = 0; i < n; ++i) {
    const double a0 = i * step;
    const double a1 = (i + 1) * step;
    d += " C " + coord(r * std::cos(a0) - k * std::sin(a0), r * std::sin(a0) + k * std::cos(a0)) + " " +
         coord(r * std::cos(a1) + k * std::sin(a1), r * std::sin(a1) - k * std::cos(a1)) + " " +
         coord(r * std::cos(a1), r * std::sin(a1));
  }
  return d + " Z";
}

std::size_t count_of(const std::string& s, char c) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), c)); }

TEST(RefitPathData, merges_collinear_lines_and_keeps_corners) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"M 0 0 L 10 0 L 20 0 L 20 10", "M0,0 L20,0 L20,10"},
      {"M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z", "M0,0 L10,0 L10,10 L0,10 Z"},
      {"M 0 0 L 10 0 L 10 10 L 0 10 Z", "M0,0 L10,0 L10,10 L0,10 Z"},
      // The closed square's corners start at point 0; its last line closes
      // within 0.001 and snaps onto the start.
      {"M 0 0 L 10 0 L 10 10 L 0 10 L 0.0005 0 Z", "M0,0 L10,0 L10,10 L0,10 Z"},
      // Segments of no length go; a subpath made only of them stays.
      {"M 0 0 L 0 0 L 5 0 L 5.0001 0 L 5 5", "M0,0 L5,0 L5,5"},
      {"M 5 5 L 5 5 L 5 5", "M5,5 L5,5 L5,5"},
      {"M 1 1", "M1,1"},
      // Q becomes a cubic; two subpaths are separated by one space.
      {"M 0 0 Q 5 10 10 0 M 20 0 L 30 0", "M0,0 C3.333,6.667 6.667,6.667 10,0 M20,0 L30,0"},
      // Repeated numbers repeat the command; after M they draw lines.
      {"M 0 0 10 0 20 0", "M0,0 L20,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(refit_path_data(c.in, 0.1), c.out) << c.in;
}

TEST(RefitPathData, unreadable_text_comes_back_unchanged) {
  for (const char* d : {"M 0 0 A 5 5 0 0 1 10 0", "M0,0L10,0", "m 0 0 l 10 0", "10 0 M 0 0", "M 0 0 L 10",
                        "M 0 0 L 10 0 Z 5", "L 10 0", "M 0 0 S 1 1 2 2", "M 0 0 L 1 x", "", "   "}) {
    EXPECT_EQ(refit_path_data(d, 0.1), d) << d;
  }
}

TEST(RefitPathData, a_polygon_of_small_turns_keeps_its_lines) {
  std::string d = "M 100 0";
  for (int i = 1; i < 100; ++i) {
    const double a = i * 2 * std::numbers::pi / 100;
    d += " L " + coord(100 * std::cos(a), 100 * std::sin(a));
  }
  d += " Z";
  const std::string out = refit_path_data(d, 0.1);
  EXPECT_EQ(count_of(out, 'L'), 99u) << out;
  EXPECT_EQ(count_of(out, 'C'), 0u);
}

TEST(RefitPathData, smooth_cubic_runs_become_fewer_cubics_only_within_the_tolerance) {
  const std::string d = circle_cubics(100, 64);
  const std::string coarse = refit_path_data(d, 0.1);
  EXPECT_LE(count_of(coarse, 'C'), 16u) << coarse;
  EXPECT_EQ(coarse.substr(coarse.size() - 2), " Z");
  // Every point of the refit lies within the tolerance of the circle.
  for (const Polyline& line : flatten(parse_path_data(coarse), 0.001)) {
    for (const Point& p : line) EXPECT_NEAR(std::hypot(p.x, p.y), 100, 0.1 + 1e-3);
  }
  EXPECT_EQ(count_of(refit_path_data(d, 1e-7), 'C'), 64u);
}

// The runs of a plan do not depend on each other: fitted in any order they
// write what refit_path_data writes.
TEST(RefitPathData, runs_fitted_in_any_order_write_the_same) {
  const std::string circle = circle_cubics(100, 64);
  const std::string cases[] = {
      circle,
      circle + " M 300 0 L 310 0 L 320 0 L 320 10 C 330 20 340 20 350 10",
      "M 0 0 L 10 0 L 10 10 L 0 10 L 0.0005 0 Z M 5 5 L 5 5",
      "M 0 0 Q 5 10 10 0 M 20 0 L 30 0",
      "M 0 0 A 5 5 0 0 1 10 0",
      "",
  };
  for (const std::string& d : cases) {
    RefitPlan plan = plan_refit(d, 0.1);
    for (std::size_t i = plan.runs.size(); i-- > 0;) fit_refit_run(plan, i);
    EXPECT_EQ(write_refit(plan), refit_path_data(d, 0.1)) << d;
  }
}

// Distance from p to the nearest edge of the polylines, by trying them all.
double nearest_edge(Point p, const std::vector<Polyline>& lines) {
  double best = 1e300;
  for (const Polyline& line : lines)
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const Point a = line[i], b = line[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(p.x - a.x - dx * t, p.y - a.y - dy * t));
    }
  return best;
}

// Circles at scales far from the tolerance, some with one cubic pushed out
// past it: whatever the fit keeps must still follow the input both ways.
TEST(RefitPathData, refits_follow_the_input_both_ways_at_every_scale) {
  struct Case {
    double radius;
    int cubics;
    double tolerance;
    int bumped;   // the cubic whose controls are pushed out, -1 for none
    bool merges;  // whether the fit needs fewer cubics than the input
  };
  const Case cases[] = {{100, 64, 0.1, -1, true},   {100, 64, 0.1, 20, false},    {2, 200, 0.01, 7, false},
                        {5000, 48, 0.1, 5, false},  {5000, 400, 0.1, -1, false},  {0.05, 32, 0.0005, 3, false},
                        {0.05, 64, 0.0005, -1, true}};
  for (const Case& c : cases) {
    std::string d = circle_cubics(c.radius, c.cubics);
    if (c.bumped >= 0) {
      PathData path = parse_path_data(d);
      PathSegment& s = path.segments[static_cast<std::size_t>(c.bumped + 1)];
      const double push = 1 + 4 * c.tolerance / c.radius;
      for (Point* q : {&s.p0, &s.p1}) *q = {q->x * push, q->y * push};
      d = write_path_data_coords(path);
    }
    const std::string out = refit_path_data(d, c.tolerance);
    const std::vector<Polyline> in_lines = flatten(parse_path_data(d), c.tolerance / 20);
    const std::vector<Polyline> out_lines = flatten(parse_path_data(out), c.tolerance / 20);
    double worst = 0;
    for (const Polyline& line : out_lines)
      for (const Point& p : line) worst = std::max(worst, nearest_edge(p, in_lines));
    for (const Polyline& line : in_lines)
      for (const Point& p : line) worst = std::max(worst, nearest_edge(p, out_lines));
    EXPECT_LE(worst, 1.5 * c.tolerance) << "radius " << c.radius << " bumped " << c.bumped;
    if (c.merges) EXPECT_LT(count_of(out, 'C'), static_cast<std::size_t>(c.cubics)) << "radius " << c.radius;
  }
}

TEST(RefitPathData, corners_between_curves_stay_exact) {
  // Two half circles meeting at right angles: a lens whose tips stay put.
  const std::string d = "M 0 0 C 0 -30 100 -30 100 0 C 100 30 0 30 0 0 Z";
  const std::string out = refit_path_data(d, 0.1);
  EXPECT_EQ(out, "M0,0 C0,-30 100,-30 100,0 C100,30 0,30 0,0 Z");
}

TEST(RefitRun, one_segment_is_copied_and_non_collinear_lines_stay) {
  std::vector<RefitSegment> out;
  refit_run({0, 0}, {{true, {1, 1}, {2, 1}, {3, 0}}}, {3, 0}, out, 0.1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].curve);
  out.clear();
  refit_run({0, 0}, {{false, {}, {}, {5, 0.5}}, {false, {}, {}, {10, 0}}}, {10, 0}, out, 0.1);
  EXPECT_EQ(out.size(), 2u);
  out.clear();
  refit_run({0, 0}, {{false, {}, {}, {5, 0.05}}, {false, {}, {}, {10, 0}}}, {10, 0}, out, 0.1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].end.x, 10);
}

TEST(SegmentTangents, curves_fall_back_past_controls_on_their_points) {
  const RefitSegment curve{true, {0, 0}, {0, 0}, {0, 5}};
  const Point start{0, 0};
  const Point s = segment_start_tangent(curve, start);
  const Point e = segment_end_tangent(curve, start);
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(s.y, 1, 1e-12);
  EXPECT_NEAR(e.y, 1, 1e-12);
  const Point none = segment_start_tangent({false, {}, {}, {0, 0}}, start);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}

}  // namespace
}  // namespace svgscene
