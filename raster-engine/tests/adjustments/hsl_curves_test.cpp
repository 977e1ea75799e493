// HSL Curves: what each curve does to colours worked out by hand, where the
// curves are read, the adjustment's modes and steps, and the display
// filter of the same curves agreeing with the adjustment.

#include "raster-engine/adjustments/hsl_curves.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/hsl_curves_fn.h"
#include "raster-colour/hsl_hsv.h"
#include "raster-engine/compositor/hsl_curves.h"
#include "raster-engine/tests/adjustment_fixtures.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::Rgb;

// Starts from the identity, which is 0 for the hue shifts of curve 0 and 1 for the factors of the
// others, and sets all 256 entries of one curve. The result is then the same wherever on its axis
// the curve is read.
HSLCurvesParams filled(int curve, float value) {
  HSLCurvesParams p;
  std::fill_n(p.curves[curve], 256, value);
  return p;
}

Rgb row8(const HSLCurvesParams& p, Rgb in) { return testing::one_pixel(hsl_curves_row_fn, p, in); }

// H, S, L after the curves of a pixel given by H, S, L.
std::array<float, 3> through_hsl(const fast::HslCurvesSpec& spec, float h, float s, float l) {
  float rgb[3];
  fast::hsl_to_rgb_pixel(&rgb[0], &rgb[1], &rgb[2], h, s, l);
  // The row function works in place on separate channel pointers, so three neighbouring floats can
  // serve as a row of length 1.
  fast::hsl_curves_fn(spec)(&rgb[0], &rgb[1], &rgb[2], 1);
  std::array<float, 3> out;
  fast::rgb_to_hsl_pixel(&out[0], &out[1], &out[2], rgb[0], rgb[1], rgb[2]);
  return out;
}

TEST(HslCurves, each_curve_changes_what_it_names) {
  struct Case {
    const char* name;
    HSLCurvesParams params;
    Rgb in, out;
  };
  // Hue shifts count 256 to the turn, so 128 is half a turn. Doubling the saturation of (150, 100,
  // 100) keeps its lightness of 125 and widens the spread from 50 to 100, giving 175 and 75. At
  // full saturation the same lightness gives 250 and 0, which is where a factor of 50 must stop.
  // Red has lightness one half, so doubling it reaches white.
  const Case cases[] = {
      {"a hue shift of 128 turns red to cyan", filled(0, 128.0f), {255, 0, 0}, {0, 255, 255}},
      {"grey has no saturation to turn", filled(0, 128.0f), {90, 90, 90}, {90, 90, 90}},
      {"saturation by hue 0 removes colour", filled(1, 0.0f), {255, 0, 0}, {128, 128, 128}},
      {"lightness by hue 0 makes black", filled(2, 0.0f), {40, 200, 90}, {0, 0, 0}},
      {"saturation by lightness 2 saturates", filled(3, 2.0f), {150, 100, 100}, {175, 75, 75}},
      {"factors past full are clamped", filled(4, 50.0f), {150, 100, 100}, {250, 0, 0}},
      {"lightness by saturation 2 whitens a half-light colour", filled(5, 2.0f), {255, 0, 0}, {255, 255, 255}},
      {"identity curves change nothing", HSLCurvesParams(), {17, 130, 222}, {17, 130, 222}},
  };
  for (const Case& c : cases) EXPECT_EQ(row8(c.params, c.in), c.out) << c.name;
}

TEST(HslCurves, the_hue_axis_wraps_and_the_value_axes_end_at_entry_255) {
  std::array<float, 256> shift{};
  // A shift of 64 is a quarter turn. At hue position 255.5 the reader must blend entry 255 with
  // entry 0, giving (0 + 64) / 2 = 32; the expected hue passes 1 and so has a whole turn taken
  // off.
  shift[0] = 64.0f;
  fast::HslCurvesSpec spec;
  // The spec keeps a pointer to the table, so the array must outlive the functions made from it.
  // Curves left unset act as the identity.
  spec.curves[0] = shift.data();
  // Half way between entry 255 (no shift) and entry 0 (a quarter turn).
  auto out = through_hsl(spec, 255.5f / 256.0f, 0.8f, 0.5f);
  EXPECT_NEAR(out[0], 255.5f / 256.0f + 32.0f / 256.0f - 1.0f, 1e-5f);

  std::array<float, 256> by_lightness;
  by_lightness.fill(1.0f);
  by_lightness[254] = 0.5f;
  by_lightness[255] = 0.25f;
  fast::HslCurvesSpec lit;
  lit.curves[3] = by_lightness.data();
  float r = 1.0f, g = 1.0f, b = 1.0f;  // lightness 1 reads entry 255 alone
  // An axis that wrapped like hue would have a neighbour after entry 255; this one has none. White
  // has no colour to scale, so it must come back as exactly 1.
  fast::hsl_curves_fn(lit)(&r, &g, &b, 1);
  EXPECT_EQ(r, 1.0f);
  out = through_hsl(lit, 0.3f, 0.4f, 254.5f / 255.0f);
  // Position 254.5 blends 0.5 and 0.25 to 0.375. The tolerance is wide because this close to white
  // the channels differ very little, and saturation worked back from them magnifies rounding.
  EXPECT_NEAR(out[1], 0.4f * 0.375f, 2e-3f) << "between entries 254 and 255";

  fast::HslCurvesSpec none;
  out = through_hsl(none, 0.6f, 0.5f, 0.3f);
  EXPECT_NEAR(out[0], 0.6f, 1e-5f);
  EXPECT_NEAR(out[1], 0.5f, 1e-5f);
  EXPECT_NEAR(out[2], 0.3f, 1e-5f);
}

