/*
 * Checks how an AreaFont, whose weight, style and spacings are strings, becomes the TextFont the
 * engine takes, and that the function from area_measure returns the engine's own advance for it.
 * The first test reads the converted fields and needs no font files. The second takes its expected
 * values through the same conversion, so it relies on the first for the conversion being right.
 */
#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/area_measure.h"

namespace svgscene {
namespace {

TEST(AreaMeasure, area_fonts_become_engine_requests) {
  struct WeightCase {
    const char* weight;
    std::int32_t expected;
  } weights[] = {{"", 400}, {"bold", 700}, {"bolder", 700}, {"700", 700}, {"300", 300}, {"lighter", 400}, {"-5", 400}};
  // Words and numbers are both accepted, while an empty, relative "lighter" or negative weight
  // ends up at 400.
  for (const WeightCase& c : weights) {
    AreaFont f;
    f.weight = c.weight;
    EXPECT_EQ(area_text_font(f).weight, c.expected) << c.weight;
  }
  AreaFont f;
  f.family = "";
  f.size = 20;
  f.style = "oblique";
  f.letter_spacing = "0.1em";
  f.word_spacing = "3pt";
  f.stretch = "condensed";
  f.variation_settings = "'wght' 650";
  f.hscale = 0.5;
  f.kerning = false;
  f.rtl = true;
  f.digits = 2;
  f.common_ligatures = false;
  f.discretionary_ligatures = true;
  const TextFont t = area_text_font(f);
  EXPECT_EQ(t.family, "Sans");
  EXPECT_EQ(t.size, 20);
  EXPECT_EQ(t.slant, 2);
  // Lengths come out in pixels: 0.1em of a size of 20 is 2, and 3pt at 96 pixels to 72 points is
  // 4.
  EXPECT_DOUBLE_EQ(t.letter_spacing, 2);
  EXPECT_DOUBLE_EQ(t.word_spacing, 4);
  EXPECT_EQ(t.width, 3);
  ASSERT_EQ(t.variations.size(), 1u);
  EXPECT_EQ(t.variations[0].value, 650);
  EXPECT_EQ(t.scale_x, 0.5);
  EXPECT_FALSE(t.kerning);
  EXPECT_EQ(t.bidi_level, 1);
  EXPECT_EQ(t.digits, 2);
  EXPECT_FALSE(t.ligatures);
  EXPECT_TRUE(t.discretionary_ligatures);
  EXPECT_EQ(area_text_font(AreaFont{}).slant, 0);
}

TEST(AreaMeasure, measures_advances_through_the_engine) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  TextEngine& engine = testing::shared_engine();
  const AreaMeasureFn measure = area_measure(engine);
  AreaFont f;
  f.family = "DejaVu Sans";
  f.size = 20;
  const double plain = measure("Wave AV", f);
  EXPECT_DOUBLE_EQ(plain, engine.measure("Wave AV", area_text_font(f)).advance);
  EXPECT_GT(plain, 50);
  // A combining accent, Arabic letters and possible ligatures, where adding up single characters
  // could differ from shaping the whole text.
  for (const char* text : {"Wave AV", "e\xCC\x81 \xD9\x85\xD8\xB1 12", "ffi office"}) {
    for (const char* spacing : {"", "2px", "-0.05em"}) {
      for (double scale : {1.0, 0.75}) {
        f.letter_spacing = spacing;
        f.word_spacing = spacing;
        f.hscale = scale;
        f.digits = 1;
        EXPECT_DOUBLE_EQ(measure(text, f), engine.measure(text, area_text_font(f)).advance) << text << spacing << scale;
      }
    }
  }
  // Starts from a new font, since the loops leave spacing, scale and digits changed.
  f = AreaFont{};
  f.family = "DejaVu Sans";
  f.size = 20;
  f.letter_spacing = "2px";
  // "Wave AV" has seven characters with its space, and each one gets the 2 pixels, the last
  // included.
  EXPECT_NEAR(measure("Wave AV", f), plain + 7 * 2, 1e-9);
  EXPECT_EQ(measure("", f), 0);
}

}  // namespace
}  // namespace svgscene
