/*
 * Checks the arithmetic that combines channels sample by sample, in eight and sixteen bits, and
 * the functions built around it. Tables of single pairs fix the integer rules and chosen points of
 * the others, and a wide sweep then ties the two depths together. Composite, duplicate and
 * constant produce fresh output vectors, whereas Apply Image blends into the caller's target
 * through opacity and an optional mask. Failure tests pin down the messages and what becomes of
 * the output, and a final long run compares banded with serial results.
 */
#include "raster-engine/kernels/channel_calculations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/worker_pool.h"

namespace photodoc {
namespace {

// Scale is in thousandths, so 1500 divides by 1.5. Offset is in eight-bit levels at both depths,
// and percent is the weight of Source 1. A row fills in all three even where its op does not use
// them.
struct PairCase {
  int op;
  int s1, s2, scale, offset, percent;
  int expected;
};

// The worked values of the rules, one pair per row.
TEST(ChannelCalculations, eight_bit_pairs_follow_the_rules) {
  // Some rows worked out: blend at 1 percent gives Source 1 a weight of 2.55, rounded to 3, so 0
  // against 255 yields 252. Op 7 turns two 128s into 255 - 127 * 127 / 255 = 191.75, rounded to
  // 192. Op 19 gives 64 * 255 / 128 = 127.5, rounded to 128. Op 17 jumps from black to white
  // between a sum of 254 and one of 255.
  const PairCase cases[] = {
      {1, 200, 100, 1000, 0, 50, 255},   // Add saturates
      {2, 50, 100, 2000, 0, 50, 0},      // trunc(-50 / 2) = -25, clamped
      {2, 50, 100, 2000, 100, 50, 75},   // -25 + 100
      {1, 101, 100, 1500, -10, 50, 124}, // trunc(201 / 1.5) = 134, - 10
      {3, 255, 128, 1000, 0, 50, 128},
      {3, 1, 128, 1000, 0, 50, 0},       // a product of 128 rounds to 0
      {6, 0, 255, 1000, 0, 50, 255},
      {6, 255, 0, 1000, 0, 50, 255},
      {0, 255, 0, 1000, 0, 50, 128},     // P = 128
      {0, 0, 255, 1000, 0, 1, 252},
      {4, 10, 200, 1000, 0, 50, 200},
      {5, 10, 200, 1000, 0, 50, 10},
      {7, 128, 128, 1000, 0, 50, 192},
      {19, 0, 0, 1000, 0, 50, 0},        // Divide by zero: black stays black
      {19, 1, 0, 1000, 0, 50, 255},      // anything else turns white
      {19, 64, 128, 1000, 0, 50, 128},
      {8, 64, 200, 1000, 0, 50, 100},    // 2ab = 2 * 0.251 * 0.784
      {17, 128, 127, 1000, 0, 50, 255},
      {17, 127, 127, 1000, 0, 50, 0},
      {13, 100, 100, 1000, 0, 50, 0},
      {18, 255, 255, 1000, 0, 50, 0},
      {20, 77, 200, 1000, 0, 50, 77},    // unknown op: Source 1 unchanged
  };
  for (const PairCase& c : cases) {
    const std::uint8_t a = static_cast<std::uint8_t>(c.s1), b = static_cast<std::uint8_t>(c.s2);
    std::vector<std::uint8_t> out;
    std::string error;
    // An unknown op still succeeds here and passes Source 1 through; apply_image_planes refuses
    // the same number 20 instead.
    ASSERT_TRUE(calculations_binary(c.op, &a, &b, 1, c.scale, c.offset, c.percent, out, &error)) << error;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.expected) << "op " << c.op << " of " << c.s1 << ", " << c.s2;
  }
}

TEST(ChannelCalculations, sixteen_bit_pairs_follow_the_rules) {
  // The offset of 10 is widened to 10 * 257 = 2570 to mean the same brightness step. Op 17
  // switches at a sum of 65535, the counterpart of 255 in eight bits.
  const PairCase cases[] = {
      {1, 60000, 10000, 1000, 0, 50, 65535},
      {2, 1000, 0, 1000, 10, 50, 1000 + 2570},
      {3, 65535, 32768, 1000, 0, 50, 32768},
      {7, 0, 65535, 1000, 0, 50, 65535},
      {0, 65535, 0, 1000, 0, 50, 32768},  // E = 32768
      {6, 1, 65535, 1000, 0, 50, 65534},
      {17, 32768, 32767, 1000, 0, 50, 65535},
      {19, 0, 0, 1000, 0, 50, 0},
      {19, 5, 0, 1000, 0, 50, 65535},
  };
  for (const PairCase& c : cases) {
    const std::uint16_t a = static_cast<std::uint16_t>(c.s1), b = static_cast<std::uint16_t>(c.s2);
    std::vector<std::uint16_t> out;
    ASSERT_TRUE(calculations_binary16(c.op, &a, &b, 1, c.scale, c.offset, c.percent, out, nullptr));
    EXPECT_EQ(out.at(0), c.expected) << "op " << c.op << " of " << c.s1 << ", " << c.s2;
  }
}

// The float rules of both depths agree with each other on values that both
// can hold (v and v * 257), within the rounding of one 8-bit level.
TEST(ChannelCalculations, the_depths_agree_on_every_float_rule) {
  std::vector<std::uint8_t> a8, b8;
  std::vector<std::uint16_t> a16, b16;
  // Every first value meets every fifth second value, 256 * 52 = 13312 pairs, with 0 and 255
  // present on both sides.
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; j += 5) {
      a8.push_back(static_cast<std::uint8_t>(i));
      b8.push_back(static_cast<std::uint8_t>(j));
      a16.push_back(static_cast<std::uint16_t>(i * 257));
      b16.push_back(static_cast<std::uint16_t>(j * 257));
    }
  // The rules below 8 are left to the worked pairs above.
  for (int op = 8; op <= kCalculationsLastOp; ++op) {
    std::vector<std::uint8_t> o8;
    std::vector<std::uint16_t> o16;
    ASSERT_TRUE(calculations_binary(op, a8.data(), b8.data(), a8.size(), 1000, 0, 50, o8, nullptr));
    ASSERT_TRUE(calculations_binary16(op, a16.data(), b16.data(), a16.size(), 1000, 0, 50, o16, nullptr));
    double worst = 0;
    // Dividing by 257 brings the sixteen-bit result back to eight-bit levels; only the largest gap
    // is kept, so a failure reports once per op.
    for (std::size_t i = 0; i < o8.size(); ++i) worst = std::max(worst, std::abs(o16[i] / 257.0 - o8[i]));
    EXPECT_LE(worst, 1.0) << "op " << op;
  }
}

