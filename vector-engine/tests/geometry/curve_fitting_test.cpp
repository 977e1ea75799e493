/*
 * Exercises cubic curve fitting at two levels: the recursive range fitter, driven by a helper that
 * sets up its context as an open stroke, and the list and path-text functions that take raw
 * samples. The fitter leaves knots with relative handles in the context; the helper turns
 * neighbouring knots into cubics with absolute control points, and the tests check their number,
 * their ends and the recorded error. Noisy input comes from generators with fixed seeds, so a
 * failure can be repeated.
 */
#include "vector-engine/effects/curve_fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <random>
#include <vector>

#include "vector-engine/geometry/path_ops.h"

namespace svgscene {
namespace {

// Fits the whole list as the fitter's open callers do: tangents from the end
// edges, one knot on the first point.
std::vector<Cubic> fit(const std::vector<Point>& p, double tolerance, CurveFitContext* out = nullptr) {
  // The context points at the caller's list and does not own it, so a context copied to out must
  // not have its points read after that list is gone.
  CurveFitContext context;
  context.points = &p;
  context.knots.push_back({p.front(), {}, {}});
  // The list needs at least two points, since p[1] and p[last - 1] are read unchecked. The end
  // tangent runs backwards into the curve: for (0, 0) and (9, 0) the two tangents are (9, 0) and
  // (-9, 0).
  const int last = static_cast<int>(p.size()) - 1;
  fit_cubic_range(context, 0, last, 0, tolerance, {p[1].x - p[0].x, p[1].y - p[0].y},
                  {p[last - 1].x - p[last].x, p[last - 1].y - p[last].y});
  std::vector<Cubic> segments;
  for (std::size_t k = 0; k + 1 < context.knots.size(); ++k) {
    const CurveKnot& a = context.knots[k];
    const CurveKnot& b = context.knots[k + 1];
    // Handles are offsets from their own knot: an out of (3, 0) at (0, 0) and an in of (-3, 0) at
    // (9, 0) become the control points (3, 0) and (6, 0).
    segments.push_back({a.point, {a.point.x + a.out.x, a.point.y + a.out.y}, {b.point.x + b.in.x, b.point.y + b.in.y},
                        b.point});
  }
  if (out != nullptr) *out = context;
  return segments;
}

void expect_point(Point p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(FitCubicRange, two_points_give_handles_at_the_thirds) {
  const std::vector<Cubic> s = fit({{0, 0}, {9, 0}}, 1);
  ASSERT_EQ(s.size(), 1u);
  expect_point(s[0].c1, 3, 0);
  expect_point(s[0].c2, 6, 0);
  expect_point(s[0].end, 9, 0);
}

TEST(FitCubicRange, collinear_even_samples_give_one_segment) {
  std::vector<Point> p;
  // Each step is (3, 4), 5 units long, so the samples are evenly spaced on one line and what error
  // remains is rounding, hence a bound of 1e-12 instead of zero.
  for (int i = 0; i <= 10; ++i) p.push_back({i * 3.0, i * 4.0});
  CurveFitContext context;
  const std::vector<Cubic> s = fit(p, 0.01, &context);
  ASSERT_EQ(s.size(), 1u);
  expect_point(s[0].end, 30, 40);
  EXPECT_LT(context.max_error, 1e-12);
}

TEST(FitCubicRange, a_stroke_doubling_back_splits_at_the_turn) {
  std::vector<Point> p;
  for (int i = 0; i <= 10; ++i) p.push_back({i * 10.0, 0});
  for (int i = 1; i <= 10; ++i) p.push_back({100 - i * 10.0, 1});
  const std::vector<Cubic> s = fit(p, 0.25);
  ASSERT_GE(s.size(), 2u);
  bool turn_is_a_knot = false;
  // The exact comparison works because a knot is expected to be one of the samples, here the
  // eleventh, and not a computed position.
  for (const Cubic& c : s) turn_is_a_knot = turn_is_a_knot || (c.end.x == 100 && c.end.y == 0);
  EXPECT_TRUE(turn_is_a_knot);
}

TEST(FitCubicRange, a_zero_tolerance_on_noise_passes_through_every_sample) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> jitter(-1, 1);
  std::vector<Point> p;
  for (int i = 0; i < 40; ++i) p.push_back({i * 2.0, jitter(rng)});
  const std::vector<Cubic> s = fit(p, 0);
  // Forty samples have 39 gaps, and with no error allowed every gap needs its own piece.
  ASSERT_EQ(s.size(), p.size() - 1);
  for (std::size_t k = 0; k < s.size(); ++k) {
    expect_point(s[k].start, p[k].x, p[k].y);
    expect_point(s[k].end, p[k + 1].x, p[k + 1].y);
  }
}

TEST(FitCubicRange, fitted_pieces_stay_within_the_tolerance_of_a_sampled_curve) {
  const Cubic source{{0, 0}, {30, 80}, {90, -60}, {120, 20}};
  std::vector<Point> p;
  for (int k = 0; k <= 200; ++k) p.push_back(cubic_point(source, k / 200.0));
  CurveFitContext context;
  const std::vector<Cubic> s = fit(p, 0.04, &context);  // squared: 0.2 units
  ASSERT_FALSE(s.empty());
  EXPECT_LE(context.max_error, 0.04);
  for (std::size_t k = 1; k < s.size(); ++k) {
    // The helper takes the end of one piece and the start of the next from the same knot, so they
    // must be equal to the last bit.
    EXPECT_EQ(s[k].start.x, s[k - 1].end.x);
    EXPECT_EQ(s[k].start.y, s[k - 1].end.y);
  }
}

TEST(FitCubicRange, recursion_is_bounded_on_pathological_input) {
  // A zig-zag that never fits: the depth limit ends in straight pieces.
  std::vector<Point> p;
  for (int i = 0; i < 5000; ++i) p.push_back({static_cast<double>(i), (i % 2) * 50.0});
  const std::vector<Cubic> s = fit(p, 1e-9);
  ASSERT_FALSE(s.empty());
  // Index 4999 is odd, so the last sample has y = 50. Reaching it shows that the depth limit does
  // not cut the stroke short.
  expect_point(s.back().end, 4999, 50);
}

TEST(FitBezierCurves, repeated_samples_are_ignored_and_a_single_point_fits_nothing) {
  const std::vector<Cubic> s = fit_bezier_curves({{0, 0}, {0, 0}, {9, 0}, {9, 0}}, 1);
  // Without the repeats two points remain, which gives the same thirds as fitting them directly.
  // Fewer than two distinct points give no cubics, and the path text is then empty too.
  ASSERT_EQ(s.size(), 1u);
  expect_point(s[0].c1, 3, 0);
  expect_point(s[0].c2, 6, 0);
  EXPECT_TRUE(fit_bezier_curves({{4, 4}, {4, 4}, {4, 4}}, 1).empty());
  EXPECT_TRUE(fit_bezier_curves({}, 1).empty());
  EXPECT_EQ(fit_stroke_path({{4, 4}, {4, 4}}, 1), "");
}

TEST(FitBezierCurves, a_tolerance_not_above_zero_passes_through_noisy_samples) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> jitter(-1, 1);
  std::vector<Point> p;
  for (int i = 0; i < 30; ++i) p.push_back({i * 3.0, jitter(rng)});
  // A negative tolerance must behave as zero does: 30 samples give 29 pieces.
  for (double tolerance : {0.0, -2.0}) {
    const std::vector<Cubic> s = fit_bezier_curves(p, tolerance);
    ASSERT_EQ(s.size(), p.size() - 1) << tolerance;
    for (std::size_t k = 0; k < s.size(); ++k) expect_point(s[k].end, p[k + 1].x, p[k + 1].y);
  }
}

TEST(FitStrokePath, writes_moves_and_cubics_with_thousandths) {
  EXPECT_EQ(fit_stroke_path({{0, 0}, {9, 0}}, 1), "M0,0 C3,0 6,0 9,0");
  // Rounding comes last: the first control is 0.00049 + 0.99951 / 3 = 0.33366 across, written
  // 0.334, and -0.0001 is written as 0 without a minus sign.
  EXPECT_EQ(fit_stroke_path({{0.00049, -0.0001}, {1, 1}}, 1), "M0,0 C0.334,0.333 0.667,0.667 1,1");
  // A pencil stroke of 2.5 units at zoom 1: a smooth arc stays a few cubics.
  std::vector<Point> arc;
  for (int i = 0; i <= 90; ++i) arc.push_back({100 * std::cos(i * M_PI / 180), 100 * std::sin(i * M_PI / 180)});
  const std::string d = fit_stroke_path(arc, 2.5);
  // Searching backwards from position 0 can match only at the start of the text, so this is a
  // prefix test.
  ASSERT_EQ(d.rfind("M100,0 C", 0), 0u) << d;
  EXPECT_LE(std::count(d.begin(), d.end(), 'C'), 2) << d;
  EXPECT_EQ(d.substr(d.size() - 6), " 0,100") << d;
}

}  // namespace
}  // namespace svgscene
