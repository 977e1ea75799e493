// Color Wheels: the tone curves and weights on levels worked out by hand,
// the chroma stage, and which modes take which stages.

#include "raster-engine/adjustments/color_wheels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "raster-engine/tests/adjustment_fixtures.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::Rgb;

// Sends one pixel through the tone curves and the chroma stage together, unlike the table checks,
// which see the curves alone.
Rgb row8(const ColorWheelsParams& p, Rgb in) { return testing::one_pixel(color_wheels_row_fn, p, in); }

// Expected output of one curve: channel 0, 1 or 2 for red, green or blue, the level going in and
// the value coming out.
struct Entry {
  int channel, level, value;
};

TEST(ColorWheels, the_tone_curves_give_the_worked_levels) {
  ColorWheelsParams exposure;
  // Index 3 is the global wheel; 0, 1 and 2 are shadows, midtones and highlights.
  exposure.exp[3] = 1;
  ColorWheelsParams warm;
  warm.temp = 100;
  ColorWheelsParams red;
  // A full push towards red adds 0.25 to red and takes half as much from the other two, so 128
  // becomes 192 in red and 96 in green and blue.
  red.y[3] = 1;
  ColorWheelsParams contrast;
  contrast.contrast = 2;
  // Values move away from the pivot: 128 / 255 = 0.502 becomes 0.4 + 2 * 0.102 = 0.604, level 154,
  // while anything at or below 0.2 ends at 0.
  contrast.pivot = 0.4;
  ColorWheelsParams lifted;
  // Half of the offset is added to every level: 0.2 of the range is 51 levels, so 204 is the first
  // to reach 255.
  lifted.black_ofs = 0.4;
  ColorWheelsParams tinted;
  // A tint of -100 takes 0.25 from green alone, which moves 255 down to 191.
  tinted.tint = -100;
  ColorWheelsParams clamped;
  clamped.exp[3] = 9;  // acts as 4
  struct Case {
    const char* name;
    ColorWheelsParams params;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      {"one stop doubles", exposure, {{0, 64, 128}, {1, 127, 254}, {2, 128, 255}, {0, 200, 255}, {1, 0, 0}}},
      {"temperature 100", warm, {{0, 0, 64}, {2, 255, 191}, {1, 0, 0}, {1, 255, 255}}},
      {"global wheel towards red", red, {{0, 128, 192}, {1, 128, 96}, {2, 128, 96}}},
      {"contrast 2 about 0.4", contrast, {{0, 64, 26}, {1, 128, 154}, {2, 178, 254}, {0, 51, 0}, {0, 20, 0}}},
      {"black offset 0.4", lifted, {{0, 0, 51}, {1, 100, 151}, {2, 204, 255}, {2, 250, 255}}},
      {"tint -100 takes green away", tinted, {{1, 64, 0}, {1, 255, 191}, {0, 64, 64}}},
      {"exposure beyond 4 stops acts as 4", clamped, {{0, 15, 240}, {0, 16, 255}}},
  };
  for (const Case& c : cases) {
    const TableSet lut = color_wheels_lut(c.params);
    const std::uint8_t* tables[3] = {lut.r, lut.g, lut.b};
    for (const Entry& e : c.entries)
      EXPECT_EQ(tables[e.channel][e.level], e.value) << c.name << ": channel " << e.channel << " at " << e.level;
  }
  EXPECT_EQ(row8(red, {128, 128, 128}), (Rgb{192, 96, 96}));
}

TEST(ColorWheels, the_ranges_split_shadows_midtones_and_highlights) {
  // With both splits at 0.15 the shadows fade out around 0.3 and the
  // highlights in around 0.7; a midtones wheel shows the midtones weight.
  ColorWheelsParams mids;
  // The luma value is divided by four to give the offset, hence 0.1 in each channel of row 1 of
  // the offsets.
  mids.luma[1] = 0.4;  // +0.1 on every channel, times the midtones weight
  mids.range[0] = mids.range[2] = 0.15;
  double offsets[4][3];
  color_wheels_offsets(mids, offsets);
  EXPECT_DOUBLE_EQ(offsets[1][0], 0.1);
  struct Level {
    double v, midtones;
  };
  // Subtracting the input leaves the offset times its weight. The weight is half at the two
  // crossings, 0.3 and 0.7, so 0.05 is added there, and nothing near black and white.
  for (const Level& l : {Level{0.1, 0}, Level{0.3, 0.5}, Level{0.5, 1}, Level{0.7, 0.5}, Level{0.9, 0}})
    EXPECT_NEAR(color_wheels_channel_value(mids, offsets, 1, l.v) - l.v, 0.1 * l.midtones, 1e-12) << l.v;
  ColorWheelsParams other = mids;
  other.range[1] = 0.4;
  EXPECT_TRUE(color_wheels_lut(other) == color_wheels_lut(mids)) << "the middle range is carried but not read";
}