TEST(ChannelCalculations, failures_say_why_and_treat_the_output_as_the_rules_say) {
  const std::uint8_t v[2] = {1, 2};
  // The 9 is a marker that shows whether a failed call touched the output.
  std::vector<std::uint8_t> out = {9};
  std::string error;
  EXPECT_FALSE(calculations_binary(3, v, nullptr, 2, 1000, 0, 50, out, &error));
  EXPECT_EQ(error, "Calculate: a source channel is missing.");
  EXPECT_EQ(out, std::vector<std::uint8_t>{9});
  EXPECT_FALSE(calculations_binary(3, v, v, 0, 1000, 0, 50, out, &error));
  EXPECT_EQ(error, "Calculate: the channels are empty.");
  EXPECT_EQ(out, std::vector<std::uint8_t>{9});
  // Missing or empty sources leave the old output alone, but parameters outside their limits clear
  // it, so callers cannot rely on the previous contents after a failure.
  EXPECT_FALSE(calculations_binary(0, v, v, 2, 1000, 0, 100, out, &error));
  EXPECT_EQ(error, "Calculate: Blend percent must be from 1 to 99.");
  EXPECT_TRUE(out.empty());
  // One step past each end of both ranges, with the other value kept valid so that only one limit
  // is at fault.
  for (auto [scale, offset] : {std::pair{999, 0}, std::pair{2001, 0}, std::pair{1000, 256}, std::pair{1000, -256}}) {
    // Refilled each time round, since the previous failure cleared it and an empty vector would
    // prove nothing.
    out = {9};
    EXPECT_FALSE(calculations_binary(2, v, v, 2, scale, offset, 50, out, &error));
    EXPECT_EQ(error, "Calculate: Scale must be 1000…2000 and Offset −255…255.");
    EXPECT_TRUE(out.empty());
  }
  // Blend ignores scale and offset, Add ignores percent.
  EXPECT_TRUE(calculations_binary(0, v, v, 2, 0, 999, 50, out, &error));
  // A percent of 0 is accepted by Add, though Blend rejects anything outside 1 to 99.
  EXPECT_TRUE(calculations_binary(1, v, v, 2, 1000, 0, 0, out, &error));

  EXPECT_FALSE(calculations_composite(v, nullptr, v, 2, out, &error));
  EXPECT_EQ(error, "Calculate: a Composite source is missing.");
  EXPECT_FALSE(calculations_composite(v, v, v, 0, out, &error));
  EXPECT_EQ(error, "Calculate: the channels are empty.");
  EXPECT_FALSE(calculations_duplicate(nullptr, 2, false, out, &error));
  EXPECT_EQ(error, "Calculate: the Duplicate source is missing.");
  EXPECT_FALSE(calculations_duplicate(v, 0, false, out, &error));
  EXPECT_EQ(error, "Calculate: the channel is empty.");
  EXPECT_FALSE(calculations_constant(0, 5, out, &error));
  EXPECT_EQ(error, "Calculate: the destination is empty.");
}

