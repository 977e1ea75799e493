// The full-resolution develop in bands: the same pixels as the develop of
// the whole picture, progress after each band, the output profile's
// conversion, the PQ encoding and the refusals.

#include "raw/develop/developed_render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-colour/lcms_objects.h"
#include "raw/tests/support/develop_helpers.h"

using namespace korvi::raw;

namespace {

// HeskRenderDeveloped writes 16-bit RGBA, and this turns a half from HeskRenderDevelop into the
// number it should have written. Values are clamped to 0..1 and rounded half up, so 0.5 gives
// floor(32767.5 + 0.5) = 32768. NaN and both infinities become 0, so +infinity does not end at
// 65535.
std::uint16_t expected16(std::uint16_t half) {
  const float v = HeskHalfToFloat(half);
  return std::uint16_t(std::floor(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 65535.0f + 0.5f));
}

TEST(DevelopedRender, bands_of_512_rows_give_the_whole_develop_and_report_each_band) {
  // 513 rows are one more than a band, so the second band holds a single row and a seam lies at
  // row 512.
  const HeskImageRef image = rawtest::test_pattern(37, 513, 1.6f);
  HeskAdjustValues values;
  values.adjust[0] = 0.4f;   // exposure
  values.adjust[3] = 20.0f;  // contrast
  std::vector<std::uint16_t> whole;
  int w = 0, h = 0;
  ASSERT_TRUE(HeskRenderDevelop(image, values, true, &whole, &w, &h));
  // The buffer starts at 7 so that a sample the bands never wrote would stand out.
  std::vector<std::uint16_t> out(std::size_t(37) * 513 * 4, 7);
  std::vector<float> reports;
  EXPECT_EQ(HeskRenderDeveloped(image, values, true, {}, kHeskDevelopedInProfile, out.data(),
                                [&](float f) { reports.push_back(f); }),
            "");
  ASSERT_EQ(reports.size(), 2u);
  // Developing fills the first 0.9 of the progress, shared out by rows done: 0.9 * 512 / 513 is
  // about 0.898 after the first band, then exactly 0.9 after the last.
  EXPECT_FLOAT_EQ(reports[0], 0.9f * 512.0f / 513.0f);
  EXPECT_FLOAT_EQ(reports[1], 0.9f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i % 4 == 3) {
      ASSERT_EQ(out[i], 65535) << i;
    } else {
      ASSERT_EQ(out[i], expected16(whole[i])) << i;
    }
  }
  // Through the sRGB profile the numbers stay what they are, within rounding.
  const std::vector<std::uint8_t> srgb = photodoc::color::lcms::srgb_profile_bytes();
  std::vector<std::uint16_t> converted(out.size(), 0);
  EXPECT_EQ(HeskRenderDeveloped(image, values, true, srgb, kHeskDevelopedInProfile, converted.data(), nullptr), "");
  // 80 levels of 65535 are about 0.12 percent, room for the rounding of the profile conversion.
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(converted[i], out[i], 80) << i;
}

TEST(DevelopedRender, refusals_name_what_failed) {
  // 2 x 2 pixels of four samples. The calls return an empty string on success and a message
  // otherwise.
  std::vector<std::uint16_t> out(16, 0);
  HeskAdjustValues values;
  EXPECT_EQ(HeskRenderDeveloped(nullptr, values, false, {}, 1, out.data(), nullptr), "Empty image");
  const HeskImageRef image = rawtest::flat_image(2, 2, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(HeskRenderDeveloped(image, values, false, {1, 2, 3}, 1, out.data(), nullptr), "Unreadable profile");
  EXPECT_EQ(HeskRenderDeveloped(image, values, false, {}, 1, nullptr, nullptr), "Save failed (no destination)");
  // Another mode stores the develop unchanged and ignores the profile bytes.
  EXPECT_EQ(HeskRenderDeveloped(image, values, false, {1, 2, 3}, 0, out.data(), nullptr), "");
}

TEST(DevelopedRender, pq_puts_reference_white_at_203_nits_with_a_soft_shoulder) {
  // ST 2084 of 0, 203, 850 and (the shoulder's limit) 1000 nits.
  const std::pair<float, double> cases[] = {{0.0f, 0.0}, {1.0f, 0.58069}, {4.1871924f, 0.73412}, {100.0f, 0.75183}};
  // Linear 1.0 stands for 203 nits, so 4.1871924 is 850 nits. The input 100 would be 20300 nits,
  // and the shoulder holds it at 1000. The tolerance of 3e-5 is about two 16-bit levels.
  for (const auto& [linear, encoded] : cases) {
    const float grey[3] = {linear, linear, linear};
    std::uint16_t out[3];
    HeskEncodePQ(grey, out);
    EXPECT_NEAR(out[0] / 65535.0, encoded, 3e-5) << linear;
    // Grey stays grey through the change of primaries.
    EXPECT_NEAR(out[1], out[0], 1) << linear;
    EXPECT_NEAR(out[2], out[0], 1) << linear;
  }
}

}  // namespace

