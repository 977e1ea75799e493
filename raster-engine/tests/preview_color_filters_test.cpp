// Colour-matrix and table filters of live adjustment previews.
#include "raster-engine/compositor/preview_color_filters.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace photodoc {

namespace {

using Rgb = std::array<float, 3>;

// One opaque pixel through `filter`.
Rgb run(const ColorFilterRef& filter, Rgb in, float alpha = 1) {
  // filter_rgba takes premultiplied colour, so alpha is multiplied in before the call and divided
  // out after it; alpha must not be 0. A null filter means no change and the pixel passes through.
  float px[4] = {in[0] * alpha, in[1] * alpha, in[2] * alpha, alpha};
  if (filter) filter->filter_rgba(px, 1);
  return {px[0] / alpha, px[1] / alpha, px[2] / alpha};
}

void expect_near(Rgb got, Rgb want, const char* name) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2e-3) << name << " channel " << c;
}

TEST(PreviewColorFilters, matrices_give_their_documented_colours) {
  const Rgb orange{0.9f, 0.5f, 0.2f};
  // The weighted sum is 0.27 + 0.295 + 0.022 = 0.587, the grey expected wherever saturation is
  // removed.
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
  expect_near(run(colourise_filter(-30, 60), orange), run(colourise_filter(330, 60), orange), "hue wraps");
  // A setting that changes nothing yields a null filter, which callers have to accept as the
  // identity, as run() does.
  EXPECT_EQ(lightness_filter(0), nullptr);
  EXPECT_EQ(compose_filters(nullptr, nullptr), nullptr);
}

TEST(PreviewColorFilters, tables_follow_the_mode_and_keep_alpha) {
  std::array<std::uint8_t, 256> up{}, zero{}, id{};
  for (int i = 0; i < 256; ++i) {
    // 51 is 0.2 of 255, so this table turns 0.2 into 0.4 and stops at 255 instead of wrapping.
    up[i] = static_cast<std::uint8_t>(std::min(255, i + 51));
    id[i] = static_cast<std::uint8_t>(i);
  }
  ColorFilterRef rgb = mode_table_filter(up.data(), zero.data(), id.data(), Mode::RGB);
  expect_near(run(rgb, {0.2f, 0.6f, 0.4f}), {0.4f, 0, 0.4f}, "rgb tables per channel");
  // The second and third tables are all zero, so green and blue would come out black if grey
  // pixels used a table per channel.
  ColorFilterRef grey = mode_table_filter(up.data(), zero.data(), zero.data(), Mode::Grayscale);
  expect_near(run(grey, {0.2f, 0.2f, 0.2f}), {0.4f, 0.4f, 0.4f}, "grey uses the first table");
  // Half-transparent pixels are mapped on their straight colour.
  float px[4] = {0.1f, 0.3f, 0.2f, 0.5f};
  // The straight red is 0.1 / 0.5 = 0.2, the table makes it 0.4, and premultiplying again gives
  // 0.2. Looking up the premultiplied 0.1 directly would give about 0.3.
  rgb->filter_rgba(px, 1);
  EXPECT_NEAR(px[3], 0.5f, 1e-6);
  EXPECT_NEAR(px[0], 0.2f, 2e-3);
  EXPECT_EQ(mode_table_filter(nullptr, zero.data(), zero.data(), Mode::RGB), nullptr);
}

}  // namespace

}  // namespace photodoc
