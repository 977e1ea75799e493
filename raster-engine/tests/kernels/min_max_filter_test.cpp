/*
 * Checks the Maximum and Minimum filters against a brute-force search over an explicit set of
 * neighbour offsets. That set is built from min_max_split, the function that divides a round
 * radius into a square part and a diagonal part, so the split is pinned down separately by a table
 * of known values. The remaining tests cover single dots, sub-rects, both sample depths, the
 * radius limits and different worker counts. The worker count is shared state and is set back to 0
 * after use.
 */
#include "raster-engine/kernels/min_max_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;
using testing::TestPlane;

// The neighbourhood as offsets (dy, dx): the square of the split's square
// radius moved along both diagonals by up to its diagonal radius.
std::set<std::pair<int, int>> neighbourhood(int radius, MinMaxShape shape) {
  // Shifts t and u run along the two diagonals and together move a point by up to 2·diagonal along
  // an axis. Radius 10 splits into 4 and 3, which reaches 4 + 2·3 = 10 along the axes but only 4 +
  // 3 = 7 along a diagonal.
  const MinMaxSplit s = min_max_split(radius, shape);
  // Many combinations land on the same offset, and the set keeps one of each. Since t + u and t -
  // u are both even or both odd, diagonal shifts alone would skip every other pixel; the square
  // part fills those gaps.
  std::set<std::pair<int, int>> out;
  for (int a = -s.square; a <= s.square; ++a)
    for (int b = -s.square; b <= s.square; ++b)
      for (int t = -s.diagonal; t <= s.diagonal; ++t)
        for (int u = -s.diagonal; u <= s.diagonal; ++u) out.insert({a + t + u, b + t - u});
  return out;
}

// Every rect sample's largest (smallest) neighbour, positions beyond the
// plane read at the nearest edge sample.
template <typename Sample>
std::vector<Sample> plain_min_max(const TestPlane<Sample>& src, const IRect& rect, int radius, bool maximum,
                                  MinMaxShape shape) {
  const auto offsets = neighbourhood(radius, shape);
  std::vector<Sample> out;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      // Starting from the pixel itself is harmless, because offset (0, 0) belongs to each
      // neighbourhood and cannot change the extreme.
      Sample v = src.at(y, x);
      for (const auto& [dy, dx] : offsets) {
        const Sample s = src.at(std::clamp(y + dy, 0, src.rows - 1), std::clamp(x + dx, 0, src.cols - 1));
        v = maximum ? std::max(v, s) : std::min(v, s);
      }
      out.push_back(v);
    }
  return out;
}

// The sample type is deduced from the planes, so 8-bit and 16-bit calls look alike. The
// destination's (0, 0) receives the rect's top left sample.
template <typename Sample>
bool run(TestPlane<Sample>& s, TestPlane<Sample>& d, const IRect& rect, int radius, bool maximum, MinMaxShape shape,
         std::string* error = nullptr) {
  return min_or_max_vhgw_impl(s.view(), d.view(), rect, radius, maximum, shape, error);
}

TEST(MinMaxFilter, round_radius_splits_into_a_square_and_two_diagonals) {
  // Radii 1 and 2 have no diagonal part, so round and square give the same result there. A new row
  // must satisfy square + 2·diagonal = radius, as 100 = 42 + 2·29 does.
  const struct {
    int radius, square, diagonal;
  } cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 1, 1}, {4, 2, 1}, {5, 3, 1}, {10, 4, 3}, {100, 42, 29}, {500, 208, 146}};
  for (const auto& c : cases) {
    const MinMaxSplit s = min_max_split(c.radius, MinMaxShape::round);
    EXPECT_EQ(s.square, c.square) << c.radius;
    EXPECT_EQ(s.diagonal, c.diagonal) << c.radius;
    EXPECT_EQ(s.square + 2 * s.diagonal, c.radius);
    // The square shape puts the whole radius into the square part.
    EXPECT_EQ(min_max_split(c.radius, MinMaxShape::square).square, c.radius);
  }
}

