// Selective Color: family memberships and the changes of the relative and
// absolute methods on colours worked out by hand, the float function
// agreeing with the 8-bit one, and the modes it refuses.

#include "raster-engine/adjustments/selective_color.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "raster-engine/tests/adjustment_fixtures.h"

namespace photodoc::pixel_ops {
namespace {

using testing::AdjustScene;
using testing::Rgb;

// Runs the 8-bit row function over a row of a single pixel, so a case can be written as one colour
// in and one out.
Rgb row8(const SelectiveColorParams& p, Rgb in) { return testing::one_pixel(selective_color_row_u8, p, in); }

// Sets the cyan, magenta, yellow and black amounts of one family. The other families keep their
// defaults, which count as no change.
SelectiveColorParams one(int family, std::array<int, 4> cmyk, bool relative) {
  SelectiveColorParams p;
  for (int i = 0; i < 4; ++i) p.adjust[family][i] = cmyk[static_cast<std::size_t>(i)];
  p.relative = relative;
  return p;
}

TEST(SelectiveColor, families_weigh_a_pixel_by_how_strongly_it_belongs) {
  struct Case {
    Rgb px;
    std::array<float, 9> weights;  // reds, yellows, greens, cyans, blues, magentas, whites, neutrals, blacks
  };
  // With the channels sorted, the primary weighs max - mid and the secondary mid - min: (255, 200,
  // 0) is 55 red and 200 yellow. Whites weigh 2 * min - 255, blacks 255 - 2 * max, and neutrals
  // 255 less the distances of max and min from 127.5. For (200, 200, 200) that gives whites 145
  // and neutrals 255 - 72.5 - 72.5 = 110.
  const Case cases[] = {
      {{255, 0, 0}, {255, 0, 0, 0, 0, 0, 0, 0, 0}},     {{200, 200, 200}, {0, 0, 0, 0, 0, 0, 145, 110, 0}},
      {{255, 200, 0}, {55, 200, 0, 0, 0, 0, 0, 0, 0}},  {{0, 100, 60}, {0, 0, 40, 60, 0, 0, 0, 127.5f - 27.5f, 55}},
      {{128, 128, 128}, {0, 0, 0, 0, 0, 0, 1, 254, 0}}, {{127, 127, 127}, {0, 0, 0, 0, 0, 0, 0, 254, 1}},
      {{255, 255, 255}, {0, 0, 0, 0, 0, 0, 255, 0, 0}}, {{0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 255}},
  };
  for (const Case& c : cases)
    for (int f = 0; f < 9; ++f) {
      const float w = selective_color_family_weight(f, c.px[0], c.px[1], c.px[2]);
      // A weight at or below zero means the pixel is outside the family, so negative results are
      // compared as 0.
      EXPECT_FLOAT_EQ(std::max(w, 0.0f), c.weights[static_cast<std::size_t>(f)])
          << "family " << f << " of " << c.px[0] << ", " << c.px[1] << ", " << c.px[2];
    }
}

TEST(SelectiveColor, amounts_move_the_pixels_of_their_families) {
  struct Case {
    const char* name;
    SelectiveColorParams params;
    Rgb in, out;
  };
  // Cyan, magenta and yellow each move one channel, red, green and blue in turn; black moves all
  // three. A positive amount darkens. The relative neutral case works out as 0.5 x 55 / 255 x 110,
  // about 12, so green goes from 200 to 212, against 224 for the absolute one. Relative white
  // stays put because 1 - v is 0.
  const Case cases[] = {
      {"reds cyan +100 absolute empties red", one(kReds, {100, 0, 0, 0}, false), {255, 0, 0}, {0, 0, 0}},
      {"reds cyan -100 cannot pass full red", one(kReds, {-100, 0, 0, 0}, false), {255, 0, 0}, {255, 0, 0}},
      {"reds leave a pixel outside the family", one(kReds, {100, 100, 100, 100}, false), {0, 0, 255}, {0, 0, 255}},
      {"whites black +100 absolute makes white black", one(kWhites, {0, 0, 0, 100}, false), {255, 255, 255}, {0, 0, 0}},
      {"whites black +100 relative leaves white", one(kWhites, {0, 0, 0, 100}, true), {255, 255, 255}, {255, 255, 255}},
      // Neutrals weigh (200, 200, 200) at 110; magenta -50 would add half of
      // full green, but a change stops at the 55 / 255 left: 110 x 55 / 255.
      {"neutrals magenta -50 absolute", one(kNeutrals, {0, -50, 0, 0}, false), {200, 200, 200}, {200, 224, 200}},
      // Relative: the change is scaled by 1 - v = 55 / 255 first.
      {"neutrals magenta -50 relative", one(kNeutrals, {0, -50, 0, 0}, true), {200, 200, 200}, {200, 212, 200}},
      {"an amount of 150 acts as 100", one(kReds, {150, 0, 0, 0}, false), {255, 0, 0}, {0, 0, 0}},
      {"an amount of -150 acts as -100", one(kBlacks, {0, 0, 0, -150}, false), {0, 0, 0}, {255, 255, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(row8(c.params, c.in), c.out) << c.name;
}

TEST(SelectiveColor, the_float_function_agrees_with_the_bytes_on_byte_values) {
  SelectiveColorParams p;
  for (int f = 0; f < 9; ++f)
    for (int i = 0; i < 4; ++i) p.adjust[f][i] = (f * 37 + i * 23) % 121 - 60;
  // The amounts set above spread over -60 to 60 and differ between families, for instance -60 for
  // family 0, cyan, and -47 for family 3, magenta. Both methods run on the same set.
  for (bool relative : {false, true}) {
    p.relative = relative;
    const fast::ColorRowFn fn = selective_color_float(p);
    for (int i = 0; i < 4096; ++i) {
      // Odd multipliers take each channel through all byte values at its own pace; i = 1 gives (7,
      // 53, 32). The order of the channels therefore changes and different families come into
      // play.
      const int r = (i * 7) & 255, g = (i * 13 + 40) & 255, b = (i * 29 + 3) & 255;
      float fr = r / 255.0f, fg = g / 255.0f, fb = b / 255.0f;
      fn(&fr, &fg, &fb, 1);
      const Rgb bytes = row8(p, {r, g, b});
      const float floats[3] = {fr, fg, fb};
      for (int c = 0; c < 3; ++c) {
        // Whites and blacks part at 128 for bytes and at 127.5 for floats, so
        // a channel of exactly 128 may differ.
        if (r == 128 || g == 128 || b == 128) continue;
        // Rounding to a byte accounts for up to 0.5 and the remaining 0.01 allows for float error.
        // The float result is clamped here because the byte result cannot leave 0 to 255.
        ASSERT_NEAR(std::clamp(floats[c], 0.0f, 1.0f) * 255.0f, bytes[static_cast<std::size_t>(c)], 0.51f)
            << r << ", " << g << ", " << b << " channel " << c;
      }
    }
  }
}

TEST(SelectiveColor, zero_amounts_add_no_step_and_only_rgb_is_adjusted) {
  SelectiveColorParams none;
  none.relative = true;
  EXPECT_TRUE(selective_color_is_identity(none));
  // Zero amounts succeed even in CMYK, which is refused below for real amounts. An identity is
  // thus accepted whatever the mode, and no undo step is recorded.
  for (Mode mode : {Mode::RGB, Mode::CMYK}) {
    AdjustScene s(mode, 8);
    EXPECT_TRUE(selective_color(*s.doc, s.history, s.id, none));
    EXPECT_TRUE(s.history.steps.empty());
  }
  const SelectiveColorParams p = one(kYellows, {0, 0, -20, 0}, false);
  std::string err;
  // Non-zero amounts are needed here, since zero amounts would succeed without reaching the
  // refusal.
  for (Mode mode : {Mode::Grayscale, Mode::CMYK, Mode::Indexed, Mode::Lab}) {
    AdjustScene s(mode, 8);
    EXPECT_FALSE(selective_color(*s.doc, s.history, s.id, p, &err));
    EXPECT_EQ(err, "Selective Color is available for RGB documents");
    EXPECT_TRUE(s.history.steps.empty());
  }
  AdjustScene s(Mode::RGB, 8);
  ASSERT_TRUE(selective_color(*s.doc, s.history, s.id, p, &err)) << err;
  EXPECT_EQ(s.history.undo_label(), "Selective Color");
}

TEST(SelectiveColor, sixteen_bit_documents_are_adjusted_from_their_twins) {
  // Two pixels whose high bytes agree: red 200 with different low bytes.
  AdjustScene s(Mode::RGB, 16, 1, 2);
  PixelLayer& layer = s.layer();
  // 51210 and 51440 share the high byte 200, so the two pixels look the same in the 8-bit planes.
  const std::uint16_t reds[2] = {200 * 256 + 10, 200 * 256 + 240};
  for (int x = 0; x < 2; ++x) {
    layer.deep_planes[0].row(0)[x] = reds[x];
    // Multiplying by 257 repeats a byte in both halves of the 16-bit value: 120 becomes 0x7878.
    layer.deep_planes[1].row(0)[x] = 120 * 257;
    layer.deep_planes[2].row(0)[x] = 60 * 257;
  }
  // The deep samples were written directly, so the 8-bit planes must be brought up to date before
  // the adjustment runs.
  layer.proxy_from_deep({0, 0, 1, 2});
  ASSERT_EQ(layer.planes[0].row(0)[0], layer.planes[0].row(0)[1]);
  ASSERT_TRUE(selective_color(*s.doc, s.history, s.id, one(kReds, {60, 0, 0, 0}, false)));
  // Had the result been computed from the 8-bit planes, both pixels would have come out equal.
  EXPECT_NE(layer.deep_planes[0].row(0)[0], layer.deep_planes[0].row(0)[1]);
  EXPECT_LT(layer.deep_planes[0].row(0)[0], reds[0]);
}

}  // namespace
}  // namespace photodoc::pixel_ops
