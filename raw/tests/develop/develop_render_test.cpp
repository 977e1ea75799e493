// Developing prepared pictures: sizes, the measured anchors, the preserve
// mask, the histogram and the GPU road that is not there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "raw/develop/develop_uniforms.h"
#include "raw/raw_engine.h"
#include "raw/tests/support/develop_helpers.h"

using namespace korvi::raw;

namespace {

// Exercises the develop entry points on small synthetic pictures, from raw develop to half floats
// through to histogram, shader and preserve mask. Most checks feed in a picture plus default
// adjust values and compare sizes, flags or single samples, so no camera file is needed. The mask
// checks rely on object identity: the same reference coming back means that the mask was kept and
// not built again. The log lines gathered here are shared state, used by the GPU test alone, which
// installs the sink, clears the list and takes the sink out again.
std::vector<std::string> g_lines;
// Copies the text into a string of its own, because the view is not known to outlive the call.
void capture(platform::LogLevel, std::string_view line) { g_lines.emplace_back(line); }

TEST(DevelopRender, pictures_of_one_pixel_develop_and_missing_ones_do_not) {
  // Starts oversized and with impossible dimensions, so leftovers would show: one pixel has to
  // shrink the vector from 12 values to 4.
  std::vector<std::uint16_t> out(12, 7);
  int w = -1, h = -1;
  EXPECT_TRUE(HeskDevelopToHalfFloat(rawtest::flat_image(1, 1, 0.2f, 0.3f, 0.4f), HeskAdjustValues(), false, &out,
                                     &w, &h));
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(out.size(), 4u);
  // A refusal also resets the outputs: the four values of the call before are gone and the width
  // is 0.
  EXPECT_FALSE(HeskDevelopToHalfFloat(nullptr, HeskAdjustValues(), false, &out, &w, &h));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(w, 0);
  EXPECT_FALSE(HeskRenderDevelop(nullptr, HeskAdjustValues(), false, &out, &w, &h));
  EXPECT_EQ(HeskMakeDevelopShader(nullptr, HeskAdjustValues(), false, 1, 1), nullptr);
}

TEST(DevelopRender, anchors_are_measured_only_where_they_are_not_yet) {
  const HeskImageRef picture = rawtest::test_pattern(200, 120);
  HeskAdjustValues v;
  v.printSimulation = true;
  HeskAdjustValues resolved = HeskResolveDevelopAnchors(picture, v, false);
  EXPECT_GT(resolved.printL0, 0.0f);
  EXPECT_LT(resolved.printL1, 1.0f);
  EXPECT_LT(resolved.printL0, resolved.printL1);
  // Already measured: kept as they are.
  v.printL0 = 0.2f;
  v.printL1 = 0.8f;
  resolved = HeskResolveDevelopAnchors(picture, v, false);
  EXPECT_EQ(resolved.printL0, 0.2f);
  EXPECT_EQ(resolved.printL1, 0.8f);
  // A uniform grey has no range: the bounds stay unmeasured.
  float low = -1, high = -1;
  // The -1 values prove that a failed measurement still writes both bounds, as 0 and 1.
  EXPECT_FALSE(HeskMeasurePrintRange(rawtest::flat_image(50, 50, 0.3f, 0.3f, 0.3f), HeskAdjustValues(), false, &low,
                                     &high));
  EXPECT_EQ(low, 0.0f);
  EXPECT_EQ(high, 1.0f);
  // "Desat white": measured when set and not yet measured.
  HeskAdjustValues w;
  EXPECT_EQ(HeskResolveDevelopAnchors(picture, w, false).desatWhiteMax, 1.0f);
  // Any result below 1 now comes from the measurement, as the same picture gave exactly 1 with
  // this slider at rest.
  w.adjust[8] = -50;
  const float anchor = HeskResolveDevelopAnchors(picture, w, false).desatWhiteMax;
  EXPECT_GE(anchor, 0.02f);
  EXPECT_LT(anchor, 1.0f);
  w.desatWhiteMax = 0.4f;
  EXPECT_EQ(HeskResolveDevelopAnchors(picture, w, false).desatWhiteMax, 0.4f);
}

TEST(DevelopRender, the_preserve_mask_is_a_small_smooth_grey_of_the_luminance) {
  const HeskImageRef picture = rawtest::test_pattern(600, 400);
  const HeskImageRef mask = HeskBuildPreserveMask(picture);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->width(), 256);
  // The long edge goes to 256 and the short one follows rounded: 400 * 256 / 600 = 170.67, so 171.
  EXPECT_EQ(mask->height(), 171);
  // Four half floats make a pixel, so this is column 100 of row 80; 0x3C00 is 1.0 as a half, an
  // opaque alpha.
  const std::uint16_t* p = mask->row(80) + 100 * 4;
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[0], p[2]);
  EXPECT_EQ(p[3], 0x3C00);
  // Without preservation no mask is bound.
  const HeskShaderRef off = HeskMakeDevelopShader(picture, HeskAdjustValues(), false, 600, 400);
  EXPECT_EQ(korvi::raw::develop_uniforms(*off).uHasMask, 0.0f);
  const HeskShaderRef on = HeskMakeDevelopShader(picture, HeskAdjustValues(), true, 600, 400);
  EXPECT_EQ(korvi::raw::develop_uniforms(*on).uHasMask, 1.0f);
}

