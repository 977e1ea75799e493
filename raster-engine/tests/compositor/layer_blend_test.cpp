/*
 * Pins down the blend-mode table, the span blender, the blend-if stops and the HSL curves filter
 * with values small enough to work out by hand. Blending checks mostly go through a helper that
 * blends a span of one pixel, so a failure points at one mode and one pair of colours. Packed
 * pixels hold colour premultiplied by alpha, so the grey helper scales its value before packing.
 * Blend-if is tried as a bare coverage function, as a filter over packed pixels, and inside the
 * blender.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "raster-engine/compositor/hsl_curves.h"
#include "raster-engine/compositor/layer_blend.h"

namespace photodoc {
namespace {

Argb32 grey(std::uint32_t v, std::uint32_t a = 255) {
  // Premultiplies with rounding to nearest: v = 77 at a = 128 gives (9856 + 127) / 255 = 39.
  const std::uint32_t p = (v * a + 127) / 255;
  return make_argb(a, p, p, p);
}

// dst is taken by value, so the blender overwrites a local copy and the caller's backdrop can be
// reused. The null coverage argument means no per-pixel coverage applies.
Argb32 blend_one(int mode, Argb32 src, Argb32 dst, float opacity = 1.0f,
                 const BlendIf* bi = nullptr) {
  blend_span(mode, &src, nullptr, opacity, bi, &dst, 1);
  return dst;
}

TEST(LayerBlend, key_table_walks_both_ways) {
  std::set<std::string_view> keys, psd_keys;
  for (const LayerBlendEntry& row : layer_blend_table()) {
    // 99 matches no row, so a lookup that returns true without writing the mode is caught by the
    // next check.
    std::uint8_t mode = 99;
    ASSERT_TRUE(blend_mode_from_key(row.key, &mode)) << row.key;
    EXPECT_EQ(mode, row.mode);
    // Compares addresses, so the lookup has to return a reference into the table itself and not an
    // equal copy.
    EXPECT_EQ(&layer_blend_entry(mode), &row);
    keys.insert(row.key);
    mode = 99;
    ASSERT_EQ(row.psd_key.size(), 4u) << row.key;
    ASSERT_TRUE(blend_mode_from_psd_key(row.psd_key, &mode)) << row.psd_key;
    EXPECT_EQ(mode, row.mode);
    psd_keys.insert(row.psd_key);
    EXPECT_EQ(row.own_kernel, row.mode >= kBlendLinearBurn && row.mode <= kBlendLighterColor);
  }
  // A set drops duplicates, so 28 entries here and in the next check mean no two rows share a key
  // of either kind.
  EXPECT_EQ(keys.size(), 28u);
  EXPECT_EQ(psd_keys.size(), 28u);
  EXPECT_EQ(layer_blend_entry(kBlendMultiply).psd_key, "mul ");
  EXPECT_EQ(layer_blend_entry(kBlendPassThrough).psd_key, "pass");
  std::uint8_t mode = 0;
  // The trailing space in "mul " is part of the key, and case counts too, so "Norm" is not found.
  EXPECT_FALSE(blend_mode_from_psd_key("mul", &mode));
  EXPECT_FALSE(blend_mode_from_psd_key("Norm", &mode));
  EXPECT_FALSE(blend_mode_from_key("", &mode));
  EXPECT_FALSE(blend_mode_from_key("Multiply", &mode));
  // 28 is one past the last mode; an index out of range falls back to the Normal row.
  EXPECT_EQ(layer_blend_entry(28).mode, kBlendNormal);
  for (int m : {0, 1, 17, 19, 20, 26, 27, 40}) EXPECT_EQ(cairo_operator_for(m), CAIRO_OPERATOR_OVER);
  EXPECT_EQ(cairo_operator_for(kBlendLinearDodge), CAIRO_OPERATOR_ADD);
  EXPECT_EQ(cairo_operator_for(kBlendMultiply), CAIRO_OPERATOR_MULTIPLY);
}

TEST(LayerBlend, titles_and_menu_places_cover_the_menus_once) {
  std::set<int> places;
  int standard = 0;
  for (const LayerBlendEntry& row : layer_blend_table()) {
    EXPECT_FALSE(row.title.empty()) << row.key;
    EXPECT_EQ(blend_title(row.key), row.title);
    if (row.menu_position != 0) places.insert(row.menu_position);
    if (row.standard_menu) {
      ++standard;
      EXPECT_NE(row.menu_position, 0) << row.key;
    }
  }
  // With 22 distinct places, a smallest of 1 and a largest of 22, the menu numbering has no gaps.
  // Rows with position 0 were left out above because they have no menu place.
  EXPECT_EQ(places.size(), 22u);
  EXPECT_EQ(*places.begin(), 1);
  EXPECT_EQ(*places.rbegin(), 22);
  EXPECT_EQ(standard, 16);
  EXPECT_EQ(blend_title("linear-dodge"), "Linear Dodge (Add)");
  EXPECT_EQ(blend_title("pass-through"), "Pass Through");
  for (std::string_view unknown : {"", "Multiply", "add"}) EXPECT_EQ(blend_title(unknown), "Normal");
}

TEST(LayerBlend, opaque_pixels_follow_the_mode_formulas) {
  struct Case {
    int mode;
    std::uint32_t backdrop, source, expected;
  };
  // Backdrop comes first, then source. Linear Light gives 100 + 2 x 200 - 255 = 245, and Divide
  // gives 51 x 255 / 102 = 127.5, so 128. Hard Mix turns on the sum: 128 + 128 reaches 255, 100 +
  // 100 does not. The zero cases fix the division edges: Divide gives 0 for 0 / 0 but 255 for 10 /
  // 0. Unknown mode 40 acts as Normal.
  const Case cases[] = {
      {kBlendNormal, 10, 200, 200},       {kBlendMultiply, 128, 128, 64},
      {kBlendScreen, 128, 128, 192},      {kBlendDarken, 90, 30, 30},
      {kBlendLighten, 90, 30, 90},        {kBlendDifference, 200, 50, 150},
      {kBlendExclusion, 255, 255, 0},     {kBlendLinearBurn, 200, 100, 45},
      {kBlendLinearDodge, 200, 100, 255}, {kBlendSubtract, 200, 50, 150},
      {kBlendHardMix, 128, 128, 255},     {kBlendHardMix, 100, 100, 0},
      {kBlendDivide, 0, 0, 0},            {kBlendDivide, 10, 0, 255},
      {kBlendDivide, 51, 102, 128},       {kBlendLinearLight, 100, 200, 245},
      {kBlendPinLight, 100, 20, 40},      {kBlendColorDodge, 0, 255, 0},
      {kBlendColorBurn, 255, 0, 255},     {kBlendOverlay, 64, 255, 128},
      {kBlendVividLight, 128, 255, 255},  {kBlendDissolve, 10, 200, 200},
      {kBlendPassThrough, 10, 200, 200},  {40, 10, 200, 200},
  };
  for (const Case& c : cases) {
    const Argb32 out = blend_one(c.mode, grey(c.source), grey(c.backdrop));
    EXPECT_EQ(argb_alpha(out), 255u) << c.mode;
    // One level of slack allows for differences in rounding between blending paths.
    EXPECT_NEAR(static_cast<int>(argb_red(out)), static_cast<int>(c.expected), 1)
        << "mode " << c.mode << " b " << c.backdrop << " s " << c.source;
  }
}

TEST(LayerBlend, non_separable_modes_swap_hue_and_luminosity) {
  const Argb32 red = make_argb(255, 255, 0, 0);
  const Argb32 mid_grey = grey(128);
  // Colour of a grey source on red: a grey of red's luminosity.
  const Argb32 c = blend_one(kBlendColor, mid_grey, red);
  // Red's luminosity is 0.3 x 255 = 76.5, hence 77 within one level.
  EXPECT_NEAR(int(argb_red(c)), 77, 1);
  EXPECT_EQ(argb_red(c), argb_green(c));
  // Luminosity of red onto grey keeps the grey (no saturation to give).
  const Argb32 l = blend_one(kBlendLuminosity, red, mid_grey);
  EXPECT_EQ(argb_red(l), argb_blue(l));
  // Blue has the lower luminosity, 0.11 against red's 0.3, so the darker mode takes the whole
  // source pixel and the lighter mode below keeps the whole backdrop. Channels are not mixed.
  const Argb32 darker = blend_one(kBlendDarkerColor, make_argb(255, 0, 0, 255), red);
  EXPECT_EQ(darker, make_argb(255, 0, 0, 255));
  const Argb32 lighter = blend_one(kBlendLighterColor, make_argb(255, 0, 0, 255), red);
  EXPECT_EQ(lighter, red);
}

TEST(LayerBlend, opacity_coverage_and_transparency_mix_with_source_over) {
  // Half opacity white over black gives mid grey in every mode that is the
  // identity of its source on black (normal, lighten, screen).
  for (int m : {kBlendNormal, kBlendLighten, kBlendScreen}) {
    EXPECT_NEAR(int(argb_red(blend_one(m, grey(255), grey(0), 0.5f))), 128, 1) << m;
  }
  // Non-byte opacity takes the float road and agrees.
  EXPECT_NEAR(int(argb_red(blend_one(kBlendNormal, grey(255), grey(0), 0.3333f))), 85, 1);
  // Over a transparent backdrop every mode shows the source.
  for (int m = 0; m < kBlendModeCount; ++m) {
    // Compares the whole packed pixel, so the source's alpha of 128 must come through as well as
    // its colour.
    EXPECT_EQ(blend_one(m, grey(77, 128), 0), grey(77, 128)) << m;
  }
  // Zero coverage leaves the backdrop.
  Argb32 src[2] = {grey(255), grey(255)};
  Argb32 dst[2] = {grey(0), grey(0)};
  const std::uint8_t coverage[2] = {0, 255};
  // White multiplied onto black is still black, so dst[1] is black when the Normal call below
  // paints it at full coverage.
  blend_span(kBlendMultiply, src, coverage, 1.0f, nullptr, dst, 2);
  EXPECT_EQ(dst[0], grey(0));
  blend_span(kBlendNormal, src, coverage, 1.0f, nullptr, dst, 2);
  EXPECT_EQ(dst[1], grey(255));
}

TEST(LayerBlend, blend_if_whole_range_covers_black_and_white) {
  const std::array<std::uint8_t, 4> whole{0, 0, 255, 255};
  for (float v : {0.0f, 1.0f, 128.0f, 254.5f, 255.0f}) {
    EXPECT_EQ(blend_if_coverage(v, whole.data()), 1.0f) << v;
  }
  // Moving only the high stops must not hide black.
  EXPECT_EQ(blend_if_coverage(0.0f, std::array<std::uint8_t, 4>{0, 0, 200, 255}.data()), 1.0f);
  // Here 255 is the outer end of an open ramp and gets 0, while in the whole range above 255 sits
  // on a closed pair and gets 1. Halfway down the ramp, (255 - 227.5) / 55 = 0.5.
  EXPECT_EQ(blend_if_coverage(255.0f, std::array<std::uint8_t, 4>{0, 0, 200, 255}.data()), 0.0f);
  EXPECT_NEAR(blend_if_coverage(227.5f, std::array<std::uint8_t, 4>{0, 0, 200, 255}.data()), 0.5f, 1e-6f);
  // A closed stop pair is a hard edge.
  EXPECT_EQ(blend_if_coverage(99.0f, std::array<std::uint8_t, 4>{100, 100, 255, 255}.data()), 0.0f);
  EXPECT_EQ(blend_if_coverage(101.0f, std::array<std::uint8_t, 4>{100, 100, 255, 255}.data()), 1.0f);
  EXPECT_NEAR(blend_if_coverage(25.0f, std::array<std::uint8_t, 4>{0, 50, 255, 255}.data()), 0.5f, 1e-6f);

  // The filter with whole-range stops leaves black and white pixels alone.
  const auto filter = blend_if_self_filter(whole, 0);
  Argb32 px[2] = {grey(0), grey(255)};
  filter->filter_argb32(px, 2);
  EXPECT_EQ(px[0], grey(0));
  EXPECT_EQ(px[1], grey(255));
}

TEST(LayerBlend, blend_if_ranges_hide_by_own_and_underlying_colour) {
  BlendIf bi;
  bi.channel = 1;  // red
  // The first four stops test the layer's own colour and the last four the backdrop's. With these,
  // red up to 100 shows, so 200 is hidden and 90 is drawn.
  bi.ranges = {0, 0, 100, 100, 0, 0, 255, 255};
  // A red source above the self range does not show.
  EXPECT_EQ(blend_one(kBlendNormal, make_argb(255, 200, 0, 0), grey(50), 1.0f, &bi), grey(50));
  EXPECT_EQ(blend_one(kBlendNormal, make_argb(255, 90, 0, 0), grey(50), 1.0f, &bi),
            make_argb(255, 90, 0, 0));
  bi.ranges = {0, 0, 255, 255, 128, 128, 255, 255};
  // Where the backdrop is dark the layer's multiply leaves it unchanged.
  EXPECT_EQ(blend_one(kBlendMultiply, grey(128), grey(100), 1.0f, &bi), grey(100));
  // A backdrop of 200 lies inside 128 to 255, so the multiply applies in full: 128 x 200 / 255 is
  // about 100.
  EXPECT_NEAR(int(argb_red(blend_one(kBlendMultiply, grey(128), grey(200), 1.0f, &bi))), 100, 1);
}

TEST(LayerBlend, hsl_curves_neutral_table_keeps_colour_and_half_turn_rotates) {
  HslCurvesTable table{};
  // The table is a run of 256-entry rows. Row 0 shifts hue and is neutral at 0.5; rows 1 to 5 are
  // neutral at 0.25. The zero-filled initial table is not neutral, so all six rows must be
  // written.
  for (int i = 0; i < 256; ++i) {
    table[i] = 0.5f;
    for (int row = 1; row <= 5; ++row) table[row * 256 + i] = 0.25f;
  }
  float px[4] = {0.8f, 0.3f, 0.1f, 1.0f};
  hsl_curves_filter(table)->filter_rgba(px, 1);
  EXPECT_NEAR(px[0], 0.8f, 1e-4f);
  EXPECT_NEAR(px[1], 0.3f, 1e-4f);
  EXPECT_NEAR(px[2], 0.1f, 1e-4f);
  // 128 / 512 + 0.5 = 0.75, which is 0.25 above neutral and turns the hue by half a circle, so red
  // becomes cyan. The other rows keep their neutral values.
  for (int i = 0; i < 256; ++i) table[i] = 128.0f / 512.0f + 0.5f;
  float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  hsl_curves_filter(table)->filter_rgba(red, 1);
  EXPECT_NEAR(red[0], 0.0f, 1e-4f);
  EXPECT_NEAR(red[1], 1.0f, 1e-4f);
  EXPECT_NEAR(red[2], 1.0f, 1e-4f);
}

}  // namespace
}  // namespace photodoc
