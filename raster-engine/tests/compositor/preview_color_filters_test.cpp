// Colour-matrix and table filters of live adjustment previews.
#include "raster-engine/compositor/preview_color_filters.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "raster-engine/adjustments/selective_color.h"

namespace photodoc {

namespace {

using Rgb = std::array<float, 3>;

// One opaque pixel through `filter`.
Rgb run(const ColorFilterRef& filter, Rgb in, float alpha = 1) {
  // The filters take premultiplied pixels, so the colour is multiplied by alpha on the way in and
  // divided on the way out; alpha must not be 0. A null filter counts as no change.
  float px[4] = {in[0] * alpha, in[1] * alpha, in[2] * alpha, alpha};
  if (filter) filter->filter_rgba(px, 1);
  return {px[0] / alpha, px[1] / alpha, px[2] / alpha};
}

// The tolerance of 0.002 is about half of one 8-bit step.
void expect_near(Rgb got, Rgb want, const char* name) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2e-3) << name << " channel " << c;
}

TEST(PreviewColorFilters, matrices_give_their_documented_colours) {
  const Rgb orange{0.9f, 0.5f, 0.2f};
  // The luminance weights give 0.27 + 0.295 + 0.022 = 0.587 for the orange, the grey expected both
  // when saturation is removed and when colourising with none.
  const float grey = 0.3f * 0.9f + 0.59f * 0.5f + 0.11f * 0.2f;
  struct Case {
    const char* name;
    ColorFilterRef filter;
    Rgb in;
    Rgb out;
  };
  const std::vector<Case> cases = {
      {"saturation -100 is the luminance grey", saturation_filter(-100), orange, {grey, grey, grey}},
      {"saturation 0 is the identity", saturation_filter(0), orange, orange},
      {"hue 0 is the identity", hue_rotation_filter(0), orange, orange},
      {"hue 120 takes red to green", hue_rotation_filter(120), {1, 0, 0}, {0, 1, 0}},
      {"colourise without saturation is grey", colourise_filter(200, 0), orange, {grey, grey, grey}},
      {"lightness +100 is white", lightness_filter(100), orange, {1, 1, 1}},
      {"lightness -100 is black", lightness_filter(-100), orange, {0, 0, 0}},
      {"invert", invert_filter(), {1, 0, 0.2f}, {0, 1, 0.8f}},
  };
  for (const Case& c : cases) expect_near(run(c.filter, c.in), c.out, c.name);
  // Hues are angles, so -30 and 330 degrees have to give the same colour.
  expect_near(run(colourise_filter(-30, 60), orange), run(colourise_filter(330, 60), orange), "hue wraps");
  // A setting that changes nothing yields no filter at all, and composing two absent filters
  // yields none either, so callers must accept null.
  EXPECT_EQ(lightness_filter(0), nullptr);
  EXPECT_EQ(compose_filters(nullptr, nullptr), nullptr);
}

TEST(PreviewColorFilters, tables_follow_the_mode_and_keep_alpha) {
  std::array<std::uint8_t, 256> up{}, zero{}, id{};
  for (int i = 0; i < 256; ++i) {
    // Adding 51 is adding 0.2 of full scale, held at 255 so that bright entries do not wrap round
    // to dark.
    up[i] = static_cast<std::uint8_t>(std::min(255, i + 51));
    id[i] = static_cast<std::uint8_t>(i);
  }
  ColorFilterRef rgb = mode_table_filter(up.data(), zero.data(), id.data(), Mode::RGB);
  expect_near(run(rgb, {0.2f, 0.6f, 0.4f}), {0.4f, 0, 0.4f}, "rgb tables per channel");
  // The other two tables are all zero, so a grey result of 0.4 can only have come from the first.
  ColorFilterRef grey = mode_table_filter(up.data(), zero.data(), zero.data(), Mode::Grayscale);
  expect_near(run(grey, {0.2f, 0.2f, 0.2f}), {0.4f, 0.4f, 0.4f}, "grey uses the first table");
  // Half-transparent pixels are mapped on their straight colour.
  float px[4] = {0.1f, 0.3f, 0.2f, 0.5f};
  // The stored 0.1 at alpha 0.5 is a straight 0.2; the table makes it 0.4, stored again as 0.2.
  // Looking up the premultiplied value would give 0.3 instead.
  rgb->filter_rgba(px, 1);
  EXPECT_NEAR(px[3], 0.5f, 1e-6);
  EXPECT_NEAR(px[0], 0.2f, 2e-3);
  // A missing table means no filter, not a partial one.
  EXPECT_EQ(mode_table_filter(nullptr, zero.data(), zero.data(), Mode::RGB), nullptr);
}

