/*
 * Checks how a colour is split for a picker with a slider and a square field, and the pictures
 * drawn for both. An axis spec takes one component as the fixed value for the slider and lays two
 * others across the field as x and y; its make function turns the three back into a colour. Slider
 * and field positions run from 0 to 1 and are converted to and from component values. The image
 * functions draw from the same spec and keep their pictures under a key of rounded values, so
 * nearby colours can share one.
 */
#include "Brenlow/models/controls/WexoAxisSpec.h"

#include <gtest/gtest.h>

#include "Brenlow/models/controls/WexoAxisImages.h"
#include "Brenlow/models/controls/WexoColorTabField.h"

namespace brenlow {

namespace {

TEST(AxisSpec, raw_texts_walk_every_axis_both_ways) {
  ASSERT_EQ(allColorAxes().size(), 9u);
  for (WexoColorAxis axis : allColorAxes()) EXPECT_EQ(colorAxisFromRaw(rawText(axis)), axis) << rawText(axis);
  EXPECT_EQ(rawText(WexoColorAxis::labB), "labB");
  // Names match with their exact case, so "Hue" is refused although the hue axis exists.
  EXPECT_FALSE(colorAxisFromRaw("Hue").has_value());
  EXPECT_FALSE(colorAxisFromRaw("").has_value());
  EXPECT_EQ(colorTabFieldAt(0), WexoColorTabField::h);
  EXPECT_EQ(colorTabFieldAt(5), WexoColorTabField::bBlue);
  EXPECT_EQ(colorTabFieldAt(13), WexoColorTabField::hex);
  // Valid positions run from 0 to 13; those on either side give no field rather than the nearest
  // one.
  EXPECT_FALSE(colorTabFieldAt(14).has_value());
  EXPECT_FALSE(colorTabFieldAt(-1).has_value());
}

// Each axis of orange (hue 30, saturation 1, brightness 1): what is fixed,
// what runs across the field, and that `make` at the current point gives
// the current colour back.
TEST(AxisSpec, every_axis_places_the_current_colour_and_makes_it_again) {
  const WexoColorValue orange = hsbToRgb(30, 1, 1);
  const WexoLab lab = rgbToLab(orange.r, orange.g, orange.b);
  struct Case {
    WexoColorAxis axis;
    double fixed, x, y;
    // Orange is red 1, green 0.5, blue 0. On the red axis the fixed value is thus 1, with blue 0
    // as x and green 0.5 as y.
    WexoAxisRange fixedRange;
  } cases[] = {{WexoColorAxis::hue, 30, 1, 1, {0, 360}},
               {WexoColorAxis::sat, 1, 30, 1, {0, 1}},
               {WexoColorAxis::bri, 1, 30, 1, {0, 1}},
               {WexoColorAxis::red, 1, 0, 0.5, {0, 1}},
               {WexoColorAxis::green, 0.5, 0, 1, {0, 1}},
               {WexoColorAxis::blue, 0, 1, 0.5, {0, 1}},
               {WexoColorAxis::labL, lab.l, lab.a, lab.b, {0, 100}},
               {WexoColorAxis::labA, lab.a, lab.b, lab.l, {-128, 127}},
               {WexoColorAxis::labB, lab.b, lab.a, lab.l, {-128, 127}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawText(c.axis)));
    const WexoAxisSpec spec = WexoAxisSpec::of(c.axis, 30, 1, 1);
    EXPECT_NEAR(spec.fixed, c.fixed, 1e-9);
    EXPECT_NEAR(spec.x, c.x, 1e-9);
    EXPECT_NEAR(spec.y, c.y, 1e-9);
    EXPECT_EQ(spec.fixedRange.lower, c.fixedRange.lower);
    EXPECT_EQ(spec.fixedRange.upper, c.fixedRange.upper);
    const WexoColorValue made = spec.make(spec.fixed, spec.x, spec.y);
    // The tolerance is wider than for the placement above, because the Lab axes go through the
    // colour conversion twice.
    EXPECT_NEAR(made.r, orange.r, 1e-5);
    EXPECT_NEAR(made.g, orange.g, 1e-5);
    EXPECT_NEAR(made.b, orange.b, 1e-5);
  }
  // A Lab value passed in is used as given instead of being worked out from hue, saturation and
  // brightness.
  const WexoAxisSpec exact = WexoAxisSpec::of(WexoColorAxis::labL, 30, 1, 1, WexoLab{42, 10, -20});
  EXPECT_EQ(exact.fixed, 42);
  EXPECT_EQ(exact.x, 10);
  EXPECT_EQ(exact.y, -20);
  // Components outside the range are clamped: red 2 becomes 1, blue -1 becomes 0, and green stays
  // 0.5.
  EXPECT_EQ(WexoAxisSpec::of(WexoColorAxis::red, 0, 0, 1).make(2, -1, 0.5), (WexoColorValue{1, 0.5, 0}));
}

TEST(AxisSpec, slider_runs_hue_downwards_and_other_maxima_at_the_top) {
  const WexoAxisSpec hue = WexoAxisSpec::of(WexoColorAxis::hue, 90, 1, 1);
  EXPECT_EQ(hue.sliderValue(0), 0);
  EXPECT_EQ(hue.sliderValue(1), 360);
  // Hue grows downwards, so 90 of 360 lies a quarter of the way down. The other axes are turned
  // over, with their maximum at position 0.
  EXPECT_EQ(hue.sliderFraction(90), 0.25);
  const WexoAxisSpec lightness = WexoAxisSpec::of(WexoColorAxis::labL, 0, 0, 0.5);
  EXPECT_EQ(lightness.sliderValue(0), 100) << "a press at the top picks L 100";
  EXPECT_EQ(lightness.sliderValue(1), 0);
  EXPECT_EQ(lightness.sliderValue(-3), 100) << "positions clamp";
  EXPECT_EQ(lightness.sliderFraction(100), 0);
  EXPECT_EQ(lightness.sliderFraction(250), 0) << "clamped";
  WexoAxisSpec empty = hue;
  // A range of zero width has no fraction to compute, so the answer is 0 instead of a division by
  // zero.
  empty.fixedRange = {5, 5};
  EXPECT_EQ(empty.sliderFraction(7), 0);

  const WexoAxisSpec red = WexoAxisSpec::of(WexoColorAxis::red, 0, 1, 1);
  const auto [blue, green] = red.fieldPick(0, 0);
  EXPECT_EQ(blue, 0) << "top-left picks blue 0";
  EXPECT_EQ(green, 1) << "and green 1";
  // Positions beyond the edge are clamped first. Saturation takes 1 from 1.5; the vertical 1.2
  // becomes 1, the bottom edge, where brightness is 0.
  const auto [s, b] = hue.fieldPick(1.5, 1.2);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(b, 0);
}

TEST(AxisSpec, field_marker_turns_black_only_above_brightness_055) {
  EXPECT_FALSE(WexoAxisSpec::of(WexoColorAxis::hue, 0, 0, 0.2).markerIsBlack());
  // The limit itself still gives the light marker, as the comparison is strict.
  EXPECT_FALSE(WexoAxisSpec::of(WexoColorAxis::hue, 0, 0, 0.55).markerIsBlack());
  EXPECT_TRUE(WexoAxisSpec::of(WexoColorAxis::hue, 0, 0, 0.56).markerIsBlack());
  const auto [fx, fy] = WexoAxisSpec::of(WexoColorAxis::sat, 90, 0.3, 0.8).fieldMarker();
  EXPECT_DOUBLE_EQ(fx, 0.25);
  // The marker's y is the brightness itself, counted from the bottom, whereas fieldPick counts its
  // y from the top.
  EXPECT_DOUBLE_EQ(fy, 0.8);
}

TEST(AxisImages, hue_field_shows_saturation_across_and_brightness_up) {
  const auto image = WexoAxisImages::field(WexoAxisSpec::of(WexoColorAxis::hue, 0, 0.5, 0.5));
  ASSERT_EQ(image->width, 128);
  ASSERT_EQ(image->height, 128);
  ASSERT_EQ(image->rgbx.size(), 128u * 128 * 4);
  // Rows are stored from the top down with four bytes to a pixel, so the index is (row * 128 +
  // col) * 4.
  auto pixel = [&](int col, int row) { return &image->rgbx[(static_cast<std::size_t>(row) * 128 + col) * 4]; };
  const std::uint8_t* top_right = pixel(127, 0);
  // The last column's centre is 127.5 / 128, about 0.996, which gives 254 rather than 255.
  EXPECT_GE(top_right[0], 253) << "pixel centres, truncated";
  EXPECT_LE(top_right[1], 2);
  EXPECT_EQ(top_right[3], 255);
  const std::uint8_t* top_left = pixel(0, 0);
  EXPECT_GT(top_left[1], 250) << "saturation near 0 is white at the top";
  const std::uint8_t* bottom = pixel(64, 127);
  EXPECT_LE(bottom[0], 2) << "brightness near 0 at the bottom";

  const auto slider = WexoAxisImages::slider(WexoAxisSpec::of(WexoColorAxis::hue, 0, 1, 1));
  ASSERT_EQ(slider->width, 4);
  ASSERT_EQ(slider->height, 256);
  EXPECT_EQ(slider->rgbx[0], 255) << "hue 0 at the top is red";
  // Row 128 of 256, with four pixels to a row and four bytes to a pixel.
  const std::uint8_t* middle = &slider->rgbx[128 * 4 * 4];
  EXPECT_LE(middle[0], 5) << "hue 180 in the middle is cyan";
  EXPECT_GE(middle[1], 250);
  const auto l_slider = WexoAxisImages::slider(WexoAxisSpec::of(WexoColorAxis::labL, 0, 0, 0.5));
  EXPECT_GT(l_slider->rgbx[0], 250) << "L 100 at the top";
}

TEST(AxisImages, quantised_keys_share_pictures_and_tables_stay_bounded) {
  const WexoAxisSpec a = WexoAxisSpec::of(WexoColorAxis::hue, 100, 0.2, 0.3);
  const WexoAxisSpec b = WexoAxisSpec::of(WexoColorAxis::hue, 100.1, 0.9, 0.9);
  // Values are cut into 512 steps over their range: 100 / 360 * 512 is 142.2, and hue 100.1 gives
  // 142.4, hence the same key. Saturation and brightness are left out, since the field shows all
  // of them.
  EXPECT_EQ(WexoAxisImages::fieldKey(a), "hue|142");
  EXPECT_EQ(WexoAxisImages::field(a), WexoAxisImages::field(b)) << "same axis and fixed step";
  EXPECT_NE(WexoAxisImages::sliderKey(a), WexoAxisImages::sliderKey(b));
  // Zero on a range from -128 to 127 lies 128 / 255 of the way along, which is step 257.
  EXPECT_EQ(WexoAxisImages::sliderKey(WexoAxisSpec::of(WexoColorAxis::labA, 0, 0, 0)), "labA|257|0");

  // Each q falls on a step of its own, so every round asks for a new picture. The table may go one
  // past its limit but must not keep growing.
  for (int q = 0; q < 200; ++q) {
    WexoAxisImages::field(WexoAxisSpec::of(WexoColorAxis::bri, 0, 0, q / 512.0));
    EXPECT_LE(WexoAxisImages::fieldCount(), WexoAxisImages::kFieldLimit + 1);
  }
  for (int q = 0; q < 400; ++q) {
    WexoAxisImages::slider(WexoAxisSpec::of(WexoColorAxis::sat, q * 360.0 / 512, 0, 1));
    EXPECT_LE(WexoAxisImages::sliderCount(), WexoAxisImages::kSliderLimit + 1);
  }
  EXPECT_GE(WexoAxisImages::sliderCount(), 1u);
}

}  // namespace

}  // namespace brenlow
