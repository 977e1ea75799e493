// Curve tables from control points and how Curves bands reach the planes
// of each mode.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "raster-engine/adjustments/curves.h"
#include "raster-engine/tests/adjustment_fixtures.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;

// curve_table_from_points writes through a bare pointer, so the vector gets its 256 entries before
// the call.
std::vector<std::uint8_t> table(const Curve& curve) {
  std::vector<std::uint8_t> t(256);
  curve_table_from_points(curve, t.data());
  return t;
}

std::vector<std::uint8_t> ramp() {
  std::vector<std::uint8_t> t(256);
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return t;
}

TEST(Curves, control_points_give_a_monotone_table) {
  struct Case {
    const char* name;
    Curve curve;
    std::vector<std::pair<int, int>> points;
  };
  // The last list of a case holds (input, expected output) pairs. The steep case climbs from 0 to
  // 255 between inputs 64 and 128 with flat runs on both sides; inputs 30 and 200 must stay at 0
  // and 255, which a smooth curve free to swing past its points would miss. The third case gives
  // its points in descending order, so they have to be sorted by input first. In the last one
  // (-10, 300) becomes (0, 255).
  const Case cases[] = {
      {"lifted midtones", {{0, 0}, {128, 200}, {255, 255}},
       {{32, 53}, {64, 109}, {96, 160}, {128, 200}, {160, 224}, {192, 237}, {224, 245}}},
      {"a steep middle segment does not overshoot", {{0, 0}, {64, 0}, {128, 255}, {255, 255}},
       {{64, 0}, {80, 40}, {96, 128}, {112, 215}, {128, 255}, {30, 0}, {200, 255}}},
      {"flat beyond the end points", {{200, 220}, {50, 20}}, {{0, 20}, {50, 20}, {200, 220}, {255, 220}}},
      {"points are clamped", {{-10, 300}, {255, 0}}, {{0, 255}, {255, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> t = table(c.curve);
    for (auto [in, out] : c.points) EXPECT_EQ(t[static_cast<std::size_t>(in)], out) << "input " << in;
  }
  // Of the two points at input 100 the later one, with output 80, wins. Both lists are also out of
  // order, so duplicates must be settled by their place in the list, not by output.
  EXPECT_EQ(table({{100, 50}, {100, 80}, {0, 0}, {255, 255}}), table({{100, 80}, {0, 0}, {255, 255}}))
      << "equal inputs keep the last output";
}

TEST(Curves, fewer_than_two_distinct_points_are_the_identity) {
  // {9, 1} and {9, 30} share an input and merge into one point, which cannot define a curve. The
  // pair (0, 0), (255, 255) is a real curve that happens to be the identity.
  for (const Curve& c : {Curve{}, Curve{{40, 200}}, Curve{{0, 0}, {255, 255}}, Curve{{9, 1}, {9, 30}}})
    EXPECT_EQ(table(c), ramp());
  std::vector<std::uint16_t> t16(kTable16Size);
  curve_table_u16_from_points({{70, 70}}, t16.data());
  for (std::size_t v = 0; v < kTable16Size; ++v) ASSERT_EQ(t16[v], v);
}

TEST(Curves, the_sixteen_bit_table_samples_the_same_curve) {
  const Curve lift = {{0, 0}, {128, 200}, {255, 255}};
  const std::vector<std::uint8_t> t8 = table(lift);
  std::vector<std::uint16_t> t16(kTable16Size);
  curve_table_u16_from_points(lift, t16.data());
  // 255 * 257 = 65535, so 8-bit level i sits at 16-bit level i * 257: input 128 is read at 32896.
  // The 0.5 allows for the rounding of the 8-bit table.
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(t16[static_cast<std::size_t>(i) * 257] / 257.0, t8[static_cast<std::size_t>(i)], 0.5) << i;
  for (std::size_t v = 1; v < kTable16Size; ++v) ASSERT_GE(t16[v], t16[v - 1]) << "monotone at " << v;
}

TEST(Curves, rgb_tables_apply_each_channel_curve_after_the_master) {
  const Curve lift = {{0, 0}, {128, 200}, {255, 255}};
  const Curve invert = {{0, 255}, {255, 0}};
  // Band 0 is the master and band 1 is red. Red goes 128 to 200 through the master, then 255 - 200
  // = 55; inverting first would give 127 and then a light value. Green has no band of its own and
  // stops at 200.
  const TableSet rgb = curves_tables({lift, invert}, Mode::RGB);
  EXPECT_EQ(rgb.r[128], 55);
  EXPECT_EQ(rgb.g[128], 200);
  const TableSet grey = curves_tables({lift, invert}, Mode::Grayscale);
  EXPECT_EQ(grey.r[128], 200) << "other modes take the master alone";
  EXPECT_EQ(grey.b[128], 200);
}

TEST(Curves, preview_tables_follow_the_master_planes_of_each_mode) {
  const Curve lift = {{0, 0}, {128, 200}, {255, 255}};
  const Curve invert = {{0, 255}, {255, 0}};
  struct Case {
    Mode mode;
    CurveBands bands;
    std::vector<int> at128;  // per plane; -1: empty (unchanged)
  };
  // Unlike curves_tables, the preview applies band 1 to the grey plane after the master: 128 to
  // 200 to 55. Lab puts the master on its first plane alone. In CMYK band 4 belongs to the fourth
  // plane, again giving 55. In RGB band 2 is green, and with an empty master 128 inverts to 127. A
  // master that is the identity yields an empty table.
  const Case cases[] = {
      {Mode::Grayscale, {lift, invert, lift, lift}, {55}},
      {Mode::Lab, {lift}, {200, -1, -1}},
      {Mode::CMYK, {lift, {}, {}, {}, invert}, {200, 200, 200, 55}},
      {Mode::RGB, {{}, {}, invert}, {-1, 127, -1}},
      {Mode::Grayscale, {{{0, 0}, {255, 255}}}, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(mode_name(c.mode));
    AdjustScene s(c.mode, 8);
    std::vector<std::vector<std::uint8_t>> out;
    ASSERT_TRUE(curves_preview_tables(*s.doc, s.id, c.bands, &out));
    ASSERT_EQ(out.size(), c.at128.size());
    for (std::size_t p = 0; p < out.size(); ++p) {
      if (c.at128[p] < 0)
        EXPECT_TRUE(out[p].empty()) << p;
      else
        EXPECT_EQ(out[p].at(128), c.at128[p]) << p;
    }
  }
  AdjustScene s(Mode::RGB, 8);
  // Two entries are put in beforehand so that the check below shows a failed call clearing the
  // list.
  std::vector<std::vector<std::uint8_t>> out(2);
  std::string err;
  EXPECT_FALSE(curves_preview_tables(*s.doc, 42, {lift}, &out, &err));
  EXPECT_EQ(err, "layer not found");
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace photodoc::pixel_ops