TEST(PreviewColorFilters, selective_color_moves_only_the_families_a_colour_belongs_to) {
  pixel_ops::SelectiveColorParams none;
  const ColorFilterRef identity = selective_color_filter(none.adjust, none.relative);
  for (Rgb c : {Rgb{0.9f, 0.5f, 0.2f}, Rgb{0.5f, 0.5f, 0.5f}, Rgb{0, 0, 0}, Rgb{1, 1, 1}})
    expect_near(run(identity, c), c, "all amounts 0");

  pixel_ops::SelectiveColorParams cyan_reds;
  // The first index is the colour family and the second the ink, with cyan at 0 and black at 3.
  cyan_reds.adjust[pixel_ops::kReds][0] = 100;
  const ColorFilterRef absolute = selective_color_filter(cyan_reds.adjust, cyan_reds.relative);
  expect_near(run(absolute, {1, 0, 0}), {0, 0, 0}, "absolute cyan +100 empties a pure red");
  expect_near(run(absolute, {0.5f, 0.5f, 0.5f}), {0.5f, 0.5f, 0.5f}, "a grey is no red");
  // Relative amounts scale the ink already present, and a pure red holds no cyan, so even +100
  // leaves it alone.
  cyan_reds.relative = true;
  expect_near(run(selective_color_filter(cyan_reds.adjust, cyan_reds.relative), {1, 0, 0}), {1, 0, 0}, "relative: a full red has no room");

  pixel_ops::SelectiveColorParams darker_greys;
  darker_greys.adjust[pixel_ops::kNeutrals][3] = 50;
  const Rgb grey = run(selective_color_filter(darker_greys.adjust, darker_greys.relative), {0.5f, 0.5f, 0.5f});
  EXPECT_LT(grey[0], 0.5f) << "black +50 on Neutrals darkens a mid grey";
  // Black acts on the three channels equally, so a neutral grey must darken without picking up a
  // tint.
  EXPECT_FLOAT_EQ(grey[0], grey[1]);
  EXPECT_FLOAT_EQ(grey[1], grey[2]);
}

TEST(PreviewColorFilters, a_hue_range_maps_its_band_and_leaves_greys_and_other_hues) {
  // Every channel becomes 1 - red; the band is the reds: full to 15 degrees, none from 45.
  const std::array<float, 12> rows = {-1, 0, 0, 1, -1, 0, 0, 1, -1, 0, 0, 1};
  // The band is given as centre, full half-width and outer half-width, in fractions of a whole
  // turn. Each row of the matrix ends in a constant, which makes the output -red + 1.
  const ColorFilterRef reds = hue_range_filter(rows, {0.0f, 15.0f / 360, 45.0f / 360});
  ASSERT_TRUE(reds);
  expect_near(run(reds, {0.8f, 0.2f, 0.2f}), {0.2f, 0.2f, 0.2f}, "inside the full width");
  expect_near(run(reds, {0.2f, 0.8f, 0.2f}), {0.2f, 0.8f, 0.2f}, "a green is outside");
  expect_near(run(reds, {0.4f, 0.4f, 0.4f}), {0.4f, 0.4f, 0.4f}, "a grey has no hue");
  // Hue 30 degrees, half way between full and end: half the change.
  const Rgb orange = run(reds, {1, 0.5f, 0});
  // The weight is (45 - 30) / (45 - 15) = 0.5. The full change would give 1 - 1 = 0 in each
  // channel, so every channel ends half way to black.
  expect_near(orange, {0.5f, 0.25f, 0}, "half way into the band's edge");
  // Equal inner and outer widths leave no slope to fade over, and the result is a null filter.
  EXPECT_FALSE(hue_range_filter(rows, {0, 0.1f, 0.1f})) << "no edge width";
}

}  // namespace

}  // namespace photodoc