TEST(ChannelCalculations, composite_duplicate_and_constant) {
  const std::uint8_t s1[3] = {200, 200, 200}, mask[3] = {255, 0, 128}, s2[3] = {10, 10, 10};
  std::vector<std::uint8_t> out;
  // The mask is the weight of the first source. At 128 the result is (128 * 200 + 127 * 10 + 127)
  // / 255 = 105.
  ASSERT_TRUE(calculations_composite(s1, mask, s2, 3, out, nullptr));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{200, 10, 105}));
  const std::uint16_t t1[2] = {60000, 60000}, m16[2] = {65535, 0}, t2[2] = {7, 7};
  std::vector<std::uint16_t> out16;
  ASSERT_TRUE(calculations_composite16(t1, m16, t2, 2, out16, nullptr));
  EXPECT_EQ(out16, (std::vector<std::uint16_t>{60000, 7}));

  // Inversion is 255 - 10 = 245 here and 65535 - 7 = 65528 at the greater depth.
  ASSERT_TRUE(calculations_duplicate(s2, 3, true, out, nullptr));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{245, 245, 245}));
  ASSERT_TRUE(calculations_duplicate16(t2, 2, true, out16, nullptr));
  EXPECT_EQ(out16, (std::vector<std::uint16_t>{65528, 65528}));
  ASSERT_TRUE(calculations_duplicate16(t2, 2, false, out16, nullptr));
  EXPECT_EQ(out16, (std::vector<std::uint16_t>{7, 7}));

  ASSERT_TRUE(calculations_constant(4, 17, out, nullptr));
  EXPECT_EQ(out, std::vector<std::uint8_t>(4, 17));
  // The constant is given in eight-bit levels even for sixteen-bit output, so 255 widens to 65535.
  ASSERT_TRUE(calculations_constant16(3, 255, out16, nullptr));
  EXPECT_EQ(out16, std::vector<std::uint16_t>(3, 65535));
}

