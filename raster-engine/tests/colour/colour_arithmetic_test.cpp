/*
 * Checks the scalar colour formulas and the ramp builders against hand-computed values, mostly at
 * knees, ends and clamps. Conversions with an inverse are also run there and back, which catches a
 * pair whose constants have drifted apart. The ramp tests pass raw output pointers with a count,
 * so the buffers must hold at least that many entries, and some are pre-filled to show what a call
 * leaves alone.
 */
#include "raster-colour/colour_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace photodoc::color {
namespace {

TEST(ColourArithmetic, srgb_transfer_boundaries_and_clamping) {
  struct Case {
    double (*fn)(double);
    double in, out;
  } cases[] = {
      {srgb_encode, 0.0031308, 0.0031308 * 12.92},  // the boundary is on the linear segment
      {srgb_encode, -0.5, 0.0},
      {srgb_encode, 1.5, 1.0},
      {srgb_encode, 1.0, 1.0},
      {srgb_decode, 0.04045, 0.04045 / 12.92},
      {srgb_decode, -1.0, 0.0},
      {srgb_decode, 2.0, 1.0},
  };
  // The comparison allows 4 units in the last place. The power segment does not meet the linear
  // one that closely, so this tells which branch owns the boundary.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.fn(c.in), c.out) << c.in;
  for (int i = 0; i <= 255; ++i) EXPECT_NEAR(srgb_encode(srgb_decode(i / 255.0)), i / 255.0, 1e-12) << i;
}

TEST(ColourArithmetic, lab_of_paper_and_round_trip) {
  double r, g, b;
  lab_to_linear_rgb(&r, &g, &b, 95, 0, -2);
  EXPECT_NEAR(r, 0.8649453113078462, 1e-12);
  EXPECT_NEAR(g, 0.8769495945947781, 1e-12);
  EXPECT_NEAR(b, 0.9083715935843775, 1e-12);

  double L, a, bb;
  linear_rgb_to_lab(&L, &a, &bb, 1, 1, 1);
  EXPECT_NEAR(L, 100, 1e-4);
  EXPECT_NEAR(a, 0, 1e-3);
  EXPECT_NEAR(bb, 0, 1e-3);
  // Both sides of the cube-root knee.
  for (double v : {0.0005, 0.004, 0.2, 0.9}) {
    linear_rgb_to_lab(&L, &a, &bb, v, v * 0.5, v * 0.8);
    lab_to_linear_rgb(&r, &g, &b, L, a, bb);
    EXPECT_NEAR(r, v, 1e-6);
    EXPECT_NEAR(g, v * 0.5, 1e-6);
    EXPECT_NEAR(b, v * 0.8, 1e-6);
  }
}

TEST(ColourArithmetic, dot_gain_inverse_undoes_forward) {
  // 0.66 is 0.5 + 0.64 * 0.5 * 0.5.
  EXPECT_DOUBLE_EQ(dot_gain_forward(0.5, 0.64), 0.66);
  for (int i = 0; i <= 100; ++i) {
    double x = i / 100.0;
    EXPECT_NEAR(dot_gain_inverse(dot_gain_forward(x, 0.64), 0.64), x, 1e-12) << x;
  }
  EXPECT_EQ(dot_gain_inverse(-0.1, 0.64), 0.0);
  EXPECT_EQ(dot_gain_inverse(1.1, 0.64), 1.0);
}

TEST(ColourArithmetic, default_setup_is_recognised_exactly) {
  mode_ops::SeparationSetup setup;
  EXPECT_TRUE(is_default_setup(setup));
  setup.gamma_x100 = 180;
  EXPECT_FALSE(is_default_setup(setup));
  // Back to the defaults, so that the ink value alone decides the next answer.
  setup = {};
  setup.ink_percent[6] = 51;
  EXPECT_FALSE(is_default_setup(setup));
}

TEST(ColourArithmetic, spectrum_ramp_walks_the_hue_circle) {
  std::vector<std::uint8_t> r(256), g(256), b(256);
  spectrum_ramp(256, false, r.data(), g.data(), b.data());
  EXPECT_EQ((std::vector<int>{r[0], g[0], b[0]}), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ((std::vector<int>{r[128], g[128], b[128]}), (std::vector<int>{0, 255, 255}));
  // Open ramps divide the circle by 256: entry 255 is at 6 * 255 / 256 = 5.977 sixths, leaving
  // 0.023 * 255, about 6, of blue.
  EXPECT_EQ(b[255], 6);  // open: stops one step short of red

  // Closed ramps divide by n - 1, so seven entries advance one sixth each and the last is red
  // again.
  spectrum_ramp(7, true, r.data(), g.data(), b.data());
  EXPECT_EQ((std::vector<int>{r[6], g[6], b[6]}), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ((std::vector<int>{r[2], g[2], b[2]}), (std::vector<int>{0, 255, 0}));

  std::uint8_t one[3] = {9, 9, 9};
  // A closed ramp of one entry has n - 1 = 0 steps and must still give red.
  spectrum_ramp(1, true, &one[0], &one[1], &one[2]);
  EXPECT_EQ((std::vector<int>{one[0], one[1], one[2]}), (std::vector<int>{255, 0, 0}));
  spectrum_ramp(0, true, &one[0], &one[1], &one[2]);  // writes nothing
}

TEST(ColourArithmetic, atan_table_matches_its_ramp) {
  std::vector<std::uint8_t> ramp(65);
  atan_ramp(65, 32, 0, ramp.data());
  const std::uint8_t* table = atan_table();
  for (int i = 0; i < 65; ++i) EXPECT_EQ(table[i], ramp[i]) << i;
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[64], 32);
  // Repeated calls return the same storage, so callers may keep the pointer but must not free it.
  EXPECT_EQ(atan_table(), table);

  std::uint8_t single = 7;
  atan_ramp(1, 100, 0, &single);
  EXPECT_EQ(single, 0);
  std::vector<std::uint8_t> down(5), nearest(5);
  atan_ramp(5, 300, 1, down.data());  // clamped to 255 at the top
  atan_ramp(5, 10, 0, nearest.data());
  EXPECT_EQ(down[4], 255);
  EXPECT_EQ(nearest[4], 10);
}

TEST(ColourArithmetic, sixteen_bit_ramps) {
  std::vector<std::uint16_t> tri(12), cosine(8);
  triangle_ramp(12, 1000, tri.data());
  EXPECT_EQ(tri[0], 1000);
  EXPECT_EQ(tri[2], 0);   // l = 1
  EXPECT_EQ(tri[4], 1000);
  cosine_ramp(8, 70000, cosine.data());
  EXPECT_EQ(cosine[0], 65535);  // clamped
  EXPECT_EQ(cosine[2], 0);
  EXPECT_EQ(cosine[4], 65535);

  std::vector<std::int16_t> lin(6);
  linear_ramp(6, -10, 7, -5, 15, lin.data());
  // Unclamped the values are -10, -3, 4, 11, 18 and 25; the limits -5 and 15 cut both ends.
  EXPECT_EQ(lin, (std::vector<std::int16_t>{-5, -3, 4, 11, 15, 15}));

  std::vector<std::int16_t> log(11, -1);
  log_ramp(1, 500, log.data(), 2.0);
  EXPECT_EQ(log[0], 500);
  EXPECT_EQ(log[1], -1);  // n = 1 writes only the first entry
  log_ramp(11, 500, log.data(), 1.0);
  EXPECT_EQ(log[0], 500);
  EXPECT_EQ(log[1], 500);   // ratio 0.1 = 10^-1: reaches A
  EXPECT_EQ(log[10], 0);
  EXPECT_GT(log[5], 0);
  // The first entry keeps the amplitude even here, so the loop starts at 1.
  log_ramp(11, 500, log.data(), 0.0);
  for (int i = 1; i < 11; ++i) EXPECT_EQ(log[i], 0);
}

}  // namespace
}  // namespace photodoc::color
