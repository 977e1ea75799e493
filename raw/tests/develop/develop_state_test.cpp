// The develop state's tables and what the binding writes into the program.

#include <gtest/gtest.h>

#include <cmath>

#include "raw/develop/develop_uniforms.h"
#include "raw/raw_engine.h"
#include "raw/tests/support/develop_helpers.h"

using namespace korvi::raw;

namespace {

using korvi::raw::develop_uniforms;

// Each state is bound to a shader by rawtest::bound_shader, and develop_uniforms reads the
// program's numbers back, so the tests see what the binding wrote and not a rendered picture. At
// rest the switches and amounts in the loop must be exactly 0, while gains, sizes and exponents
// rest at 1. A block left zeroed would therefore fail here.
TEST(DevelopState, the_default_state_binds_every_stage_off) {
  const HeskAdjustValues v;
  const auto u = develop_uniforms(*rawtest::bound_shader(v));
  EXPECT_EQ(u.uWB[0], 1.0f);
  EXPECT_EQ(u.uWB[1], 1.0f);
  EXPECT_EQ(u.uWB[2], 1.0f);
  EXPECT_EQ(u.uLUTSize, 1.0f);
  for (float sw : {u.uCWOn, u.uHSLOn, u.uCurveOn, u.uHasLUT, u.uLookOn, u.uPrintSim, u.uCMYK, u.uPreserveColors,
                   u.uSharpAmount, u.uVigAmount, u.uGrain, u.uSatLab, u.uDesatGray, u.uVibrance})
    EXPECT_EQ(sw, 0.0f);
  EXPECT_EQ(u.uDesatWhiteMax, 1.0f);
  EXPECT_EQ(u.uVigFrame[2], 1.0f);
  EXPECT_EQ(u.uKGamma, 1.0f);
  EXPECT_EQ(u.uInkK, 1.0f);
  EXPECT_FLOAT_EQ(u.uSharpRadius, 1.0f);
  EXPECT_FLOAT_EQ(u.uSharpDetail, 0.25f);
}

TEST(DevelopState, white_balance_keeps_a_grey_at_its_luminance) {
  // Red and blue are set relative to green, then all three are divided by their common luminance.
  // For (100, 0) the ratios are 1.35 : 1 : 0.65 with a luminance of about 1.049, so the gains come
  // out near 1.287, 0.953 and 0.620.
  const auto g = HeskWhiteBalanceGains(100, 0);
  EXPECT_NEAR(g[0] / g[1], 1.35, 1e-6);
  EXPECT_NEAR(g[2] / g[1], 0.65, 1e-6);
  for (auto [t, n] : {std::pair{100.0f, 0.0f}, {-40.0f, 75.0f}, {-100.0f, -100.0f}}) {
    const auto w = HeskWhiteBalanceGains(t, n);
    EXPECT_NEAR(0.2126 * w[0] + 0.7152 * w[1] + 0.0722 * w[2], 1.0, 1e-6);
  }
}

TEST(DevelopState, bindings_follow_the_state) {
  // Each row changes a default state through set and inspects the bound uniforms through check.
  // Both are plain function pointers, so the lambdas cannot capture anything.
  struct Case {
    const char* what;
    void (*set)(HeskAdjustValues&);
    void (*check)(const korvi::raw::DevelopUniforms&);
  };
  const Case cases[] = {
      {"look 4 with grain 90",
       [](HeskAdjustValues& v) {
         v.look = 4;
         v.adjust[11] = 90;
       },
       [](const korvi::raw::DevelopUniforms& u) {
         EXPECT_EQ(u.uLookOn, 1.0f);
         EXPECT_EQ(u.uLookMono, 1.0f);
         EXPECT_FLOAT_EQ(u.uLookMonoW[0], 0.24f);
         EXPECT_FLOAT_EQ(u.uLookMonoW[1], 0.56f);
         EXPECT_EQ(u.uGrain, 1.0f);
       }},
      {"look 7 binds no look",
       [](HeskAdjustValues& v) { v.look = 7; },
       [](const korvi::raw::DevelopUniforms& u) {
         // An index without a look must leave the look's numbers neutral as well as its switch
         // off: saturation and the first entry of uLookR stay 1, not 0.
         EXPECT_EQ(u.uLookOn, 0.0f);
         EXPECT_EQ(u.uLookSat, 1.0f);
         EXPECT_EQ(u.uLookR[0], 1.0f);
       }},
      {"vignette below the slider unit",
       [](HeskAdjustValues& v) { v.adjust[19] = 0.04f; },
       [](const korvi::raw::DevelopUniforms& u) { EXPECT_EQ(u.uVigAmount, 0.0f); }},
      {"a degenerate vignette frame",
       [](HeskAdjustValues& v) { v.vigFrame = {0.2f, 0.2f, 0.205f, 0.9f}; },
       [](const korvi::raw::DevelopUniforms& u) {
         // The frame is only 0.205 - 0.2 = 0.005 across although it is 0.7 the other way. One
         // collapsed side is enough to fall back to the full frame from 0 to 1.
         EXPECT_EQ(u.uVigFrame[0], 0.0f);
         EXPECT_EQ(u.uVigFrame[2], 1.0f);
       }},
      {"a table of one point per axis",
       [](HeskAdjustValues& v) {
         v.lutImage = HeskPlaceholderImage();
         v.lutSize = 1;
       },
       [](const korvi::raw::DevelopUniforms& u) {
         // Blending needs two points per axis, so a size of 1 counts as no table even though an
         // image is set, and the size goes back to its resting 1.
         EXPECT_EQ(u.uHasLUT, 0.0f);
         EXPECT_EQ(u.uLUTSize, 1.0f);
       }},
      {"the tone-curve section bypassed",
       [](HeskAdjustValues& v) {
         v.sectionsBypassed = kHeskSectionToneCurve;
         v.curveImage = HeskPlaceholderImage();
         v.curveOn = true;
       },
       [](const korvi::raw::DevelopUniforms& u) {
         // A bypassed section is not the same as the default state: uPreserveColors rests at 0
         // there but must be 1 here. The bypass also wins over curveOn and a curve image that is
         // set.
         EXPECT_EQ(u.uPreserveHighlights, 1.0f);
         EXPECT_EQ(u.uPreserveColors, 1.0f);
         EXPECT_EQ(u.uCurveOn, 0.0f);
       }},
      {"the basic section bypassed",
       [](HeskAdjustValues& v) {
         // The section flags combine as bits. Exposure and temperature fall under the first, the
         // sharpening amount under the second, and all three must read as untouched.
         v.sectionsBypassed = kHeskSectionBasic | kHeskSectionSharpening;
         v.adjust[0] = 2;
         v.adjust[1] = 50;
         v.adjust[12] = 80;
       },
       [](const korvi::raw::DevelopUniforms& u) {
         EXPECT_EQ(u.uExposure, 0.0f);
         EXPECT_EQ(u.uWB[0], 1.0f);
         EXPECT_EQ(u.uSharpAmount, 0.0f);
       }},
      {"sharpening at a quarter size",
       [](HeskAdjustValues& v) {
         v.adjust[12] = 200;
         v.adjust[13] = 2;
         v.sharpenScale = 0.25f;
       },
       [](const korvi::raw::DevelopUniforms& u) {
         EXPECT_FLOAT_EQ(u.uSharpAmount, 1.5f);
         // The radius shrinks with the picture: 2 * 0.25 = 0.5, so a reduced preview sharpens the
         // same detail as the full size.
         EXPECT_FLOAT_EQ(u.uSharpRadius, 0.5f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh state for each case keeps one row's settings out of the next.
    HeskAdjustValues v;
    c.set(v);
    c.check(develop_uniforms(*rawtest::bound_shader(v)));
  }
}

TEST(DevelopState, a_small_mask_is_stretched_over_the_whole_source) {
  HeskShaderBuilder builder(HeskDevelopEffect());
  // 0x3C00 is 1.0 as a half float, so the mask is one in all four channels.
  std::vector<std::uint16_t> px(256 * 171 * 4, 0x3C00);
  const HeskImageRef mask = HeskImage::make(256, 171, px);
  EXPECT_TRUE(HeskSetDevelopMaskChild(builder, mask, HeskMatrix(), 3000, 2000));
  const HeskShaderRef shader = builder.makeShader();
  const HeskChildShader& child = shader->child(korvi::raw::kChildMask);
  EXPECT_EQ(child.image, mask);
  // The axes are scaled separately, 3000 / 256 = 11.719 and 2000 / 171 = 11.696, because 171 is a
  // rounded height (170.67 would be exact). A single factor would miss the source's edge on one
  // axis.
  EXPECT_FLOAT_EQ(child.localMatrix.sx, 3000.0f / 256.0f);
  EXPECT_FLOAT_EQ(child.localMatrix.sy, 2000.0f / 171.0f);
  const auto u = develop_uniforms(*shader);
  EXPECT_FLOAT_EQ(u.uSrcPerCanvas, 1.0f);
  EXPECT_EQ(u.uSrcSize[0], 3000.0f);
  // Without a mask the placeholder is bound.
  HeskShaderBuilder none(HeskDevelopEffect());
  // False reports that there is no mask, yet the child slot is still filled, so the program has an
  // image to sample either way.
  EXPECT_FALSE(HeskSetDevelopMaskChild(none, nullptr, HeskMatrix(), 3000, 2000));
  EXPECT_EQ(none.makeShader()->child(korvi::raw::kChildMask).image, HeskPlaceholderImage());
}

TEST(DevelopState, uniforms_of_another_size_are_not_written) {
  HeskShaderBuilder builder(HeskDevelopEffect());
  const float three[3] = {1, 2, 3};
  // A write is accepted only when both the name and the number of floats match. uExposure refuses
  // three floats that uWB takes, and an unknown name gives false instead of an error.
  EXPECT_FALSE(builder.uniform("uExposure", three, 3));
  EXPECT_FALSE(builder.uniform("uNoSuchThing", 1.0f));
  EXPECT_TRUE(builder.uniform("uWB", three, 3));
  EXPECT_FALSE(builder.child("noSuchChild", HeskChildShader{}));
}

TEST(DevelopState, the_slider_and_look_tables_hold_their_rows) {
  const auto& sliders = HeskSliderTable();
  EXPECT_STREQ(sliders[0].label, "Exposure");
  EXPECT_STREQ(sliders[24].label, "Desat gray");
  const HeskAdjustValues v;
  // A slider's row in the table is also its index in adjust, and the defaults are kept in both
  // places. Moving a row or changing one default alone breaks this.
  for (std::size_t i = 0; i < sliders.size(); ++i) EXPECT_EQ(v.adjust[i], sliders[i].defaultValue) << i;
  EXPECT_STREQ(HeskRawLooks()[2].identifier, "kodak-portra-400");
  EXPECT_FLOAT_EQ(HeskRawLooks()[4].grain, 0.18f);
  HeskColorWheels w;
  EXPECT_TRUE(HeskColorWheelsNeutral(w));
  // Range only says where the wheels act, so changing it leaves them neutral, while a saturation
  // off by 0.001 on one wheel does not.
  w.range[0] = 0.4f;
  EXPECT_TRUE(HeskColorWheelsNeutral(w));
  w.sat[3] = 1.001f;
  EXPECT_FALSE(HeskColorWheelsNeutral(w));
}

}  // namespace