TEST(ColorWheels, the_chroma_stage_scales_saturation_and_turns_hue) {
  ColorWheelsParams grey;
  grey.sat[3] = 0;
  // Saturation leaves the tone tables untouched, so a grade that only removes colour has identity
  // tables and still must not be skipped as a whole.
  EXPECT_TRUE(tables_are_identity(color_wheels_lut(grey)));
  EXPECT_FALSE(color_wheels_chroma_is_identity(grey));
  EXPECT_FALSE(color_wheels_grade_is_identity(grey));
  // Without saturation each channel becomes the luma: 0.299 * 200 + 0.587 * 100 + 0.114 * 40 =
  // 123.
  EXPECT_EQ(row8(grey, {200, 100, 40}), (Rgb{123, 123, 123}));

  float m[9];
  ColorWheelsParams turn;
  turn.hue = 180;
  color_wheels_chroma_matrix(turn, m);
  // Half a turn sends each channel to twice the luma minus itself. With the weights 0.213, 0.715
  // and 0.072 red's row starts with 2 * 0.213 - 1 = -0.574. Each row adds up to 1, so greys keep
  // their value.
  const float want[9] = {-0.574f, 1.43f, 0.144f, 0.426f, 0.43f, 0.144f, 0.426f, 1.43f, -0.856f};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], want[i], 1e-6f) << i;
  ColorWheelsParams none;
  color_wheels_chroma_matrix(none, m);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f) << i;

  // The shadows saturation only acts on dark pixels.
  ColorWheelsParams dark_grey;
  dark_grey.sat[0] = 0;
  // The luma is 0.299 * 40 + 0.701 * 10 = 19, dark enough for the shadows weight to act in full.
  // The bright pixel below gets none of it and keeps its colour.
  EXPECT_EQ(row8(dark_grey, {40, 10, 10}), (Rgb{19, 19, 19}));
  EXPECT_EQ(row8(dark_grey, {250, 200, 200}), (Rgb{250, 200, 200}));
  // The float function follows the bytes.
  const fast::ColorRowFn fn = color_wheels_float(dark_grey);
  float r = 40 / 255.0f, g = 10 / 255.0f, b = 10 / 255.0f;
  fn(&r, &g, &b, 1);
  // The bytes are rounded and the floats are not, so they may differ by half a level and a little
  // more.
  EXPECT_NEAR(r * 255.0f, 19.0f, 0.6f);
  EXPECT_NEAR(g * 255.0f, 19.0f, 0.6f);
  // The grade made once for many rows gives the row function's bytes.
  ColorWheelsParams graded = dark_grey;
  graded.hue = 40;
  graded.temp = 30;
  graded.x[1] = 0.3;
  const fast::ByteRowFn once = color_wheels_byte_fn(graded);
  // Red climbs while green falls and blue stays at 90, so the comparison passes through dark,
  // middle and light tones with changing hues.
  for (int level = 0; level < 256; level += 15) {
    std::array<std::uint8_t, 3> a = {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(255 - level), 90};
    std::array<std::uint8_t, 3> b = a;
    color_wheels_row_fn(graded, &a[0], &a[1], &a[2], 1);
    once(&b[0], &b[1], &b[2], 1);
    EXPECT_EQ(a, b) << level;
  }
}

TEST(ColorWheels, modes_take_the_stages_they_can) {
  ColorWheelsParams warm;
  warm.temp = 100;
  warm.sat[3] = 0.5;

  AdjustScene grey(Mode::Grayscale, 8);
  AdjustScene grey_before(Mode::Grayscale, 8);
  grey.layer().planes[0].row(0)[0] = 0;
  grey.layer().planes[0].row(0)[1] = 255;
  ASSERT_TRUE(color_wheels(*grey.doc, grey.history, grey.id, warm));
  EXPECT_EQ(grey.history.undo_label(), "Color Wheels");
  // A single plane cannot take three curves, so they are mixed by luma weight. At black only red
  // is lifted, to 64, and 0.299 * 64 = 19. At white only blue drops, by 64, and 255 - 0.114 * 64 =
  // 248.
  EXPECT_EQ(grey.layer().planes[0].row(0)[0], 19) << "the mixed table of the tonal stage";
  EXPECT_EQ(grey.layer().planes[0].row(0)[1], 248);

  AdjustScene indexed(Mode::Indexed, 8);
  const ColorTable before = indexed.doc->color_table;
  // The last argument replaces the default History label.
  ASSERT_TRUE(color_wheels(*indexed.doc, indexed.history, indexed.id, warm, nullptr, "Grade"));
  EXPECT_EQ(indexed.history.undo_label(), "Grade");
  for (int k = 0; k < 256; k += 17) {
    // A table entry is a full colour, so it takes both stages, the halved saturation included,
    // just as an RGB pixel does.
    const Rgb want = row8(warm, {before.r[k], before.g[k], before.b[k]});
    EXPECT_EQ((Rgb{indexed.doc->color_table.r[k], indexed.doc->color_table.g[k], indexed.doc->color_table.b[k]}), want);
  }

  std::string err;
  for (Mode mode : {Mode::CMYK, Mode::Lab}) {
    AdjustScene s(mode, 8);
    // The identity check comes before the mode check: an unsupported mode is refused only when
    // there is something to do.
    EXPECT_TRUE(color_wheels(*s.doc, s.history, s.id, ColorWheelsParams(), &err)) << "an identity grade is no error";
    EXPECT_FALSE(color_wheels(*s.doc, s.history, s.id, warm, &err));
    EXPECT_EQ(err, "Color Wheels is available for RGB, Grayscale, Indexed and Multichannel documents");
    EXPECT_TRUE(s.history.steps.empty());
  }
}

}  // namespace
}  // namespace photodoc::pixel_ops