// A drag develops the preview and the scope's small copy in turn: both
// keep their masks, and a picture that is gone gives its slot up.
TEST(DevelopRender, the_preserve_masks_of_pictures_developed_in_turn_are_kept) {
  const HeskImageRef preview = rawtest::test_pattern(600, 400), scope = rawtest::test_pattern(256, 171, 1.2f);
  const HeskImageRef first = HeskBuildPreserveMask(preview), small = HeskBuildPreserveMask(scope);
  ASSERT_TRUE(first);
  ASSERT_TRUE(small);
  EXPECT_NE(first, small);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(HeskBuildPreserveMask(preview), first);
    EXPECT_EQ(HeskBuildPreserveMask(scope), small);
  }
  // Pictures made and dropped one after another never push these two out.
  for (int k = 0; k < 6; ++k) HeskBuildPreserveMask(rawtest::test_pattern(64 + k, 48));
  EXPECT_EQ(HeskBuildPreserveMask(scope), small);
  EXPECT_EQ(HeskBuildPreserveMask(preview), first);
  // Equal pixels in another picture are another picture.
  const HeskImageRef copy = HeskImage::subset(preview, 0, 0, 600, 400);
  const HeskImageRef again = HeskBuildPreserveMask(copy);
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
  EXPECT_EQ(std::vector<std::uint16_t>(again->row(80), again->row(80) + 256 * 4),
            std::vector<std::uint16_t>(first->row(80), first->row(80) + 256 * 4));
}

TEST(DevelopRender, a_white_develop_fills_the_top_histogram_bin) {
  float bins[64];
  // 200 pixels give a bin of 1.0, so the bins are normalised and do not hold counts.
  ASSERT_TRUE(HeskDevelopHistogram(rawtest::flat_image(20, 10, 4, 4, 4), HeskAdjustValues(), false, bins));
  EXPECT_EQ(bins[63], 1.0f);
  for (int i = 0; i < 63; ++i) EXPECT_EQ(bins[i], 0.0f);
  EXPECT_FALSE(HeskDevelopHistogram(nullptr, HeskAdjustValues(), false, bins));
}

TEST(DevelopRender, the_gpu_road_says_once_that_it_is_not_there_and_then_refuses) {
  platform::set_log_sink(capture);
  g_lines.clear();
  std::vector<std::uint16_t> out;
  int w = 0, h = 0;
  const HeskImageRef picture = rawtest::flat_image(4, 4, 0.5f, 0.5f, 0.5f);
  EXPECT_FALSE(HeskDevelopToHalfFloatGPU(picture, HeskAdjustValues(), false, &out, &w, &h));
  EXPECT_FALSE(HeskDevelopToHalfFloatGPU(picture, HeskAdjustValues(), false, &out, &w, &h));
  HeskQuiesceDevelopGPU();
  EXPECT_FALSE(HeskDevelopToHalfFloatGPU(picture, HeskAdjustValues(), false, &out, &w, &h));
  // Taken out before the checks, so that later tests do not go on logging into the list.
  platform::set_log_sink(nullptr);
  int mentions = 0;
  for (const std::string& line : g_lines) mentions += line.find("[HeskDevelopGPU]") != std::string::npos;
  // At most one, not exactly one: an earlier call in the same process may already have used up the
  // single message.
  EXPECT_LE(mentions, 1);
  EXPECT_TRUE(out.empty());
  // The CPU road still develops.
  EXPECT_TRUE(HeskDevelopToHalfFloat(picture, HeskAdjustValues(), false, &out, &w, &h));
}

}  // namespace
