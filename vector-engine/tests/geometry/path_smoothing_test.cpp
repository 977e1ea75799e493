#include "vector-engine/effects/path_smoothing.h"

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

TEST(SmoothAnchors, handles_line_up_parallel_to_the_neighbours_chord) {
  struct Case {
    const char* d;
    std::vector<int> selection;
    const char* expected;
    std::vector<int> reported;
  } cases[] = {
      {"M0,0 L10,0 L10,10", {1}, "M0,0C3.33333,0 7.64298,-2.35702 10,0C12.35702,2.35702 10,6.66667 10,10", {1}},
      {"M0,0 L10,0 L10,10", {0}, "", {0}},
      {"M0,0 L10,0 L10,10", {2}, "", {2}},
      // The first anchor of a closed square: the closing line is written out
      // and its end, anchor 4, is smoothed with the first segment.
      {"M0,0 L10,0 L10,10 L0,10 Z", {0},
       "M0,0C2.35702,-2.35702 6.66667,0 10,0L10,10L0,10C0,6.66667 -2.35702,2.35702 0,0z", {4}},
      // Already smooth: the text does not change.
      {"M0,0C3.33333,0 7.64298,-2.35702 10,0C12.35702,2.35702 10,6.66667 10,10", {1}, "", {1}},
      // Both shorthands of a T chain become cubics with the controls the
      // chain had before.
      {"M0,0 Q5,5 10,0 T20,0 T30,0", {2},
       "M0,0Q5,5 10,0C13.33333,-3.33333 16.66667,0 20,0C23.33333,0 26.66667,3.33333 30,0", {2}},
      {"M0,0 L10,0 A5,5 0 0 1 20,0", {1}, "", {1}},  // never beside an arc
      {"M0,0 L10,0 L10,10", {}, "", {}},
      {"M0,0 L10,0 L10,10", {9, -2}, "", {}},
  };
  for (const auto& c : cases) {
    std::vector<int> reported{99};
    EXPECT_EQ(smooth_anchors(c.d, c.selection, &reported), c.expected) << c.d;
    EXPECT_EQ(reported, c.reported) << c.d;
  }
}

TEST(SmoothAnchors, a_shorthand_after_a_converted_segment_keeps_its_shape) {
  // The S after the smoothed L mirrored nothing (a line has no handle); now
  // that the L is a cubic it would mirror its handle, so it is written out.
  EXPECT_EQ(smooth_anchors("M0,0 L10,0 L20,10 S30,10 30,0", {1}, nullptr),
            "M0,0C3.33333,0 7.01858,-1.49071 10,0C14.21637,2.10819 16.66667,6.66667 20,10C20,10 30,10 30,0");
}

TEST(CommandTables, ends_quad_controls_and_explicit_cubics) {
  const PathCmds cmds = parse_path_cmds("M1,1 L4,1 Z Q5,5 9,1 T13,1 T17,1 S20,5 21,1");
  CommandEnds ends;
  command_ends(cmds, ends);
  ASSERT_EQ(ends.end_x.size(), cmds.size());
  EXPECT_EQ(ends.end_x[2], 1);  // a Z ends on its M point
  EXPECT_EQ(ends.start_x[3], 1);
  EXPECT_EQ(ends.subpath[6], 0);

  double kx = 0, ky = 0;
  ASSERT_TRUE(quad_control(cmds, 5, ends, kx, ky));  // mirrored through the chain
  EXPECT_EQ(kx, 13);
  EXPECT_EQ(ky, 5);
  EXPECT_FALSE(quad_control(cmds, 1, ends, kx, ky));
  EXPECT_FALSE(quad_control(cmds, 40, ends, kx, ky));

  struct Case {
    int index;
    const char* cubic;
  } cases[] = {
      {1, "C2,1 3,1 4,1"},
      {3, "C3.66667,3.66667 6.33333,3.66667 9,1"},
      {4, "C11.66667,-1.66667 13,-1.66667 13,1"},
      {6, "C17,1 20,5 21,1"},  // an S after a T mirrors nothing
      {0, "M1,1"},
  };
  for (const auto& c : cases) {
    PathCmds copy = cmds;
    command_to_cubic(copy, c.index, ends);
    EXPECT_EQ(write_path_cmds({copy[c.index]}), c.cubic) << c.index;
  }
}