TEST(DevelopedRender, the_plug_in_pass_sees_rows_bottom_up_and_its_error_keeps_the_develop) {
  const HeskImageRef image = rawtest::test_pattern(5, 3, 1.0f);
  HeskAdjustValues values;
  std::vector<std::uint16_t> plain(5 * 3 * 4, 0);
  ASSERT_EQ(HeskRenderDeveloped(image, values, false, {}, kHeskDevelopedInProfile, plain.data(), nullptr), "");
  struct Case {
    const char* name;
    int mode;
    // What the plug-in returns, empty for success. A message comes back from the render with "OFX:
    // " in front, as result shows.
    std::string answer;
    std::string result;
    bool inverted;
  };
  const Case cases[] = {
      {"an inverting plug-in", kHeskDevelopedInProfile, "", "", true},
      {"a failing plug-in", kHeskDevelopedInProfile, "no licence", "OFX: no licence", false},
      {"the PQ encoding runs no plug-in", kHeskDevelopedPQ, "", "", false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint16_t> out(plain.size(), 0);
    int calls = 0;
    std::vector<float> first_row;
    const HeskOFXRender render = [&](float* rgba, int w, int h) {
      ++calls;
      EXPECT_EQ(w, 5);
      EXPECT_EQ(h, 3);
      // Copied before the inversion below, which changes the same buffer in place.
      first_row.assign(rgba, rgba + w * 4);
      // The failing plug-in returns before touching a pixel, and the output must then equal the
      // plain develop despite the error.
      if (!c.answer.empty()) return c.answer;
      for (int i = 0; i < w * h * 4; ++i)
        if (i % 4 != 3) rgba[i] = 1.0f - rgba[i];
      // An explicit std::string, because both returns of the lambda must deduce the same type.
      return std::string();
    };
    EXPECT_EQ(HeskRenderDeveloped(image, values, false, {}, c.mode, out.data(), nullptr, render), c.result) << c.name;
    if (c.mode == kHeskDevelopedPQ) {
      EXPECT_EQ(calls, 0) << c.name;
      // The PQ output is encoded differently from plain, so the comparisons below do not apply to
      // it.
      continue;
    }
    // This must stop the test: without a call first_row is empty and the loop below would read
    // past it.
    ASSERT_EQ(calls, 1) << c.name;
    // The plug-in's first row is the picture's last.
    for (int i = 0; i < 5 * 4; ++i)
      EXPECT_FLOAT_EQ(first_row[std::size_t(i)], float(plain[std::size_t(2 * 5 * 4 + i)]) / 65535.0f) << c.name;
    for (std::size_t i = 0; i < out.size(); ++i) {
      // The plug-in skips alpha, so alpha is expected unchanged even in the inverted case. Rows
      // are compared in their usual order, which also proves that the result was turned the right
      // way up again.
      const int expected = i % 4 == 3 || !c.inverted ? plain[i] : 65535 - plain[i];
      ASSERT_NEAR(out[i], expected, 1) << c.name << " " << i;
    }
  }
}
