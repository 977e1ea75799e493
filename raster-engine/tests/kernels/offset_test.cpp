/*
 * Checks the offset kernel, which shifts a plane and fills the uncovered part by one of three edge
 * modes. plain_offset works backwards from a destination sample to its source position and serves
 * as the expected result for many shifts and rects. A small case spells out the three modes by
 * hand, and the rest cover refused arguments and equal output for different worker counts.
 */
#include "raster-engine/kernels/offset.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;
using testing::TestPlane;

// The shift by hand, sample by sample.
template <typename Sample>
std::vector<Sample> plain_offset(const TestPlane<Sample>& src, const IRect& rect, int down, int right, OffsetEdge edge,
                                 Sample background) {
  std::vector<Sample> out;
  // The % operator keeps the sign of a negative dividend, so n is added and the remainder taken
  // again: for v = -3 and n = 6, -3 becomes 3.
  auto wrap = [](std::int64_t v, std::int64_t n) { return ((v % n) + n) % n; };
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      // The source position is the destination less the shift, so a positive shift moves the
      // picture down and right. The edge rules below use the size of the plane, not of the rect,
      // so samples beside the rect are still read.
      std::int64_t s = std::int64_t{y} - down, p = std::int64_t{x} - right;
      if (edge == OffsetEdge::wrap) {
        s = wrap(s, src.rows), p = wrap(p, src.cols);
      } else if (edge == OffsetEdge::repeat) {
        s = std::clamp<std::int64_t>(s, 0, src.rows - 1), p = std::clamp<std::int64_t>(p, 0, src.cols - 1);
      } else if (s < 0 || s >= src.rows || p < 0 || p >= src.cols) {
        out.push_back(background);
        continue;
      }
      out.push_back(src.at(static_cast<int>(s), static_cast<int>(p)));
    }
  return out;
}

TEST(Offset, every_edge_mode_places_each_sample_as_the_shift_says) {
  Plane8T src(13, 17);
  // Values run from 0 to 12 * 17 + 16 = 220 without repeats or overflow, so a sample taken from
  // the wrong place shows.
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(y * 17 + x); });
  Plane16T src16(13, 17);
  src16.fill([](int y, int x) { return static_cast<std::uint16_t>(y * 1000 + x * 3 + 1); });
  // A shift of {13, 17} is the exact plane size: wrap must give back the source and background
  // must fill everything. {5, 17} does this for the columns alone, and the largest shifts pass the
  // plane many times over.
  const std::pair<int, int> shifts[] = {{0, 0},     {0, 3},    {-1, 0},    {2, -5}, {13, 17},
                                        {-13, -17}, {30, -40}, {-1000, 1}, {5, 17}, {30000, -30000}};
  const IRect rects[] = {{0, 0, 13, 17}, {4, 5, 9, 12}, {0, 6, 13, 17}};
  for (OffsetEdge edge : {OffsetEdge::background, OffsetEdge::repeat, OffsetEdge::wrap})
    for (const auto& [down, right] : shifts)
      for (const IRect& rect : rects) {
        SCOPED_TRACE(::testing::Message() << "edge " << static_cast<int>(edge) << " down " << down << " right " << right
                                          << " rect " << rect.top << "," << rect.left);
        Plane8T d(13, 17);
        Plane16T d16(13, 17);
        ASSERT_TRUE(offset_impl(src.view(), d.view(), rect, down, right, edge, std::uint8_t{201}, nullptr));
        EXPECT_EQ(d.pixels(rect.height(), rect.width()),
                  plain_offset(src, rect, down, right, edge, std::uint8_t{201}));
        ASSERT_TRUE(offset_impl(src16.view(), d16.view(), rect, down, right, edge, std::uint16_t{60000}, nullptr));
        EXPECT_EQ(d16.pixels(rect.height(), rect.width()),
                  plain_offset(src16, rect, down, right, edge, std::uint16_t{60000}));
      }
}

TEST(Offset, shifting_right_three_fills_the_first_columns_by_the_edge_mode) {
  Plane8T src(2, 6);
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(10 * y + x + 1); });
  Plane8T out(2, 6);
  // The first row is 1 to 6. Column 0 looks for source column -3, which is the background value,
  // clamps to column 0 (value 1) or wraps to column 3 (value 4). Background 0 does not occur in
  // the source.
  const struct {
    OffsetEdge edge;
    std::vector<std::uint8_t> first_row;
  } cases[] = {{OffsetEdge::background, {0, 0, 0, 1, 2, 3}},
               {OffsetEdge::repeat, {1, 1, 1, 1, 2, 3}},
               {OffsetEdge::wrap, {4, 5, 6, 1, 2, 3}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(offset_impl(src.view(), out.view(), {0, 0, 2, 6}, 0, 3, c.edge, std::uint8_t{0}, nullptr));
    EXPECT_EQ(out.pixels(1, 6), c.first_row) << static_cast<int>(c.edge);
  }
}

TEST(Offset, an_unknown_edge_mode_is_refused_before_writing) {
  Plane8T src(3, 3, 5), dst(3, 3, 9);
  std::string error;
  EXPECT_FALSE(
      offset_impl(src.view(), dst.view(), {0, 0, 3, 3}, 1, 1, static_cast<OffsetEdge>(3), std::uint8_t{0}, &error));
  // The same string is passed to the later calls, so a failing call must replace the old sentence.
  EXPECT_EQ(error, "unknown Offset edge mode");
  EXPECT_FALSE(
      offset_impl(src.view(), dst.view(), {0, 0, 3, 3}, 1, 1, static_cast<OffsetEdge>(-1), std::uint8_t{0}, &error));
  // Both refused modes must leave the 9s untouched.
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(9, 9));
  // The mode is valid here, so the empty destination view is what gets refused.
  EXPECT_FALSE(offset_impl(src.view(), View8{}, {0, 0, 3, 3}, 1, 1, OffsetEdge::wrap, std::uint8_t{0}, &error));
  EXPECT_EQ(error, "invalid plane view");
}

TEST(Offset, one_and_sixteen_workers_give_the_same_bytes) {
  Plane8T src(1000, 1000);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  std::vector<std::vector<std::uint8_t>> results;
  for (int workers : {1, 16}) {
    set_worker_count(workers);
    Plane8T out(1000, 1000);
    ASSERT_TRUE(
        offset_impl(src.view(), out.view(), {0, 0, 1000, 1000}, 333, -77, OffsetEdge::wrap, std::uint8_t{0}, nullptr));
    results.push_back(out.pixels());
  }
  set_worker_count(0);
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace photodoc::fast
