/*
 * Checks the byte block that stores HSL curves: six tables of 256 floats, followed by optional
 * control points. hsl_curves_params_from_tables writes the block and read_hsl_curves_file takes it
 * apart, so most checks send data through both and compare. The layout is a 12-byte header, 6144
 * bytes of tables and 12 bytes for each point. Refused blocks must leave the caller's buffers as
 * they were, which the tests see by filling those buffers first.
 */
#include "raster-engine/adjustments/hsl_curves_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace photodoc {
namespace {

using pixel_ops::HSLCurvePoint;

// The values are multiples of 1/64 from -0.5 up to 3.484375, which floats hold exactly, so tables
// can be compared for equality after the round trip.
std::vector<float> sample_tables() {
  std::vector<float> t(1536);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(i % 256) / 64.0f - 0.5f;
  return t;
}

TEST(HslCurvesBlock, the_block_round_trips_tables_and_points_in_its_layout) {
  const std::vector<float> tables = sample_tables();
  const HSLCurvePoint points[] = {{0, 0.25f, -3.5f}, {5, 1.0f, 2.0f}};
  const std::vector<std::uint8_t> block = pixel_ops::hsl_curves_params_from_tables(tables.data(), points, 2);
  // 12 + 1536 * 4 = 6156 bytes come before the points, and two points take 24 more.
  ASSERT_EQ(block.size(), 6156u + 24u);
  // After the four letters come little-endian 16-bit numbers: version 1, 6 curves, 256 entries
  // (bytes 0, 1) and 2 points.
  const std::uint8_t header[12] = {'H', 'S', 'L', 'C', 1, 0, 6, 0, 0, 1, 2, 0};
  EXPECT_EQ(std::memcmp(block.data(), header, 12), 0);
  // The second point: index 5, two zero bytes, then x = 1.0f little-endian.
  const std::uint8_t point[8] = {5, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(std::memcmp(block.data() + 6156 + 12, point, 8), 0);

  std::vector<float> read(1536, 9.0f);
  std::vector<HSLCurvePoint> back;
  ASSERT_TRUE(read_hsl_curves_file(block.data(), block.size(), read.data(), &back));
  EXPECT_EQ(read, tables);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].curve, 5);
  EXPECT_EQ(back[1].x, 1.0f);
  EXPECT_EQ(back[0].y, -3.5f);

  EXPECT_TRUE(pixel_ops::hsl_curves_params_from_tables(nullptr, points, 2).empty());
  // A null point list counts as no points, whatever number is passed with it.
  EXPECT_EQ(pixel_ops::hsl_curves_params_from_tables(tables.data(), nullptr, 7).size(), 6156u);
}

TEST(HslCurvesBlock, points_no_curve_can_place_are_dropped_and_short_blocks_keep_whole_points) {
  const std::vector<float> tables = sample_tables();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Curve indices run from 0 to 5, so 6 and 65535 name no curve, and a point needs finite
  // coordinates. The writer still stores all six; the reader is the one that drops the four bad
  // ones.
  const HSLCurvePoint points[] = {{1, 0.5f, 1.5f}, {6, 0.5f, 1.0f}, {2, nan, 1.0f},
                                  {3, 0.1f, inf},  {65535, 0, 0},   {4, 0.75f, 0.5f}};
  std::vector<std::uint8_t> block = pixel_ops::hsl_curves_params_from_tables(tables.data(), points, 6);
  std::vector<float> read(1536);
  std::vector<HSLCurvePoint> back;
  ASSERT_TRUE(read_hsl_curves_file(block.data(), block.size(), read.data(), &back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].curve, 1);
  EXPECT_EQ(back[1].curve, 4);
  EXPECT_EQ(back[1].x, 0.75f);

  // The count claims six points; the bytes hold three and a half.
  block.resize(6156 + 12 * 3 + 6);
  ASSERT_TRUE(read_hsl_curves_file(block.data(), block.size(), read.data(), &back));
  // The whole points left are those of curves 1, 6 and 2. Curve 6 does not exist and the last has
  // a NaN, so one remains.
  ASSERT_EQ(back.size(), 1u) << "of the three held, two are dropped";
}

TEST(HslCurvesBlock, headers_and_lengths_it_refuses_change_nothing) {
  const std::vector<float> tables = sample_tables();
  const std::vector<std::uint8_t> good = pixel_ops::hsl_curves_params_from_tables(tables.data(), nullptr, 0);
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
  };
  // Each case spoils one header byte of a good block. Offset 9 is the high byte of the entry
  // count, so 2 there claims 512 entries instead of 256.
  const Case cases[] = {{"signature", 3, 'D'}, {"version", 4, 2}, {"curve count", 6, 5}, {"entries", 9, 2}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    bad[c.offset] = c.value;
    std::vector<float> read(1536, 7.0f);
    std::vector<HSLCurvePoint> back = {{1, 1, 1}};
    EXPECT_FALSE(read_hsl_curves_file(bad.data(), bad.size(), read.data(), &back)) << c.what;
    EXPECT_EQ(read[0], 7.0f) << c.what;
    EXPECT_EQ(back.size(), 1u) << c.what;
  }
  std::vector<float> read(1536);
  // One byte less than header and tables is refused, whereas a cut among the points is accepted.
  EXPECT_FALSE(read_hsl_curves_file(good.data(), 6155, read.data(), nullptr));
  EXPECT_FALSE(read_hsl_curves_file(nullptr, good.size(), read.data(), nullptr));
  EXPECT_FALSE(read_hsl_curves_file(good.data(), good.size(), nullptr, nullptr));
  // The point list is optional for the caller; the tables are not.
  EXPECT_TRUE(read_hsl_curves_file(good.data(), good.size(), read.data(), nullptr));
}

}  // namespace
}  // namespace photodoc
