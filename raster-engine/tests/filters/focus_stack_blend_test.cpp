/*
 * Checks that FocusStackBlend, which is fed one plane at a time, gives the same picture as
 * focus_weights and focus_blend_channel, which see all frames at once. The streamed order is
 * begin, then addSharpness for every frame, then for each frame weighFrame followed by its
 * channels, and finally finishChannel once per channel. Each step reads what was copied into
 * inputPlane before it. A second test makes calls out of that order and expects a refusal with its
 * own sentence.
 */
#include "raster-engine/filters/focus_stack_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/filters/optics_kernels.h"
#include "raster-engine/tests/float_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;

// Makes a repeatable texture: a sine wave plus noise, with values from about 0.2 to 0.9. The
// generator state s carries over from one sample to the next, so the picture depends on the order
// in which fill visits the samples.
FloatPlane detail(int w, int h, std::uint32_t seed) {
  FloatPlane p(w, h);
  std::uint32_t s = seed;
  p.fill([&](int y, int x) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. The upper
    // 24 bits divided by 2^24 (16777216) give noise from 0 up to, but not including, 1.
    s = s * 1664525u + 1013904223u;
    return 0.4f + 0.2f * std::sin(0.13f * x + 0.05f * y) + 0.3f * static_cast<float>(s >> 8) / 16777216.0f;
  });
  return p;
}

// `sharp` outside the vertical strip [from, to), a 5 x 5 box blur of it inside.
FloatPlane soft_strip(const FloatPlane& sharp, int from, int to) {
  FloatPlane out(sharp.width, sharp.height);
  out.fill([&](int y, int x) {
    if (x < from || x >= to) return sharp.at(y, x);
    // Coordinates past the border are clamped to the edge sample, so each sum has 25 terms and
    // dividing by 25 holds at the borders too.
    double sum = 0;
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i)
        sum += sharp.at(std::clamp(y + j, 0, sharp.height - 1), std::clamp(x + i, 0, sharp.width - 1));
    return static_cast<float>(sum / 25);
  });
  return out;
}

// Writes through row pointers, so the target may have a different stride, but it must be at least
// as large as the source.
void copy_into(const FloatPlane& from, const PlaneF& to) {
  for (int y = 0; y < from.height; ++y)
    for (int x = 0; x < from.width; ++x) to.row(y)[x] = from.at(y, x);
}

TEST(FocusStackBlend, streamed_frames_fuse_as_the_whole_frame_blend_does) {
  // Odd sides, so that every pyramid level rounds; three frames, each soft
  // in its own strip, with a second channel that differs from the gray.
  const int W = 77, H = 53;
  const FloatPlane sharp = detail(W, H, 3);
  std::vector<FloatPlane> grays, others;
  for (int f = 0; f < 3; ++f) {
    // The soft strips are columns 0..29, 25..54 and 50..76, the last one cut by the width of 77.
    // Neighbours overlap by 5 columns, yet each column stays sharp in at least one frame.
    grays.push_back(soft_strip(sharp, f * 25, f * 25 + 30));
    FloatPlane other(W, H);
    // Runs against the gray, with a small offset per frame: a gray of 0.6 in frame 2 gives 1 - 0.3
    // + 0.002 = 0.702. Mixing up channels or frames would therefore change the result.
    other.fill([&](int y, int x) { return 1.0f - 0.5f * grays.back().at(y, x) + 0.001f * static_cast<float>(f); });
    others.push_back(std::move(other));
  }
  // The second field is the sharpness radius and the third the contrast, so the sets cover radius
  // 0 with contrast 2 and radius 5 with contrast 0.5 besides the defaults.
  for (const FocusOptions& options : {FocusOptions{}, FocusOptions{4, 0, 2, 0}, FocusOptions{0, 5, 0.5, 1}}) {
    std::vector<ConstPlaneF> grayViews, otherViews;
    for (int f = 0; f < 3; ++f) {
      grayViews.push_back(grays[f].view());
      otherViews.push_back(others[f].view());
    }
    std::vector<std::vector<float>> weights;
    // The weights come from the grays alone and are then used for both channels, just as the
    // streamed blend weighs only the gray.
    ASSERT_TRUE(focus_weights(grayViews, options, weights, nullptr));
    std::vector<ConstPlaneF> weightViews;
    // Each weight plane is packed, with a stride of W. The views point into weights, which must
    // outlive them.
    for (const auto& w : weights) weightViews.emplace_back(w.data(), W, H, W);
    FloatPlane wholeGray(W, H), wholeOther(W, H);
    ASSERT_TRUE(focus_blend_channel(grayViews, weightViews, options, wholeGray.view(), nullptr));
    ASSERT_TRUE(focus_blend_channel(otherViews, weightViews, options, wholeOther.view(), nullptr));

    FocusStackBlend blend;
    std::string error;
    ASSERT_TRUE(blend.begin(W, H, 3, 2, options, &error)) << error;
    // Sharpness is gathered over all frames first, because no frame can be weighed before the
    // others are known.
    for (int f = 0; f < 3; ++f) {
      copy_into(grays[f], blend.inputPlane());
      ASSERT_TRUE(blend.addSharpness(&error)) << error;
    }
    for (int f = 0; f < 3; ++f) {
      // The input plane is filled anew before each step: the gray goes in once to be weighed and
      // again as channel 0, so nothing relies on a step leaving the plane intact.
      copy_into(grays[f], blend.inputPlane());
      ASSERT_TRUE(blend.weighFrame(&error)) << error;
      copy_into(grays[f], blend.inputPlane());
      ASSERT_TRUE(blend.addChannel(0, &error)) << error;
      copy_into(others[f], blend.inputPlane());
      ASSERT_TRUE(blend.addChannel(1, &error)) << error;
    }
    FloatPlane streamedGray(W, H), streamedOther(W, H);
    // The channels are finished in reverse order, which shows that neither depends on the other
    // being finished first.
    ASSERT_TRUE(blend.finishChannel(1, streamedOther.view(), &error)) << error;
    ASSERT_TRUE(blend.finishChannel(0, streamedGray.view(), &error)) << error;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        ASSERT_NEAR(streamedGray.at(y, x), wholeGray.at(y, x), 2e-6) << x << "," << y;
        ASSERT_NEAR(streamedOther.at(y, x), wholeOther.at(y, x), 2e-6) << x << "," << y;
      }
    // A channel can be finished only once; asking again is refused.
    EXPECT_FALSE(blend.finishChannel(0, streamedGray.view(), &error));
    EXPECT_EQ(error, "FocusStackBlend::finishChannel: no such channel, or it was finished already");
  }
}