TEST(MinMaxFilter, a_dot_grows_into_a_square_or_an_octagon_and_shrinks_away) {
  for (int radius : {2, 3, 10}) {
    // The plane leaves four pixels around the grown shape: radius 10 gives n = 29 and centre 14,
    // so the shape spans 4 to 24. A shape grown too far would therefore show up before it met the
    // border.
    const int n = 2 * radius + 9, centre = n / 2;
    Plane8T dot(n, n, 0), out(n, n);
    dot.at(centre, centre) = 255;
    ASSERT_TRUE(run(dot, out, {0, 0, n, n}, radius, true, MinMaxShape::square));
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        ASSERT_EQ(out.at(y, x), std::abs(y - centre) <= radius && std::abs(x - centre) <= radius ? 255 : 0);
    ASSERT_TRUE(run(dot, out, {0, 0, n, n}, radius, true, MinMaxShape::round));
    // Maximum sets a pixel when the dot lies in its neighbourhood. The offsets are symmetric, so
    // the grown dot has the outline of the neighbourhood itself.
    const auto octagon = neighbourhood(radius, MinMaxShape::round);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        ASSERT_EQ(out.at(y, x), octagon.count({y - centre, x - centre}) ? 255 : 0) << radius << " " << y << "," << x;
    // The octagon reaches the radius along the axes and about 0.7 of it
    // along the diagonals.
    EXPECT_EQ(out.at(centre, centre + radius), 255);
    EXPECT_EQ(out.at(centre, centre + radius + 1), 0);
    // At radius 2 the round shape is still a full square with its corner set, so the cut corner
    // can only be tested from 3 up.
    if (radius >= 3) {
      EXPECT_EQ(out.at(centre + radius, centre + radius), 0);
    }
    // Under Minimum each window holds at least one 0 beside the single bright pixel, so the dot
    // vanishes for either shape.
    Plane8T gone(n, n);
    for (MinMaxShape shape : {MinMaxShape::square, MinMaxShape::round}) {
      ASSERT_TRUE(run(dot, gone, {0, 0, n, n}, radius, false, shape));
      EXPECT_EQ(gone.pixels(), std::vector<std::uint8_t>(static_cast<std::size_t>(n * n), 0));
    }
  }
}

TEST(MinMaxFilter, every_sample_takes_the_extreme_of_its_neighbourhood_at_both_depths) {
  Plane8T src(37, 45);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 11); });
  Plane16T src16(37, 45);
  // The high byte repeats the 8-bit plane and the low byte adds separate detail, so samples with
  // equal high bytes must still be ordered by their low bytes.
  src16.fill([&](int y, int x) { return static_cast<std::uint16_t>(src.at(y, x) * 256 + testing::busy_sample(x, y)); });
  // The rects are the whole plane, one that touches the right edge with source on its other sides,
  // and a single pixel.
  const IRect rects[] = {{0, 0, 37, 45}, {9, 20, 30, 45}, {3, 4, 4, 5}};
  for (MinMaxShape shape : {MinMaxShape::square, MinMaxShape::round})
    for (bool maximum : {true, false})
      for (int radius : {1, 2, 3, 5, 10, 17})
        for (const IRect& rect : rects) {
          SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(shape) << " max " << maximum << " radius "
                                            << radius << " rect " << rect.top << "," << rect.left);
          // The outputs are as large as the source whatever the rect, so only the top left part,
          // with the rect's height and width, is compared.
          Plane8T d(37, 45);
          Plane16T d16(37, 45);
          ASSERT_TRUE(run(src, d, rect, radius, maximum, shape));
          EXPECT_EQ(d.pixels(rect.height(), rect.width()), plain_min_max(src, rect, radius, maximum, shape));
          ASSERT_TRUE(run(src16, d16, rect, radius, maximum, shape));
          EXPECT_EQ(d16.pixels(rect.height(), rect.width()), plain_min_max(src16, rect, radius, maximum, shape));
        }
}

