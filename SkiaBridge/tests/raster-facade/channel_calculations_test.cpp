// Calculations through the channels job: the length checks on whole-document
// buffers, the code's low byte, and the 16-bit buffers' host-order values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/raster-facade/channels_and_masks.h"

namespace skiabridge {
namespace {

using Buffer = ChannelsAndMasks::ChannelBuffer;

// Packs 16-bit values into the byte buffer that the 16-bit calls take, two bytes a pixel. Copying
// with memcpy keeps the machine's own byte order, and values() reads the bytes back the same way.
Buffer words(std::vector<std::uint16_t> v) {
  Buffer out(v.size() * 2);
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

std::vector<std::uint16_t> values(const Buffer& b) {
  std::vector<std::uint16_t> out(b.size() / 2);
  std::memcpy(out.data(), b.data(), b.size());
  return out;
}

// A refused call must return no buffer and also give its exact sentence, so both are compared for
// each case.
TEST(ChannelCalculationsFacade, checks_lengths_before_the_engine) {
  const Buffer two = {10, 250}, one = {10};
  using Call = std::function<std::optional<Buffer>(std::string*)>;
  // Two bytes fit a count of 2 at 8 bits, yet the same buffers are too short for
  // calculateBinaryOp16, which needs 2 x 2 = 4 bytes. In the last two rows the lengths do fit, so
  // only the percent of 100 or the scale of 999 can be what is refused.
  const struct Case {
    Call call;
    const char* text;
  } cases[] = {
      {[&](std::string* e) { return ChannelsAndMasks::calculateBinaryOp(6, two, one, 2, 1000, 0, 50, e); },
       "Calculate: the source channels do not match the document size."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateBinaryOp(6, two, two, 0, 1000, 0, 50, e); },
       "Calculate: the source channels do not match the document size."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateBinaryOp16(6, two, two, 2, 1000, 0, 50, e); },
       "Calculate: the source channels do not match the document size."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateCompositeFore(two, one, two, 2, e); },
       "Calculate: the Composite channels do not match the document size."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateCompositeFore16(two, two, two, 2, e); },
       "Calculate: the Composite channels do not match the document size."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateDuplicateSource(one, 2, false, e); },
       "Calculate: the source channel does not match the document size."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateConstant(0, 5, e); },
       "Calculate: the destination has no size."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateConstant16(0, 5, e); },
       "Calculate: the destination has no size."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateBinaryOp(0, two, two, 2, 1000, 0, 100, e); },
       "Calculate: Blend percent must be from 1 to 99."},
      {[&](std::string* e) { return ChannelsAndMasks::calculateBinaryOp(1, two, two, 2, 999, 0, 50, e); },
       "Calculate: Scale must be 1000…2000 and Offset −255…255."},
  };
  // The error string is new for each case, so a sentence left by an earlier call cannot satisfy
  // the comparison.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.call(&error).has_value()) << c.text;
    EXPECT_EQ(error, c.text);
  }
}

TEST(ChannelCalculationsFacade, results_at_both_depths) {
  std::string error;
  const Buffer a = {10, 250}, b = {250, 10};
  // Code 6 gives the absolute difference: |10 - 250| and |250 - 10| are both 240, so the order of
  // the sources does not show.
  EXPECT_EQ(ChannelsAndMasks::calculateBinaryOp(6, a, b, 2, 1000, 0, 50, &error), (Buffer{240, 240}));
  // -1 reaches the engine as 255, which leaves source 1.
  EXPECT_EQ(ChannelsAndMasks::calculateBinaryOp(-1, a, b, 2, 1000, 0, 50, &error), a);
  // Longer buffers are read only for `count` pixels.
  EXPECT_EQ(ChannelsAndMasks::calculateBinaryOp(4, a, b, 1, 1000, 0, 50, &error), (Buffer{250}));
  // The value is clamped, not cut to its low byte: 300 becomes 255, where the low byte would be
  // 44.
  EXPECT_EQ(ChannelsAndMasks::calculateConstant(3, 300, &error), (Buffer{255, 255, 255}));
  EXPECT_EQ(ChannelsAndMasks::calculateDuplicateSource(a, 2, true, &error), (Buffer{245, 5}));
  // The middle buffer is the mask: 255 takes the first source's 10, and 0 takes the third buffer's
  // 10.
  EXPECT_EQ(ChannelsAndMasks::calculateCompositeFore(a, Buffer{255, 0}, b, 2, &error), (Buffer{10, 10}));

  // The constant is given on the 8-bit scale and widened by 257, so 128 becomes 128 x 257 = 32896.
  const auto c16 = ChannelsAndMasks::calculateConstant16(2, 128, &error);
  ASSERT_TRUE(c16.has_value());
  EXPECT_EQ(values(*c16), (std::vector<std::uint16_t>{32896, 32896}));
  // Code 1 adds. Scale 1000 leaves the sum undivided, and the offset of 1 is an 8-bit step worth
  // 257. The second pixel, 60000 + 6000 + 257 = 66257, stops at 65535 instead of wrapping.
  const auto sum = ChannelsAndMasks::calculateBinaryOp16(1, words({1000, 60000}), words({234, 6000}), 2, 1000, 1, 50,
                                                         &error);
  ASSERT_TRUE(sum.has_value()) << error;
  EXPECT_EQ(values(*sum), (std::vector<std::uint16_t>{1000 + 234 + 257, 65535}));
  // Inverting at 16 bits subtracts from 65535, so 7 becomes 65528.
  const auto dup = ChannelsAndMasks::calculateDuplicateSource16(words({7, 65535}), 2, true, &error);
  ASSERT_TRUE(dup.has_value());
  EXPECT_EQ(values(*dup), (std::vector<std::uint16_t>{65528, 0}));
  const auto mix = ChannelsAndMasks::calculateCompositeFore16(words({100, 100}), words({65535, 0}), words({9, 9}), 2,
                                                              &error);
  ASSERT_TRUE(mix.has_value());
  EXPECT_EQ(values(*mix), (std::vector<std::uint16_t>{100, 9}));
}

}  // namespace
}  // namespace skiabridge