TEST(ApplyImagePlanes, opacity_mask_and_invert_mix_the_blended_run) {
  std::uint8_t target[3] = {100, 100, 100};
  const std::uint8_t source[3] = {200, 200, 200};
  // Op -1 takes the source as it is, and full opacity without a mask then replaces the target.
  ASSERT_TRUE(apply_image_planes(-1, source, false, target, 3, 1000, 0, 50, 100, nullptr, nullptr));
  EXPECT_EQ(target[0], 200);
  std::uint8_t half[1] = {100};
  ASSERT_TRUE(apply_image_planes(-1, source, false, half, 1, 1000, 0, 50, 50, nullptr, nullptr));
  // Opacity 50 becomes a weight of 128 out of 255: (12700 + 25600 + 127) / 255 = 150.
  EXPECT_EQ(half[0], (127 * 100 + 128 * 200 + 127) / 255);  // f = 128

  std::uint8_t masked[3] = {100, 100, 100};
  const std::uint8_t mask[3] = {0, 255, 64};
  // Inversion happens before the blend, and the mask afterwards decides how much of the blend
  // reaches the target.
  ASSERT_TRUE(apply_image_planes(5, source, true, masked, 3, 1000, 0, 50, 100, mask, nullptr));
  // Darker of 100 and the inverted 55 is 55.
  EXPECT_EQ(masked[0], 100);
  EXPECT_EQ(masked[1], 55);
  // A mask of 64 leaves 191 parts of the target: (19100 + 3520 + 127) / 255 = 89.
  EXPECT_EQ(masked[2], (191 * 100 + 64 * 55 + 127) / 255);
  EXPECT_EQ(source[0], 200) << "the caller's source is not inverted";

  std::uint16_t deep[2] = {1000, 1000};
  const std::uint16_t deep_source[2] = {40000, 40000};
  // The mask stays eight-bit even when the planes are sixteen-bit.
  const std::uint8_t deep_mask[2] = {255, 0};
  ASSERT_TRUE(apply_image_planes16(4, deep_source, false, deep, 2, 1000, 0, 50, 100, deep_mask, nullptr));
  // A detour through eight bits would round 40000 / 257 to 156 and come back as 40092.
  EXPECT_EQ(deep[0], 40000) << "16-bit planes keep their precision";
  EXPECT_EQ(deep[1], 1000);
}

TEST(ApplyImagePlanes, failures_leave_the_target_untouched) {
  const std::uint8_t source[2] = {1, 2};
  std::uint8_t target[2] = {50, 60};
  struct Case {
    int op;
    const std::uint8_t* source;
    std::uint8_t* target;
    std::size_t count;
    int percent, opacity;
    // The bad blend percent is reported with the "Calculate:" prefix because it comes from the
    // shared blending step, not from Apply Image's own checks.
    const char* text;
  } cases[] = {
      {3, source, nullptr, 2, 50, 100, "Apply Image: the target plane is missing."},
      {3, nullptr, target, 2, 50, 100, "Apply Image: the source channel is missing."},
      {3, source, target, 0, 50, 100, "Apply Image: the target is empty."},
      {3, source, target, 2, 50, 0, "Apply Image: Opacity must be from 1 to 100 %."},
      {3, source, target, 2, 50, 101, "Apply Image: Opacity must be from 1 to 100 %."},
      {20, source, target, 2, 50, 100, "Apply Image: unknown blending operation."},
      {0, source, target, 2, 0, 100, "Calculate: Blend percent must be from 1 to 99."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(apply_image_planes(c.op, c.source, false, c.target, c.count, 1000, 0, c.percent, c.opacity, nullptr,
                                    &error));
    EXPECT_EQ(error, c.text);
    // The cases share one target, so it is checked after each call to show which one wrote to it.
    EXPECT_EQ(target[0], 50);
    EXPECT_EQ(target[1], 60);
  }
}

// Long runs are cut into bands; the result does not depend on how many.
TEST(ChannelCalculations, banded_runs_equal_the_serial_run) {
  // An odd count, so no even number of bands divides it equally and the uneven remainder is
  // covered too.
  const std::size_t n = 1'000'003;
  std::vector<std::uint16_t> a(n), b(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The product is cut to its low sixteen bits, giving scattered values that repeat on every run
    // without a random generator.
    a[i] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
    b[i] = static_cast<std::uint16_t>(i * 40503u);
  }
  // Op 1 exercises scale 1.25 and offset -20; 9 and 15 stand for the float rules.
  for (int op : {1, 9, 15}) {
    std::vector<std::uint16_t> banded, serial;
    ASSERT_TRUE(calculations_binary16(op, a.data(), b.data(), n, 1250, -20, 50, banded, nullptr));
    {
      // The extra block ends the scope before the next op, so the following banded run is not
      // forced to be serial as well.
      platform::SerialBandsScope serial_scope;
      ASSERT_TRUE(calculations_binary16(op, a.data(), b.data(), n, 1250, -20, 50, serial, nullptr));
    }
    EXPECT_EQ(banded, serial) << "op " << op;
  }
}

}  // namespace
}  // namespace photodoc
