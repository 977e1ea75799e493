#include "vector-engine/effects/stroke_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <numbers>
#include <string>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/outline_measures.h"

namespace svgscene {
namespace {

constexpr double kPi = std::numbers::pi;

using testing::exact_area;

TEST(StrokeOutline, caps_and_joins_give_the_areas_svg_paints) {
  struct Case {
    const char* d;
    const char* cap;
    const char* join;
    double width;
    double limit;
    double area;
    double tolerance;
  } cases[] = {
      {"M0,0 L10,0", "butt", "miter", 2, 4, 20, 1e-9},
      {"M0,0 L10,0", "square", "miter", 2, 4, 24, 1e-9},
      {"M0,0 L10,0", "round", "miter", 2, 4, 20 + kPi, 1e-3},  // arcs as cubics bulge 2.7e-4 r
      {"M0,0 L10,0", "Round", "miter", 2, 4, 20, 1e-9},  // names are exact
      {"M0,0 L10,0 L10,10", "butt", "miter", 2, 4, 40, 1e-9},
      {"M0,0 L10,0 L10,10", "butt", "bevel", 2, 4, 39.5, 1e-9},
      {"M0,0 L10,0 L10,10", "butt", "round", 2, 4, 39 + kPi / 4, 1e-3},
      {"M0,0 L10,0 L10,10", "butt", "miter", 2, 1.4, 39.5, 1e-9},   // sqrt 2 is beyond the limit
      {"M0,0 L10,0 L10,10", "butt", "miter", 2, 1.5, 40, 1e-9},
      {"M0,0 L10,0 L10,10", "butt", "miter", 2, 0, 40, 1e-9},       // 0 means 4
      {"M0,0 L10,0 L10,10", "butt", "Bevel", 2, -3, 40, 1e-9},
      {"M0,0 H10 V10 H0 Z", "round", "miter", 2, 4, 80, 1e-9},      // closed: joins, no caps
      {"M5,5 Z", "round", "miter", 4, 4, 4 * kPi, 4e-3},             // a subpath of no length
      {"M5,5 L5,5", "square", "miter", 4, 4, 16, 1e-9},
      {"M5,5 L5,5", "butt", "miter", 4, 4, 0, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const PathData out = stroke_outline(parse_path_data(c.d), c.cap, c.join, c.width, c.limit, &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_NEAR(exact_area(out), c.area, c.tolerance) << c.d << " " << c.cap << " " << c.join << " " << c.limit << "\n"
                                                  << write_path_data(out);
  }
}

TEST(StrokeOutline, a_curve_keeps_curves_at_the_stroke_distance) {
  // A circle of radius 10 stroked 2 wide: an annulus between radii 9 and 11.
  const PathData circle = parse_path_data("M-10,0 A10,10 0 1 0 10,0 A10,10 0 1 0 -10,0 Z");
  const PathData out = stroke_outline(circle, "butt", "miter", 2, 4);
  int lines = 0;
  for (const PathSegment& s : out.segments) lines += s.kind == SegmentKind::line ? 1 : 0;
  EXPECT_EQ(lines, 0) << write_path_data(out);
  EXPECT_LE(out.segments.size(), 20u) << write_path_data(out);
  for (const Polyline& line : flatten(out, 0.001)) {
    for (const Point& p : line) {
      const double r = std::hypot(p.x, p.y);
      EXPECT_LT(std::min(std::fabs(r - 9), std::fabs(r - 11)), 0.01) << p.x << "," << p.y;
    }
  }
  EXPECT_NEAR(exact_area(out), 40 * kPi, 0.05);
}

TEST(StrokeOutline, wide_strokes_on_tight_curves_have_no_holes) {
  // The lower half of a circle of radius 2 stroked 10 wide: its centre lies
  // 2 from every point of it, so the stroke covers it.
  const PathData arc = parse_path_data("M-2,0 A2,2 0 0 1 2,0");
  for (const char* join : {"miter", "round", "bevel"}) {
    const PathData out = stroke_outline(arc, "butt", join, 10, 4);
    EXPECT_TRUE(path_contains(out, {0, 0}, false)) << join;
    EXPECT_TRUE(path_contains(out, {0, 0}, true)) << join;
    EXPECT_TRUE(path_contains(out, {0, -6.9}, false)) << join;
    EXPECT_FALSE(path_contains(out, {0, -7.1}, false)) << join;
  }
  // A cubic with a cusp still paints round its tip.
  const PathData cusp = parse_path_data("M0,0 C20,20 -10,20 10,0");
  const PathData out = stroke_outline(cusp, "butt", "miter", 2, 4);
  EXPECT_FALSE(out.segments.empty());
  EXPECT_TRUE(path_contains(out, {5, 15}, false));
}

TEST(StrokeOutline, nothing_to_stroke_gives_an_empty_path) {
  const PathData line = parse_path_data("M0,0 L10,0");
  for (double width : {0.0, -1.0, double(NAN), double(INFINITY)}) {
    EXPECT_TRUE(stroke_outline(line, "butt", "miter", width, 4).segments.empty()) << width;
  }
  EXPECT_TRUE(stroke_outline(PathData{}, "round", "round", 2, 4).segments.empty());
  EXPECT_TRUE(stroke_outline(parse_path_data("M3,3"), "round", "round", 2, 4).segments.empty());
  std::string error;
  EXPECT_TRUE(stroke_outline(parse_path_data("M0,0 L1e14,0"), "butt", "miter", 2, 4, &error).segments.empty());
  EXPECT_NE(error.find("1e13"), std::string::npos) << error;
}

TEST(OffsetByStroke, closed_paths_grow_and_shrink_and_open_paths_become_bands) {
  struct Case {
    const char* d;
    const char* join;
    double distance;
    double area;
    double tolerance;
  } cases[] = {
      {"M0,0 H10 V10 H0 Z", "miter", 5, 400, 1e-9},
      {"M0,0 H10 V10 H0 Z", "bevel", 5, 350, 1e-9},
      {"M0,0 H10 V10 H0 Z", "round", 5, 300 + 25 * kPi, 0.03},
      {"M0,0 H20 V20 H0 Z", "miter", -5, 100, 1e-9},
      {"M0,0 H10 V10 H0 Z", "Round", 5, 400, 1e-9},
      {"M0,0 L10,0", "miter", 5, 100, 1e-9},
      {"M0,0 L10,0", "miter", -5, 100, 1e-9},
      // The only Z is in the second subpath: the whole path counts as closed,
      // so the open line is united with the band around it.
      {"M0,0 L10,0 M20,0 H30 V10 H20 Z", "miter", 1, 20 + 12 * 12, 1e-9},
      // Shrunk past its width, a shape leaves nothing.
      {"M0,0 H10 V2 H0 Z", "miter", -3, 0, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const PathData out = offset_by_stroke(parse_path_data(c.d), c.join, false, c.distance, 4, &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_NEAR(exact_area(out), c.area, c.tolerance) << c.d << " " << c.join << " " << c.distance << "\n"
                                                  << write_path_data(out);
  }
  const PathData square = parse_path_data("M0,0 H10 V10 H0 Z");
  for (double distance : {0.0, double(NAN), -double(INFINITY)}) {
    EXPECT_TRUE(offset_by_stroke(square, "miter", false, distance, 4).segments.empty()) << distance;
  }
}

TEST(OffsetByStroke, an_even_odd_source_keeps_its_hole) {
  // A frame drawn as two squares the same way round: even-odd leaves the
  // middle open, and growing it by 1 narrows the hole from 6 to 4.
  const PathData frame = parse_path_data("M0,0 H10 V10 H0 Z M2,2 H8 V8 H2 Z");
  EXPECT_NEAR(exact_area(offset_by_stroke(frame, "miter", true, 1, 4)), 144 - 16, 1e-9);
  EXPECT_NEAR(exact_area(offset_by_stroke(frame, "miter", false, 1, 4)), 144, 1e-9);
}

TEST(StrokeOutline, round_strokes_of_random_paths_cover_exactly_the_points_near_them) {
  // With round caps and joins a stroke paints the points within half its
  // width of the path, whatever the path does.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(0, 100);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 12; ++round) {
    PathData path;
    path.move_to({coord(rng), coord(rng)});
    const int n = 2 + static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) {
      if (rng() % 2 == 0) {
        path.line_to({coord(rng), coord(rng)});
      } else {
        path.cubic_to({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)});
      }
    }
    if (round % 3 == 0) path.close();
    const double width = 4 + 30 * unit(rng) * unit(rng);  // path_contains flattens to 0.05
    const PathData out = stroke_outline(path, "round", "round", width, 4);
    ASSERT_FALSE(out.segments.empty()) << write_path_data(path);
    const std::vector<Polyline> centre = flatten(path, 1e-4);
    int checked = 0;
    for (int k = 0; k < 400; ++k) {
      const Point p{coord(rng) * 1.4 - 20, coord(rng) * 1.4 - 20};
      const double d = testing::distance_to_outline(centre, p) / (width / 2);
      if (d > 0.97 && d < 1.03) continue;
      ++checked;
      EXPECT_EQ(path_contains(out, p, false), d < 1) << "round " << round << " at " << p.x << "," << p.y
                                                    << " width " << width << "\n" << write_path_data(path);
    }
    EXPECT_GT(checked, 300);
  }
}


TEST(OffsetByStroke, outlines_of_curved_and_pointed_shapes_keep_their_areas) {
  // Areas of these offsets as the stroke-union road computed them; another
  // road to the same outline must stay within 0.01 of it on average along
  // the outline (area difference over outline length).
  constexpr const char* kCircle = "M-10,0 A10,10 0 1 0 10,0 A10,10 0 1 0 -10,0 Z";
  constexpr const char* kRounded =
      "M3,0 H17 A3,3 0 0 1 20,3 V17 A3,3 0 0 1 17,20 H3 A3,3 0 0 1 0,17 V3 A3,3 0 0 1 3,0 Z";
  constexpr const char* kStar =
      "M0,-20 L5.29,-7.28 L19.02,-6.18 L8.56,2.78 L11.76,16.18 L0,9 "
      "L-11.76,16.18 L-8.56,2.78 L-19.02,-6.18 L-5.29,-7.28 Z";
  struct Case {
    const char* d;
    const char* join;
    bool even_odd;
    double distance;
    double area;
  } cases[] = {
      {kCircle, "round", false, 3, 531.077774068},
      {kCircle, "round", false, -3, 153.98112976},
      {kCircle, "miter", false, 3, 531.077774068},
      {kRounded, "round", false, 3, 645.128993292},
      {kRounded, "miter", false, -2, 255.142472036},
      // A five-pointed star: its points pass the miter limit, its notches are concave.
      {kStar, "round", false, 3, 967.733553758},
      {kStar, "miter", false, 3, 1022.98383168},
      {kStar, "bevel", false, 3, 930.735895501},
      {kStar, "miter", false, -1.5, 342.541216822},
      // A frame whose hole comes from the even-odd rule, and one wound the other way.
      {"M0,0 H30 V30 H0 Z M8,8 C14,4 18,4 22,8 V22 H8 Z", "round", true, 2, 1029.52147411},
      {"M0,0 H30 V30 H0 Z M8,8 V22 H22 V8 Z", "bevel", false, -2, 360},
      // A path that crosses itself.
      {"M0,0 L30,20 L30,0 L0,20 Z", "miter", false, 2, 548.784991154},
      // A notch curved more gently than the distance, one tighter, and a
      // slot that closes when grown and a base that parts when shrunk.
      {"M0,0 H40 V40 H30 C30,30 10,30 10,40 H0 Z", "round", false, 3, 2011.964420435},
      {"M0,0 H40 V40 H30 C30,30 10,30 10,40 H0 Z", "miter", false, -2, 1161.640629919},
      {"M0,0 H20 V20 H12 A2,2 0 0 0 8,20 H0 Z", "round", false, 3, 667.321954303},
      {"M0,0 H30 V30 H17 V5 H13 V30 H0 Z", "round", false, 3, 1287.321954303},
      {"M0,0 H30 V30 H17 V5 H13 V30 H0 Z", "bevel", false, -3, 340},
      {"M0,0 H30 V30 H17 V5 H13 V30 H0 Z", "miter", false, 2.5, 1225},
      // A circle wound the other way, and a smooth blob of two cubics.
      {"M-10,0 A10,10 0 1 1 10,0 A10,10 0 1 1 -10,0 Z", "round", false, 3, 531.077774068},
      {"M-10,0 A10,10 0 1 1 10,0 A10,10 0 1 1 -10,0 Z", "bevel", false, -4, 113.128993293},
      {"M0,0 C20,-10 40,10 40,30 S10,50 0,30 Z", "round", false, 5, 2328.189372326},
      {"M0,0 C20,-10 40,10 40,30 S10,50 0,30 Z", "miter", false, -4, 1005.760943925},
      // Open curves become bands.
      {"M0,0 C10,-10 20,10 30,0", "round", false, 2, 130.986384456},
      {"M0,0 C30,30 -10,30 20,0", "bevel", false, -3, 279.850915153},
  };
  for (const Case& c : cases) {
    std::string error;
    const PathData out = offset_by_stroke(parse_path_data(c.d), c.join, c.even_odd, c.distance, 4, &error);
    EXPECT_TRUE(error.empty()) << error;
    double length = 0;
    for (const Polyline& line : flatten(out, 0.001)) {
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        length += std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
      }
    }
    ASSERT_GT(length, 0) << c.d;
    EXPECT_LE(std::fabs(exact_area(out) - c.area) / length, 0.01)
        << c.d << " " << c.join << " " << c.distance << " area " << std::setprecision(12) << exact_area(out);
  }
}

}  // namespace
}  // namespace svgscene