// A bright sample three pixels outside the rect reaches into it as far as
// the radius allows, for both shapes, and the rect's result equals the
// whole plane's result there (as a preview of the rect shows it).
TEST(MinMaxFilter, a_bright_sample_outside_the_rect_spreads_in_as_over_the_whole_plane) {
  for (MinMaxShape shape : {MinMaxShape::square, MinMaxShape::round}) {
    Plane8T src(20, 20, 10), part(6, 6), whole(20, 20);
    src.at(9, 4) = 250;  // three columns left of the rect
    // Column 4 plus radius 4 reaches column 8, which is column 1 of the part, and source row 9 is
    // its row 2. Column 9 is one too far and keeps the background of 10.
    const IRect rect{7, 7, 13, 13};
    ASSERT_TRUE(run(src, part, rect, 4, true, shape));
    ASSERT_TRUE(run(src, whole, {0, 0, 20, 20}, 4, true, shape));
    EXPECT_EQ(part.at(2, 1), 250) << static_cast<int>(shape);  // four columns away, on its row
    EXPECT_EQ(part.at(2, 2), 10) << static_cast<int>(shape);   // five columns away
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(part.at(y, x), whole.at(y + 7, x + 7)) << static_cast<int>(shape);
  }
}

TEST(MinMaxFilter, radius_zero_copies_and_radii_outside_0_to_500_are_refused) {
  Plane8T src(6, 7), dst(6, 7, 1);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  ASSERT_TRUE(run(src, dst, {1, 2, 5, 7}, 0, true, MinMaxShape::round));
  // The rect starts at (1, 2), so output (0, 0) must equal source (1, 2).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.at(y, x), src.at(y + 1, x + 2));
  // The 9s are there to show that a refused radius writes nothing. 501 and -1 are the first values
  // beyond either limit.
  Plane16T src16(6, 7, 4), untouched(6, 7, 9);
  for (int radius : {501, -1}) {
    std::string error;
    EXPECT_FALSE(run(src16, untouched, {0, 0, 6, 7}, radius, false, MinMaxShape::square, &error));
    EXPECT_EQ(error, "the Maximum / Minimum radius must be 0…500");
  }
  EXPECT_EQ(untouched.pixels(), std::vector<std::uint16_t>(42, 9));
  std::string error;
  // The rect asks for seven rows of a plane that has six.
  EXPECT_FALSE(run(src16, untouched, {0, 0, 7, 7}, 3, false, MinMaxShape::square, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
  // 500 is the largest radius accepted, and the window then covers the whole 6 x 7 plane from any
  // position, so each output is the smallest sample of the plane.
  for (MinMaxShape shape : {MinMaxShape::square, MinMaxShape::round}) {
    ASSERT_TRUE(run(src, dst, {0, 0, 6, 7}, 500, false, shape));
    EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(42, *std::min_element(src.samples.begin(), src.samples.end())));
  }
  // Minimum pads with the largest sample, which never darkens a window.
  Plane16T white(9, 130, 65535), out16(9, 130);
  // The window is 141 wide and the plane 130, so each one runs past an edge. Padding with 0 would
  // turn the white plane black.
  ASSERT_TRUE(run(white, out16, {0, 0, 9, 130}, 70, false, MinMaxShape::round));
  EXPECT_EQ(out16.pixels(), white.pixels());
}

TEST(MinMaxFilter, one_and_sixteen_workers_give_the_same_bytes) {
  // The source extends at least 40 samples beyond the rect on each side, more than the radius of
  // 9, so neighbours outside the rect are real samples.
  Plane8T src(1100, 1000);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 4); });
  for (MinMaxShape shape : {MinMaxShape::square, MinMaxShape::round}) {
    std::vector<std::vector<std::uint8_t>> results;
    // Band borders move with the number of workers, so equal bytes show that no sample depends on
    // which band computed it.
    for (int workers : {1, 16}) {
      set_worker_count(workers);
      Plane8T out(1000, 900);
      ASSERT_TRUE(run(src, out, {50, 60, 1050, 960}, 9, true, shape));
      results.push_back(out.pixels());
    }
    // The setting outlives the loop and would otherwise carry over into later tests in the same
    // program.
    set_worker_count(0);
    EXPECT_EQ(results[0], results[1]) << static_cast<int>(shape);
  }
}

}  // namespace
}  // namespace photodoc::fast
