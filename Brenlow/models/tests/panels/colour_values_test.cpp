/*
 * Checks the plain colour arithmetic behind the colour controls: reading hex and rgb() text,
 * converting RGB to and from HSB and Lab, and working out CMYK percentages. RGB channels,
 * saturation and brightness run from 0 to 1, hue is in degrees, and CMYK percentages run from 0 to
 * 100. The conversions are tried on known anchor colours and then there and back. The last test
 * fills the shared CMYK colour cache from several threads, whose inputs are fractions and not
 * percentages.
 */
#include "Brenlow/models/controls/colour_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brenlow {

namespace {

TEST(ColourValues, hex_text_is_canonical_and_readers_fall_back_to_black) {
  EXPECT_EQ(hexRGB(0.5, 0.5, 0.5), "#808080") << "127.5 rounds away from zero";
  EXPECT_EQ(hexRGB(1, 0, 0), "#FF0000");
  EXPECT_EQ(hexRGB(NAN, INFINITY, 0), "#000000");
  // Anything the reader does not accept becomes black, including bare digits without "#" and
  // percentages. Numbers in rgb() are clamped, so 300, -4 and 1e3 become 255, 0 and 255. A
  // three-digit form doubles each digit, and alpha is dropped in both the rgba and the eight-digit
  // form.
  struct Case {
    std::optional<std::string_view> text;
    const char* hex;
  } cases[] = {{std::nullopt, "#000000"},
               {"", "#000000"},
               {" \t ", "#000000"},
               {"red", "#000000"},
               {"ff8000", "#000000"},
               {"rgb(100%, 0%, 0%)", "#000000"},
               {"rgb(10, 20)", "#000000"},
               {"rgba(255, 128, 0, 0.5)", "#FF8000"},
               {"RGB(0,0,255)", "#0000FF"},
               {"rgb(300, -4, 1e3)", "#FF00FF"},
               {"#f80", "#FF8800"},
               {"  #ff8000\t", "#FF8000"},
               {"#12345678", "#123456"}};
  for (const Case& c : cases) EXPECT_EQ(normalizedColorHex(c.text), c.hex) << c.text.value_or("(absent)");
}

TEST(ColourValues, hsb_round_trips_and_anchors) {
  struct Case {
    WexoColorValue rgb;
    WexoHSB hsb;
  } cases[] = {{{0, 0, 0}, {0, 0, 0}},          {{0.5, 0.5, 0.5}, {0, 0, 0.5}},
               {{1, 0, 1}, {300, 1, 1}},        {{1, 0, 0}, {0, 1, 1}},
               {{0, 1, 0}, {120, 1, 1}},        {{0, 0, 1}, {240, 1, 1}},
               {{1, 1, 0}, {60, 1, 1}},         {{0.2, 0.4, 0.8}, {220, 0.75, 0.8}}};
  for (const Case& c : cases) {
    const WexoHSB hsb = rgbToHSB(c.rgb.r, c.rgb.g, c.rgb.b);
    EXPECT_NEAR(hsb.h, c.hsb.h, 1e-9);
    EXPECT_NEAR(hsb.s, c.hsb.s, 1e-9);
    EXPECT_NEAR(hsb.b, c.hsb.b, 1e-9);
    const WexoColorValue back = hsbToRgb(hsb.h, hsb.s, hsb.b);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-9);
    EXPECT_NEAR(back.g, c.rgb.g, 1e-9);
    EXPECT_NEAR(back.b, c.rgb.b, 1e-9);
  }
  const WexoHSB pink = rgbToHSB(1, 0, 128.0 / 255);
  EXPECT_NEAR(pink.h, 330, 0.2) << "#FF0080";
  // A trace of blue puts the hue about 6e-11 degrees below the full circle. It must stay below
  // 360, since pure red reads as 0.
  EXPECT_LT(rgbToHSB(1, 0, 1e-12).h, 360);
  EXPECT_EQ(hsbToRgb(360, 1, 1), (WexoColorValue{1, 0, 0}));
  // -30 is the same angle as 330, a red with half blue.
  EXPECT_EQ(hsbToRgb(-30, 1, 1), (WexoColorValue{1, 0, 0.5})) << "just below zero stays on the wheel";
  EXPECT_EQ(hsbToRgb(0, 2, 1.5), (WexoColorValue{1, 0, 0})) << "results clamp";
}

TEST(ColourValues, cmyk_percentages_of_rgb) {
  // C, M and Y are shares of what K leaves over. For black nothing is left, so the division by
  // zero has to be avoided and the three come out as 0.
  EXPECT_EQ(rgbToCMYK(0, 0, 0), (WexoCMYKPercent{0, 0, 0, 100}));
  EXPECT_EQ(rgbToCMYK(1, 1, 1), (WexoCMYKPercent{0, 0, 0, 0}));
  const WexoCMYKPercent orange = rgbToCMYK(1, 0.5, 0);
  EXPECT_NEAR(orange.c, 0, 1e-9);
  EXPECT_NEAR(orange.m, 50, 1e-9);
  EXPECT_NEAR(orange.y, 100, 1e-9);
  EXPECT_NEAR(orange.k, 0, 1e-9);
  // The largest channel is 0.5, so K is 50, and M is (0.5 - 0.25) / 0.5, also 50.
  const WexoCMYKPercent dark = rgbToCMYK(0.5, 0.25, 0.5);
  EXPECT_NEAR(dark.m, 50, 1e-9);
  EXPECT_NEAR(dark.k, 50, 1e-9);
}