TEST(CommandTables, a_long_chain_of_t_commands_needs_no_deep_recursion) {
  std::string d = "M0,0 Q1,1 2,0";
  for (int i = 0; i < 200000; ++i) d += " T" + std::to_string(4 + 2 * i) + ",0";
  const PathCmds cmds = parse_path_cmds(d);
  CommandEnds ends;
  command_ends(cmds, ends);
  double kx = 0, ky = 0;
  ASSERT_TRUE(quad_control(cmds, static_cast<int>(cmds.size()) - 1, ends, kx, ky));
  EXPECT_EQ(std::fabs(ky), 1);
}

TEST(FormatPoint3, three_decimals_written_shortest) {
  EXPECT_EQ(format_point3(1.5, 2.00049), "1.5,2");
  EXPECT_EQ(format_point3(-0.0004, 12.3456), "0,12.346");
  EXPECT_EQ(format_point3(std::nan(""), 1), "0,1");
}

std::vector<std::string> subpath_texts(const std::string& d) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d[i] == 'M') out.emplace_back();
    if (!out.empty()) out.back() += d[i];
  }
  return out;
}

TEST(SmoothPaths, refits_each_subpath_keeping_corners) {
  EXPECT_EQ(smooth_paths("M5,5"), "");
  EXPECT_EQ(smooth_paths(""), "");
  EXPECT_EQ(smooth_paths("M5,5 L5,5 Z"), "");

  // A lone move is dropped; subpath texts follow each other directly.
  const std::string two = smooth_paths("M500,500 M0,0 L100,0 L100,100 L0,100 Z M200,0 L300,0");
  const std::vector<std::string> parts = subpath_texts(two);
  ASSERT_EQ(parts.size(), 2u) << two;
  EXPECT_EQ(parts[0].back(), 'Z');
  EXPECT_EQ(parts[0].rfind("M0,0", 0), 0u) << two;
  // The square keeps its four corners: four pieces, one per side.
  EXPECT_EQ(std::count(parts[0].begin(), parts[0].end(), 'C'), 4) << parts[0];
  EXPECT_NE(parts[0].find(" 100,0C"), std::string::npos) << parts[0];
  EXPECT_NE(parts[0].find(" 100,100C"), std::string::npos) << parts[0];
  EXPECT_EQ(parts[1].rfind("M200,0C", 0), 0u) << parts[1];
  for (char c : two) EXPECT_TRUE(c != 'L' && c != 'Q' && c != 'A');
}

TEST(SmoothPaths, a_jagged_circle_becomes_a_few_smooth_pieces_near_it) {
  // A circle of radius 100 drawn by hand: 720 points with 0.3 units of jitter.
  std::string d;
  for (int k = 0; k < 720; ++k) {
    const double a = 2 * std::numbers::pi * k / 720;
    const double r = 100 + 0.3 * std::sin(37.0 * k);
    d += (k == 0 ? "M" : "L") + format_number(std::round(r * std::cos(a) * 100) / 100) + "," +
         format_number(std::round(r * std::sin(a) * 100) / 100);
  }
  d += "Z";
  const std::string smooth = smooth_paths(d);
  ASSERT_FALSE(smooth.empty());
  EXPECT_LT(std::count(smooth.begin(), smooth.end(), 'C'), 40) << smooth;
  // At most three decimals anywhere.
  int decimals = 0;
  for (char c : smooth) {
    if (c == '.') {
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      if (decimals >= 0) ++decimals;
      EXPECT_LE(decimals, 3);
    } else {
      decimals = -1;
    }
  }
  for (const Polyline& line : flatten(parse_path_data(smooth), 0.05)) {
    for (const Point& p : line) EXPECT_NEAR(std::hypot(p.x, p.y), 100, 1.5);
  }
}

}  // namespace
}  // namespace svgscene