TEST(HslCurves, identity_within_a_ten_thousandth_adds_no_step) {
  HSLCurvesParams nearly;
  // Both changes are 0.00009 from the identity, just under the limit of 0.0001; the 1.0002 set
  // further down is over it.
  nearly.curves[0][10] = 0.00009f;
  nearly.curves[4][200] = 1.00009f;
  EXPECT_TRUE(hsl_curves_is_identity(nearly));
  nearly.curves[2][0] = 1.0002f;
  EXPECT_FALSE(hsl_curves_is_identity(nearly));
  // Put back so that the curves passed to the adjustment are within the limit again.
  nearly.curves[2][0] = 1.0f;
  AdjustScene s(Mode::Grayscale, 8);
  EXPECT_TRUE(hsl_curves(*s.doc, s.history, s.id, nearly)) << "identity curves return before the mode is asked";
  EXPECT_TRUE(s.history.steps.empty());
}

TEST(HslCurves, rgb_only_and_previews_follow_the_same_rules) {
  const HSLCurvesParams half_turn = filled(0, 128.0f);
  std::string err;
  // Indexed is refused here, although Hue/Saturation accepts it and works on the colour table.
  for (Mode mode : {Mode::Grayscale, Mode::Indexed, Mode::CMYK}) {
    AdjustScene s(mode, 8);
    EXPECT_FALSE(hsl_curves(*s.doc, s.history, s.id, half_turn, &err));
    EXPECT_EQ(err, "HSL Curves is available for RGB documents");
    IRect rect;
    std::vector<Plane8> planes;
    std::optional<Plane8> alpha;
    EXPECT_FALSE(hsl_curves_preview(*s.doc, s.id, half_turn, {}, &rect, &planes, &alpha, &err));
    EXPECT_EQ(err, "HSL Curves is available for RGB documents");
  }
  AdjustScene s(Mode::RGB, 8);
  // Starts out non-empty so that the identity preview can be seen to empty it.
  IRect rect{1, 1, 2, 2};
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  ASSERT_TRUE(hsl_curves_preview(*s.doc, s.id, HSLCurvesParams(), {}, &rect, &planes, &alpha));
  EXPECT_TRUE(rect.empty());
  EXPECT_TRUE(planes.empty()) << "identity curves preview nothing";
  // The region is 10 rows by 20 columns, which is why the comparison below reads row 9 and columns
  // 0 to 19.
  ASSERT_TRUE(hsl_curves_preview(*s.doc, s.id, half_turn, {0, 0, 10, 20}, &rect, &planes, &alpha, &err)) << err;
  EXPECT_EQ(rect, (IRect{0, 0, 10, 20}));
  // The preview is made before the adjustment changes the layer. Its planes must then equal what
  // the adjustment writes.
  ASSERT_TRUE(hsl_curves(*s.doc, s.history, s.id, half_turn, &err)) << err;
  EXPECT_EQ(s.history.undo_label(), "HSL Curves");
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(planes[c].row(9)[x], s.layer().planes[c].row(9)[x]);
}

TEST(HslCurves, the_display_filter_of_the_same_curves_agrees_with_the_adjustment) {
  HSLCurvesParams p;
  for (int i = 0; i < 256; ++i) {
    p.curves[0][i] = 40.0f * std::sin(static_cast<float>(i) * 0.05f);
    p.curves[1][i] = 0.6f + static_cast<float>(i) / 300.0f;
    p.curves[2][i] = 1.1f - static_cast<float>(i) / 1000.0f;
    p.curves[3][i] = 1.3f;
    p.curves[4][i] = 0.9f;
    p.curves[5][i] = 1.0f + static_cast<float>(i % 7) / 50.0f;
  }
  // Passing the first row hands over all six, as the rows of a two-dimensional array lie one after
  // another.
  const HslCurvesTable table = hsl_curves_table(p.curves[0]);
  EXPECT_EQ(table[6 * 256], 0.0f) << "rows 6 and 7 are not used";
  const ColorFilterRef filter = hsl_curves_filter(table);
  fast::HslCurvesSpec spec;
  for (int c = 0; c < 6; ++c) spec.curves[c] = p.curves[c];
  const fast::ColorRowFn fn = fast::hsl_curves_fn(spec);
  for (int i = 0; i < 300; ++i) {
    // The steps 17, 11 and 5 share no factor, so a colour would first repeat after 935 pixels and
    // the 300 here all differ.
    float px[4] = {static_cast<float>(i % 17) / 16.0f, static_cast<float>(i % 11) / 10.0f,
                   static_cast<float>(i % 5) / 4.0f, 1.0f};
    // The filter overwrites px, so the adjustment needs its own copy of the colour taken first.
    float r = px[0], g = px[1], b = px[2];
    filter->filter_rgba(px, 1);
    fn(&r, &g, &b, 1);
    EXPECT_NEAR(px[0], r, 1e-5f) << i;
    EXPECT_NEAR(px[1], g, 1e-5f) << i;
    EXPECT_NEAR(px[2], b, 1e-5f) << i;
  }
  // The temporary parameters live until the end of this statement, and the table is a value of its
  // own, so nothing dangles. A shift of 300 is cut to 128, held as 0.75.
  const HslCurvesTable clamped = hsl_curves_table(filled(0, 300.0f).curves[0]);
  EXPECT_EQ(clamped[0], 0.75f) << "the display holds shifts up to half a turn";
}

}  // namespace
}  // namespace photodoc::pixel_ops
