// Hue/Saturation: the master settings, colorize and the six hue ranges on
// colours whose results are worked out by hand; the modes it takes and
// refuses, and the steps it adds.

#include "raster-engine/adjustments/hue_saturation.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "raster-colour/hsl_hsv.h"
#include "raster-engine/tests/adjustment_fixtures.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::Rgb;

// Sends one byte pixel through the row function of the settings, the same path the Indexed test
// uses for its expected table.
Rgb run8(const HueSaturationParams& p, Rgb in) { return testing::one_pixel(hue_saturation_row_fn, p, in); }

// Sets the master values and leaves the six ranges at their defaults, so a case built with it
// tests the master alone unless it edits a range afterwards.
HueSaturationParams master(int hue, int saturation, int lightness, bool colorize = false) {
  HueSaturationParams p;
  p.hue = hue;
  p.saturation = saturation;
  p.lightness = lightness;
  p.colorize = colorize;
  return p;
}

TEST(HueSaturation, master_settings_and_colorize_give_the_worked_colours) {
  // Range 0 gets strong edits that would show at once if colorize took them into account.
  HueSaturationParams bands_ignored = master(0, 100, 0, true);
  bands_ignored.range_hue[0] = 90;
  bands_ignored.range_lightness[0] = -50;
  struct Case {
    const char* name;
    HueSaturationParams params;
    Rgb in, out;
  };
  // Saturation 50 divides by 1 - 0.5, so (150, 100, 100) goes from 0.2 to 0.4 and becomes (175,
  // 75, 75). At 100 the colour (200, 100, 100) keeps its lightness of 150 and spreads to 255 and
  // 45. Lightness 50 takes 100 to (100 + 255) / 2 = 177.5, rounded to 178. Colorize at full
  // saturation turns grey 128 into 128 + 127 and 128 - 127.
  const Case cases[] = {
      {"hue 180 turns red to cyan", master(180, 0, 0), {255, 0, 0}, {0, 255, 255}},
      {"hue -180 does the same", master(-180, 0, 0), {255, 0, 0}, {0, 255, 255}},
      {"hue 200 acts as 180", master(200, 0, 0), {255, 0, 0}, {0, 255, 255}},
      {"hue 120 turns red to green", master(120, 0, 0), {255, 0, 0}, {0, 255, 0}},
      {"saturation -100 keeps the HSL lightness", master(0, -100, 0), {255, 0, 0}, {128, 128, 128}},
      {"saturation 100 saturates fully", master(0, 100, 0), {200, 100, 100}, {255, 45, 45}},
      {"saturation 100 leaves grey", master(0, 100, 0), {128, 128, 128}, {128, 128, 128}},
      {"saturation 50 doubles saturation", master(0, 50, 0), {150, 100, 100}, {175, 75, 75}},
      {"lightness 100 whitens", master(30, 20, 100), {20, 90, 200}, {255, 255, 255}},
      {"lightness -100 blackens", master(30, 20, -100), {20, 90, 200}, {0, 0, 0}},
      {"lightness 50 halves the distance to white", master(0, 0, 50), {100, 0, 200}, {178, 128, 228}},
      {"colorize paints grey red at its lightness", master(0, 100, 0, true), {128, 128, 128}, {255, 1, 1}},
      {"colorize with saturation 0 gives grey", master(200, 0, 0, true), {255, 0, 0}, {128, 128, 128}},
      {"colorize counts negative saturation as 0", master(90, -60, 0, true), {255, 0, 0}, {128, 128, 128}},
      {"colorize ignores the ranges", bands_ignored, {128, 128, 128}, {255, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(run8(c.params, c.in), c.out) << c.name;
}

// A pixel at `degrees` of hue, full saturation, half lightness, through the
// float function.
std::array<float, 3> at_hue(const HueSaturationParams& p, float degrees) {
  float rgb[3];
  fast::hsl_to_rgb_pixel(&rgb[0], &rgb[1], &rgb[2], degrees / 360.0f, 1.0f, 0.5f);
  // The float function changes the three values in place, so the array read back is its result
  // without byte rounding.
  fast::hue_saturation_fn(p)(&rgb[0], &rgb[1], &rgb[2], 1);
  return {rgb[0], rgb[1], rgb[2]};
}

TEST(HueSaturation, a_range_acts_fully_near_its_centre_and_fades_by_45_degrees) {
  HueSaturationParams reds;
  // Turns range 0, centred on 0 degrees, by 60 and leaves the master and other ranges alone.
  reds.range_hue[0] = 60;
  float h, s, l;
  // At 10 degrees the weight is 1, so the hue moves by the full 60 to 70.
  const auto at10 = at_hue(reds, 10.0f);
  fast::rgb_to_hsl_pixel(&h, &s, &l, at10[0], at10[1], at10[2]);
  EXPECT_NEAR(h * 360.0f, 70.0f, 1e-3f) << "fully turned within 15 degrees";
  // Half way: the mean of orange (1, 0.5, 0) and its turn, chartreuse (0.5, 1, 0).
  const auto at30 = at_hue(reds, 30.0f);
  // The weight at 30 degrees is one half, and the blend is made between colours, not between hues:
  // red is (1 + 0.5) / 2 = 0.75, and so is green. Turning the hue by half of 60 would give pure
  // yellow (1, 1, 0) instead.
  EXPECT_NEAR(at30[0], 0.75f, 1e-5f);
  EXPECT_NEAR(at30[1], 0.75f, 1e-5f);
  EXPECT_NEAR(at30[2], 0.0f, 1e-5f);
  const auto at50 = at_hue(reds, 50.0f);
  fast::rgb_to_hsl_pixel(&h, &s, &l, at50[0], at50[1], at50[2]);
  EXPECT_NEAR(h * 360.0f, 50.0f, 1e-3f) << "untouched from 45 degrees";
  // 350 lies 10 degrees before the centre, so it is turned fully: 350 + 60 - 360 = 50.
  const auto at350 = at_hue(reds, 350.0f);
  fast::rgb_to_hsl_pixel(&h, &s, &l, at350[0], at350[1], at350[2]);
  EXPECT_NEAR(h * 360.0f, 50.0f, 1e-3f) << "the range wraps past 0 degrees";
  EXPECT_EQ(run8(reds, {90, 90, 90}), (Rgb{90, 90, 90})) << "grey has no hue and is never in a range";

  struct Weight {
    int range;
    float degrees;
    float weight;
  };
  // Range k is centred on k * 60 degrees. Distance counts 256 to the turn: 15 degrees is 10.67 and
  // 45 degrees is 32, so the weight falls over 21.33 units. At 20 degrees the distance is 14.22
  // and the weight (32 - 14.22) / 21.33 = 0.83. Hue 330 lies 30 degrees from both range 5 and
  // range 0, and each takes half.
  for (const Weight& w : {Weight{0, 0, 1}, Weight{0, 15, 1}, Weight{0, 20, (32 - 14.222222f) / 21.333332f},
                          Weight{0, 45, 0}, Weight{0, 330, 0.5f}, Weight{2, 120, 1}, Weight{2, 165, 0},
                          Weight{5, 300, 1}, Weight{5, 330, 0.5f}, Weight{5, 0, 0}})
    EXPECT_NEAR(fast::hue_range_weight(w.range, w.degrees / 360.0f), w.weight, 1e-5f)
        << "range " << w.range << " at " << w.degrees;
}

TEST(HueSaturation, the_master_comes_first_and_ranges_read_the_hue_it_leaves) {
  // The master turns red to green; the green range then lifts it to white.
  HueSaturationParams p = master(120, 0, 0);
  // Range 2 is centred on 120 degrees, where the master leaves the red. Read from the original hue
  // of 0, its weight would be 0 and the result plain green.
  p.range_lightness[2] = 100;
  EXPECT_EQ(run8(p, {255, 0, 0}), (Rgb{255, 255, 255}));
  // A later range sees the hue an earlier range left: red turned to yellow,
  // then the yellow range turns it on to green.
  HueSaturationParams chain;
  // Range 0 takes hue 0 to 60, the centre of range 1, which takes it on to 120. If both read the
  // hue before any range acted, range 1 would not apply and the result would stay yellow.
  chain.range_hue[0] = 60;
  chain.range_hue[1] = 60;
  EXPECT_EQ(run8(chain, {255, 0, 0}), (Rgb{0, 255, 0}));
}

TEST(HueSaturation, the_helpers_follow_their_formulas) {
  // Negative amounts scale by 1 + amount: 0.4 * 0.5 = 0.2. Positive ones divide by 1 - amount: 0.4
  // / 0.5 = 0.8, while 0.8 / 0.5 = 1.6 is cut to 1. At amount 1 the divisor would be zero, so
  // saturation jumps to 1, except that 0 stays 0 and grey gains no colour.
  EXPECT_FLOAT_EQ(fast::adjust_saturation(0.4f, -0.5f), 0.2f);
  EXPECT_FLOAT_EQ(fast::adjust_saturation(0.4f, 0.5f), 0.8f);
  EXPECT_FLOAT_EQ(fast::adjust_saturation(0.8f, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(fast::adjust_saturation(0.01f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(fast::adjust_saturation(0.0f, 1.0f), 0.0f);
  // Positive amounts close part of the gap to white, 0.4 + 0.6 * 0.5 = 0.7; negative ones scale
  // towards black, 0.4 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(fast::adjust_lightness(0.4f, 0.5f), 0.7f);
  EXPECT_FLOAT_EQ(fast::adjust_lightness(0.4f, -0.5f), 0.2f);
  EXPECT_FLOAT_EQ(fast::adjust_lightness(0.4f, 0.0f), 0.4f);

  HueSaturationParams p = master(90, -300, 40, true);
  p.range_saturation[3] = 20;
  // The master has four values: hue in turns (90 / 360 = 0.25), saturation, lightness and a
  // colorize flag. Each of the six ranges has four as well, with saturation second and an on flag
  // last, so range 3 starts at entry 12.
  float m[4], r[24];
  fast::hue_sat_float_params(p, m, r);
  EXPECT_FLOAT_EQ(m[0], 0.25f);
  EXPECT_FLOAT_EQ(m[1], 0.0f) << "colorize counts negative saturation as 0";
  EXPECT_FLOAT_EQ(m[2], 0.4f);
  EXPECT_FLOAT_EQ(m[3], 1.0f);
  EXPECT_FLOAT_EQ(r[3 * 4 + 1], 0.2f);
  EXPECT_FLOAT_EQ(r[3 * 4 + 3], 0.0f) << "colorize turns every range off";
  // Without colorize the saturation of -300 is clamped to -1. Range 3 is switched on by its edit,
  // while range 0, which has none, stays off.
  p.colorize = false;
  fast::hue_sat_float_params(p, m, r);
  EXPECT_FLOAT_EQ(m[1], -1.0f);
  EXPECT_FLOAT_EQ(r[3 * 4 + 3], 1.0f);
  EXPECT_FLOAT_EQ(r[0 * 4 + 3], 0.0f);
}

TEST(HueSaturation, identities_add_no_step_and_band_edits_are_recognised) {
  HueSaturationParams none;
  EXPECT_TRUE(hue_saturation_is_identity(none));
  EXPECT_FALSE(hue_saturation_has_band_edits(none));
  HueSaturationParams band;
  band.range_lightness[5] = -3;
  EXPECT_FALSE(hue_saturation_is_identity(band));
  EXPECT_TRUE(hue_saturation_has_band_edits(band));
  // The range edit is still stored, but colorize makes it count for nothing.
  band.colorize = true;
  EXPECT_FALSE(hue_saturation_has_band_edits(band));
  // Colorize with all values at 0 still turns colours to grey, so it must not be skipped as an
  // identity.
  EXPECT_FALSE(hue_saturation_is_identity(master(0, 0, 0, true)));

  // CMYK is refused for real changes, so success here means the identity is found before the mode
  // is checked.
  for (Mode mode : {Mode::RGB, Mode::Indexed, Mode::CMYK}) {
    AdjustScene s(mode, 8);
    EXPECT_TRUE(hue_saturation(*s.doc, s.history, s.id, none));
    EXPECT_TRUE(s.history.steps.empty()) << mode_name(mode);
  }
}

TEST(HueSaturation, indexed_documents_adjust_their_colour_table_and_other_modes_refuse) {
  AdjustScene s(Mode::Indexed, 8);
  const ColorTable before = s.doc->color_table;
  // Copies the 64 indices of the first row. The adjustment must recolour the table and leave the
  // pixels pointing at the same entries.
  const std::vector<std::uint8_t> plane_before(s.layer().planes[0].row(0), s.layer().planes[0].row(0) + 64);
  const HueSaturationParams p = master(180, 0, 0);
  std::string err;
  ASSERT_TRUE(hue_saturation(*s.doc, s.history, s.id, p, &err)) << err;
  ASSERT_EQ(s.history.steps.size(), 1u);
  EXPECT_EQ(s.history.undo_label(), "Hue/Saturation");
  for (int k = 0; k < 256; ++k) {
    // Each table entry has to come out as a pixel of that colour would in an RGB layer.
    const Rgb want = run8(p, {before.r[k], before.g[k], before.b[k]});
    ASSERT_EQ((Rgb{s.doc->color_table.r[k], s.doc->color_table.g[k], s.doc->color_table.b[k]}), want) << k;
  }
  EXPECT_TRUE(std::equal(plane_before.begin(), plane_before.end(), s.layer().planes[0].row(0)));
  ASSERT_TRUE(s.history.undo(*s.doc));
  // Undo has to bring back the whole table, entry for entry.
  EXPECT_TRUE(s.doc->color_table == before);

  // The settings are a real half turn, so the identity shortcut cannot hide the refusal, and no
  // step may be left behind.
  for (Mode mode : {Mode::Grayscale, Mode::CMYK, Mode::Lab, Mode::Bitmap}) {
    AdjustScene other(mode, 8);
    EXPECT_FALSE(hue_saturation(*other.doc, other.history, other.id, p, &err));
    EXPECT_EQ(err, "Hue/Saturation is available for RGB and Indexed documents");
    EXPECT_TRUE(other.history.steps.empty());
  }
}

}  // namespace
}  // namespace photodoc::pixel_ops