TEST(FocusStackBlend, refuses_bad_sizes_and_steps_out_of_order) {
  struct Begin {
    std::int32_t w, h;
    std::size_t frames, channels;
    FocusOptions options;
    const char* sentence;
  } begins[] = {
      {0, 10, 2, 1, {}, "FocusStackBlend::begin: the frames are empty"},
      {10, 10, 0, 1, {}, "FocusStackBlend::begin: no frame"},
      {10, 10, 2, 0, {}, "FocusStackBlend::begin: no channel"},
      {10, 10, 2, 1, {0, -1, 1, 0}, "FocusStackBlend::begin: the sharpness radius is negative"},
      {10, 10, 2, 1, {0, 3, 0, 0}, "FocusStackBlend::begin: contrast must be positive"},
  };
  // One object serves all the refused begins and then the valid one, so a refusal must not spoil a
  // later begin.
  FocusStackBlend blend;
  std::string error;
  for (const Begin& c : begins) {
    EXPECT_FALSE(blend.begin(c.w, c.h, c.frames, c.channels, c.options, &error));
    EXPECT_EQ(error, c.sentence);
    EXPECT_FALSE(blend.inputPlane().valid());
  }
  FloatPlane out(16, 12);
  // Two frames and one channel. The refused calls below must leave the state as it was, since the
  // valid steps between them go on from it.
  ASSERT_TRUE(blend.begin(16, 12, 2, 1, {}, &error));
  EXPECT_FALSE(blend.weighFrame(&error));
  EXPECT_EQ(error, "FocusStackBlend::weighFrame: the sharpness of every frame is needed first");
  EXPECT_FALSE(blend.addChannel(0, &error));
  EXPECT_EQ(error, "FocusStackBlend::addChannel: no frame was weighed");
  ASSERT_TRUE(blend.addSharpness(&error));
  ASSERT_TRUE(blend.addSharpness(&error));
  // The third call for two frames is one too many.
  EXPECT_FALSE(blend.addSharpness(&error));
  EXPECT_EQ(error, "FocusStackBlend::addSharpness: every frame was added already");
  ASSERT_TRUE(blend.weighFrame(&error));
  EXPECT_FALSE(blend.addChannel(1, &error));
  EXPECT_EQ(error, "FocusStackBlend::addChannel: no such channel");
  ASSERT_TRUE(blend.addChannel(0, &error));
  // Only the first of the two frames has been weighed and added, so the channel is not complete
  // yet.
  EXPECT_FALSE(blend.finishChannel(0, out.view(), &error));
  EXPECT_EQ(error, "FocusStackBlend::finishChannel: frames are missing");
}

}  // namespace
}  // namespace photodoc::fast
