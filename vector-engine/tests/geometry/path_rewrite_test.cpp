#include "vector-engine/geometry/path_rewrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {
namespace {

TEST(PathRewrite, translate_moves_absolute_commands_and_the_first_one) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"M0,0 l10,0 z m5,5 l1,1", "M1,2 l10,0 zm5,5 l1,1 "},
      {"m0,0 l10,0", "m1,2 l10,0 "},
      {"M0 0 H10 V10 h5 v5 C1 2 3 4 5 6 S1 2 3 4 Q1 2 3 4 T5 6 A5 6 30 1 0 7 8 Z",
       "M1,2 H11 V12 h5 v5 C2,4 4,6 6,8 S2,4 4,6 Q2,4 4,6 T6,8 A5,6 30 1 0 8,10 z"},
      {"M0 0 a5 6 30 1 0 7 8", "M1,2 a5,6 30 1 0 7,8 "},
      {"", ""},
      {"M0 0 L5", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(translate_path_data(c.in, 1, 2), c.out) << c.in;
}

// A flag other than 0 or 1 puts the data in error: the renderer draws what
// comes before it, so a rewrite must not write the arc back as a valid one.
TEST(PathRewrite, invalid_arc_flags_leave_the_data_to_a_transform) {
  const char* cases[] = {"M0 0 L10 0 A5 5 0 7 1 20 0", "M0 0 L10 0 a5 5 0 1 -1 10 0",
                         "M0 0 L10 0 A5 5 0 0.5 1 20 0", "M0 0 L10 0 A5 5 0 1 2 20 0"};
  for (const char* d : cases) {
    EXPECT_EQ(translate_path_data(d, 1, 2), "") << d;
    EXPECT_EQ(scale_path_data(d, Mat3{2, 0, 0, 2, 0, 0}), "") << d;
    EXPECT_EQ(parse_path_data(d).segments.size(), 2u) << d;
  }
}

TEST(PathRewrite, scale_writes_exact_numbers_for_plain_scales) {
  const Mat3 m{2, 0, 0, 3, 10, 20};
  EXPECT_EQ(scale_path_data("M1 1 l2 2 h1 V4 c1 1 2 2 3 3 A5 6 0 0 1 2 2 a1 2 0 1 1 1 1 z", m),
            "M12,23 l4,6 h2 V32 c2,3 4,6 6,9 A10,18 0 0 1 14,26 a2,6 0 1 1 2,3 z");
  EXPECT_EQ(scale_path_data("m1 1 2 2", m), "m12,23 l4,6 ");
  EXPECT_EQ(scale_path_data("M0 0 L1 1", Mat3{1, 0.5, 0, 1, 0, 0}), "");  // not a scale about a point
  EXPECT_EQ(scale_path_data("nonsense", m), "");
}

TEST(PathRewrite, mirroring_scale_inverts_sweep_and_keeps_radii_positive) {
  const Mat3 mirror_x{-1, 0, 0, 1, 0, 0};
  EXPECT_EQ(scale_path_data("M0 0 A5 5 0 0 1 10 0", mirror_x), "M0,0 A5,5 0 0 0 -10,0 ");
  const Mat3 half_turn{-2, 0, 0, -2, 0, 0};
  EXPECT_EQ(scale_path_data("M0 0 A5 5 0 0 1 10 0", half_turn), "M0,0 A10,10 0 0 1 -20,0 ");
}

// The scaled text must draw what the original draws under the matrix.
TEST(PathRewrite, scaled_arcs_keep_their_shape) {
  const char* paths[] = {
      "M0 0 A5 5 0 0 1 10 0",
      "M0 0 A20 10 30 0 1 30 10",
      "M0 0 a20 10 -75 1 0 30 10",
      "M10 10 A20 10 90 1 1 40 0 z",
      "M0 0 A1 1 45 0 1 30 10",  // radii too small: scaled up the same way
      "M0 0 A20 10 180 0 0 30 0",
  };
  const Mat3 scales[] = {
      {2, 0, 0, 2, 5, 5}, {-1, 0, 0, 1, 100, 0}, {1, 0, 0, -1, 0, 50}, {2, 0, 0, 0.5, -3, 4}, {-1.5, 0, 0, 3, 7, 1},
  };
  for (const char* text : paths) {
    for (const Mat3& m : scales) {
      PathData expected = parse_path_data(text);
      expected.transform(m);
      const std::string scaled = scale_path_data(text, m);
      const Rect want = path_bounds(expected);
      const Rect got = path_bounds(parse_path_data(scaled));
      // Both sides approximate arcs by cubics, split differently; an arc that
      // bulges the wrong way or has swapped axes is off by its radius.
      const double tol = 1e-3 * (1 + std::fabs(want.x1 - want.x0) + std::fabs(want.y1 - want.y0));
      EXPECT_NEAR(got.x0, want.x0, tol) << text << " -> " << scaled;
      EXPECT_NEAR(got.y0, want.y0, tol) << text << " -> " << scaled;
      EXPECT_NEAR(got.x1, want.x1, tol) << text << " -> " << scaled;
      EXPECT_NEAR(got.y1, want.y1, tol) << text << " -> " << scaled;
    }
  }
}

TEST(PathRewrite, arc_ellipse_maps_through_any_linear_map) {
  struct Case {
    double a, b, c, d, rx, ry, rot;
    double want_rx, want_ry, want_rot;
    bool mirrored;
  } cases[] = {
      {2, 0, 0, 3, 5, 4, 0, 10, 12, 0, false},
      {2, 0, 0, 3, 5, 4, 90, 15, 8, 90, false},
      {-2, 0, 0, 2, 5, 4, 30, 10, 8, -30, true},
      {1, 0, 0, 1, -5, -4, 10, 5, 4, 10, false},
      {0, -1, 1, 0, 5, 4, 0, 5, 4, -90, false},  // a quarter turn
  };
  for (const auto& c : cases) {
    double rx = c.rx, ry = c.ry, rot = c.rot;
    bool mirrored = false;
    map_arc_ellipse(c.a, c.b, c.c, c.d, &rx, &ry, &rot, &mirrored);
    EXPECT_NEAR(rx, c.want_rx, 1e-9);
    EXPECT_NEAR(ry, c.want_ry, 1e-9);
    // An ellipse turned by 180 degrees is the same ellipse.
    const double turn = std::remainder(rot - c.want_rot, 180.0);
    EXPECT_NEAR(turn, 0, 1e-9) << rot;
    EXPECT_EQ(mirrored, c.mirrored);
  }
}

}  // namespace
}  // namespace svgscene