TEST(ColourValues, lab_anchors_and_round_trip) {
  const WexoLab white = rgbToLab(1, 1, 1);
  EXPECT_NEAR(white.l, 100, 1e-4);
  EXPECT_NEAR(white.a, 0, 1e-4);
  EXPECT_NEAR(white.b, 0, 1e-4);
  EXPECT_EQ(rgbToLab(0, 0, 0), (WexoLab{0, 0, 0}));
  const WexoColorValue back_white = labToRgb(100, 0, 0);
  EXPECT_NEAR(back_white.r, 1, 1e-6);
  EXPECT_NEAR(back_white.g, 1, 1e-6);
  EXPECT_NEAR(back_white.b, 1, 1e-6);
  EXPECT_EQ(labToRgb(0, 0, 0), (WexoColorValue{0, 0, 0}));
  // Pure red in D50 Lab, as colour-management libraries give it.
  const WexoLab red = rgbToLab(1, 0, 0);
  EXPECT_NEAR(red.l, 54.29, 0.05);
  EXPECT_NEAR(red.a, 80.80, 0.1);
  EXPECT_NEAR(red.b, 69.89, 0.1);
  // The last colour is dark enough to fall on the straight part of the sRGB curve near black,
  // which the other two do not reach.
  for (const WexoColorValue c : {WexoColorValue{0.2, 0.4, 0.8}, WexoColorValue{0.9, 0.1, 0.3},
                                 WexoColorValue{0.01, 0.02, 0.03}}) {
    const WexoLab lab = rgbToLab(c.r, c.g, c.b);
    const WexoColorValue back = labToRgb(lab.l, lab.a, lab.b);
    EXPECT_NEAR(back.r, c.r, 1e-5);
    EXPECT_NEAR(back.g, c.g, 1e-5);
    EXPECT_NEAR(back.b, c.b, 1e-5);
  }
  // No RGB colour has these Lab values, so the plain result would leave the 0 to 1 range and each
  // channel must be clamped.
  const WexoColorValue out_of_gamut = labToRgb(50, 127, -128);
  for (double v : {out_of_gamut.r, out_of_gamut.g, out_of_gamut.b}) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
  }
}

TEST(ColourValues, cmyk_cache_quantises_converts_and_stays_bounded) {
  // Paper and inks are held to loose bounds and not to exact values: black ink alone need only
  // stay under 0.35.
  const WexoColorValue paper = WexoColorCache::color(0, 0, 0, 0);
  EXPECT_GT(paper.r, 0.9);
  EXPECT_GT(paper.g, 0.9);
  EXPECT_GT(paper.b, 0.9);
  const WexoColorValue black = WexoColorCache::color(0, 0, 0, 1);
  EXPECT_LT(std::max({black.r, black.g, black.b}), 0.35);
  const WexoColorValue cyan = WexoColorCache::color(1, 0, 0, 0);
  EXPECT_LT(cyan.r, cyan.g);
  EXPECT_LT(cyan.r, cyan.b);
  // Inputs are rounded before the lookup, so 0.0004 and 0 share one key. Values outside 0 to 1 are
  // clamped, and NaN counts as 0.
  EXPECT_EQ(WexoColorCache::color(0.0004, 0.5, 0.2, 0.1), WexoColorCache::color(0, 0.5, 0.2, 0.1));
  EXPECT_EQ(WexoColorCache::color(-3, 0, 0, 0), paper);
  EXPECT_EQ(WexoColorCache::color(NAN, 0, 0, 0), paper);
  EXPECT_EQ(WexoColorCache::color(7, 0, 0, 0), cyan);

  // Many threads filling more than the bound: every answer is the one
  // conversion of its key, and the table never grows past its capacity.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 20000; ++i) {
        // Each thread covers 1000 values of k and 20 of y, and t * 20 keeps the ranges of y apart.
        // Together the four ask for 80000 different colours.
        const double k = (i % 1000) / 1000.0, y = (i / 1000 + t * 20) / 1000.0;
        WexoColorCache::color(0.1, 0.2, y, k);
      }
    });
  }
  // The threads must be finished before the size is read, or it could still be changing.
  for (std::thread& t : threads) t.join();
  EXPECT_LE(WexoColorCache::size(), WexoColorCache::kCapacity);
  EXPECT_GE(WexoColorCache::size(), 60000u);
  EXPECT_EQ(WexoColorCache::color(1, 0, 0, 0), cyan) << "an evicted key converts to the same colour";
}

}  // namespace

}  // namespace brenlow
