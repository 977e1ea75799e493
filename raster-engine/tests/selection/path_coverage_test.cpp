/*
 * Turns SVG path text into 8-bit coverage planes and checks individual pixels of the result. The
 * fill and stroke calls take the plane size as rows, then columns, and a flag for anti-aliasing,
 * and they report refusal through their return value. The last test covers the step from text to
 * path segments without drawing.
 */
#include "raster-engine/selection/path_coverage.h"

#include <gtest/gtest.h>

#include <string>

namespace photodoc {
namespace {

int count_at_least(const Plane8& p, std::uint8_t value) {
  int n = 0;
  for (std::int32_t y = 0; y < p.rows; ++y)
    for (std::int32_t x = 0; x < p.cols; ++x) n += p.row(y)[x] >= value;
  return n;
}

TEST(PathCoverage, refuses_what_cannot_be_drawn) {
  struct Case {
    const char* d;
    std::int32_t rows, cols;
  };
  const Case cases[] = {
      {"", 10, 10},                     // empty text
      {"M0 0 L5 x", 10, 10},            // parse error
      {"M0 0H5V5Z", 0, 10},             // no rows
      {"M0 0H5V5Z", 10, 0},             // no columns
      {"M0 0H5V5Z", 2, kMaxCoverageColumns + 1},
  };
  for (const Case& c : cases) {
    Plane8 out = Plane8::allocate(1, 1, 9);
    EXPECT_FALSE(path_coverage(c.d, c.rows, c.cols, true, &out)) << c.d << " " << c.cols;
    EXPECT_EQ(out.row(0)[0], 9) << "the output is left alone";
  }
  // The column limit is inclusive: exactly kMaxCoverageColumns is drawn, one more is refused
  // above.
  Plane8 wide;
  EXPECT_TRUE(path_coverage("M0 0H5V1H0Z", 1, kMaxCoverageColumns, false, &wide));
  EXPECT_EQ(wide.cols, kMaxCoverageColumns);
}

TEST(PathCoverage, fills_non_zero_in_document_pixels) {
  Plane8 out;
  ASSERT_TRUE(path_coverage("M2 3H8V9H2Z", 12, 10, false, &out));
  ASSERT_EQ(out.rows, 12);
  ASSERT_EQ(out.cols, 10);
  for (std::int32_t y = 0; y < 12; ++y)
    for (std::int32_t x = 0; x < 10; ++x)
      EXPECT_EQ(out.row(y)[x], (x >= 2 && x < 8 && y >= 3 && y < 9) ? 255 : 0) << x << "," << y;
  // Two squares wound the same way: the inner one is no hole.
  ASSERT_TRUE(path_coverage("M0 0H10V10H0Z M2 2H8V8H2Z", 10, 10, false, &out));
  // The centre is wound twice, which non-zero filling keeps; even-odd filling would leave 0 here.
  EXPECT_EQ(out.row(5)[5], 255);
  // Relative commands and arcs go through the same reader.
  ASSERT_TRUE(path_coverage("m5 1 a4 4 0 1 1 0 8 a4 4 0 1 1 0 -8z", 10, 10, true, &out));
  EXPECT_EQ(out.row(5)[5], 255);
  EXPECT_EQ(out.row(0)[0], 0);
  // Rim pixels of the circle hold values between 1 and 254, so they count in the first tally only.
  EXPECT_GT(count_at_least(out, 1), count_at_least(out, 255)) << "anti-aliased rim";
}

TEST(PathCoverage, thin_strokes_draw_one_pixel_wide) {
  Plane8 thin, one, wide;
  ASSERT_TRUE(stroke_path_coverage("M0 5.5H10", 10, 10, false, &thin, 0.2));
  ASSERT_TRUE(stroke_path_coverage("M0 5.5H10", 10, 10, false, &one, 1));
  ASSERT_TRUE(stroke_path_coverage("M1 5.5H9", 10, 10, false, &wide, 3));
  // A 0.2-pixel line is widened to one pixel. Centred on 5.5 it covers exactly row 5, hence ten
  // pixels.
  EXPECT_EQ(count_at_least(thin, 128), 10);
  for (std::int32_t y = 0; y < 10; ++y)
    for (std::int32_t x = 0; x < 10; ++x) EXPECT_EQ(thin.row(y)[x], one.row(y)[x]);
  // Width 3 around 5.5 spans 4 to 7, which is rows 4, 5 and 6. The line starts at x = 1, so only
  // its cap can fill column 0.
  EXPECT_EQ(wide.row(4)[5], 255);
  EXPECT_EQ(wide.row(6)[5], 255);
  EXPECT_EQ(wide.row(5)[0], 255) << "round cap reaches half the width past the end";
}

TEST(PathCoverage, path_from_path_data_needs_a_non_empty_path) {
  svgscene::PathData path;
  EXPECT_FALSE(path_from_path_data("", &path));
  EXPECT_FALSE(path_from_path_data("M1 1 Q", &path));
  EXPECT_TRUE(path.segments.empty());
  EXPECT_TRUE(path_from_path_data("M1 1 L4 4", &path));
  EXPECT_EQ(path.segments.size(), 2u);
}

}  // namespace
}  // namespace photodoc
