/*
 * Checks the conversions between bytes and floats and the box mean on small planes whose results
 * can be worked out by hand. Larger planes compare box-mean runs that differ in thread count,
 * in-place use or scratch plane, and these must agree exactly. The refusal tests pair each bad
 * argument with its exact error sentence, so a change of wording or of the order of checks shows
 * up here.
 */
#include "raster-engine/filters/float_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "raster-engine/tests/float_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;

TEST(FloatPlanes, bytes_scale_into_floats_and_back_with_half_away_rounding) {
  const std::uint8_t bytes[2][3] = {{0, 128, 255}, {1, 2, 3}};
  FloatPlane f(3, 2);
  // The last argument scales each byte: 128 * 0.5 = 64 and 3 * 0.5 = 1.5.
  ASSERT_TRUE(u8_to_float(&bytes[0][0], 3, 2, 3, f.view(), nullptr, 0.5f));
  EXPECT_EQ(f.at(0, 1), 64.0f);
  EXPECT_EQ(f.at(1, 2), 1.5f);

  // Values are clamped to 0..255, and NaN becomes 0. 5e9 does not fit a 32-bit integer, so
  // clamping has to come before the conversion. 0.49999997 must give 0: adding 0.5 to it in float
  // arithmetic rounds to 1.0, and truncating that would give 1.
  struct Case {
    float value;
    std::uint8_t byte;
  } cases[] = {{127.5f, 128}, {-3, 0}, {300, 255}, {5e9f, 255}, {std::numeric_limits<float>::infinity(), 255},
               {std::numeric_limits<float>::quiet_NaN(), 0}, {0.49999997f, 0}, {254.5f, 255}, {-0.4f, 0}};
  for (const Case& c : cases) {
    FloatPlane one(1, 1, c.value);
    // No case expects 77, so an output byte that was never written fails the comparison.
    std::uint8_t out = 77;
    ASSERT_TRUE(float_to_u8(one.view(), &out, 1, 1, 1, nullptr, 1.0f));
    EXPECT_EQ(out, c.byte) << c.value;
  }
}

TEST(FloatPlanes, conversions_refuse_bad_planes_in_order) {
  const std::uint8_t bytes[4] = {};
  FloatPlane f(2, 2);
  std::uint8_t out[4];
  struct Case {
    bool ok;
    std::string error;
  };
  // Each call gets a fresh string, so a sentence left by an earlier refusal cannot pass for its
  // own.
  auto run = [](auto call) {
    std::string error;
    const bool ok = call(&error);
    return Case{ok, error};
  };
  // The second and the last entry give a stride of 1 for rows of 2 bytes; the third and the fifth
  // disagree with the 2 x 2 float plane about the height.
  const Case cases[] = {
      run([&](std::string* e) { return u8_to_float(nullptr, 2, 2, 2, f.view(), e, 1); }),
      run([&](std::string* e) { return u8_to_float(bytes, 2, 2, 1, f.view(), e, 1); }),
      run([&](std::string* e) { return u8_to_float(bytes, 2, 1, 2, f.view(), e, 1); }),
      run([&](std::string* e) { return float_to_u8(PlaneF{}, out, 2, 2, 2, e, 1); }),
      run([&](std::string* e) { return float_to_u8(f.view(), out, 2, 3, 2, e, 1); }),
      run([&](std::string* e) { return float_to_u8(f.view(), nullptr, 2, 2, 2, e, 1); }),
      run([&](std::string* e) { return float_to_u8(f.view(), out, 2, 2, 1, e, 1); }),
  };
  // Matched to the cases by index, so an entry added to one list needs its partner at the same
  // place in the other.
  const char* expected[] = {"u8_to_float: invalid source", "u8_to_float: invalid source",
                            "u8_to_float: destination must be width x height", "float_to_u8: invalid source",
                            "float_to_u8: invalid source", "float_to_u8: invalid destination",
                            "float_to_u8: invalid destination"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(cases[i].ok) << i;
    EXPECT_EQ(cases[i].error, expected[i]) << i;
  }
}

TEST(BoxMean, windows_are_clipped_at_the_borders_and_divided_by_what_they_hold) {
  FloatPlane p(5, 4);
  // On this linear ramp a full window's mean equals its centre sample, which is why (2, 2) gives 2
  // + 20 = 22 below.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) p.at(y, x) = static_cast<float>(x + 10 * y);
  FloatPlane out(5, 4);
  ASSERT_TRUE(box_mean(p.view(), 1, out.view(), 0, nullptr));
  // Corner (0, 0): the mean of rows 0..1, columns 0..1.
  EXPECT_FLOAT_EQ(out.at(0, 0), (0 + 1 + 10 + 11) / 4.0f);
  EXPECT_FLOAT_EQ(out.at(2, 2), 22.0f);
  EXPECT_FLOAT_EQ(out.at(3, 4), (23 + 24 + 33 + 34) / 4.0f);

  // Radius 0 copies exactly; a radius beyond both sides gives the overall mean.
  ASSERT_TRUE(box_mean(p.view(), 0, out.view(), 0, nullptr));
  EXPECT_EQ(out.samples, p.samples);
  // The overall mean is 2 from the columns plus 15 from the rows, 17 at each sample.
  ASSERT_TRUE(box_mean(p.view(), 40, out.view(), 0, nullptr));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_FLOAT_EQ(out.at(y, x), 17.0f);

  // One sample is its own mean at any radius, also when source and destination are the same plane.
  FloatPlane one(1, 1, 3.25f);
  for (int radius : {0, 1, 1000}) {
    ASSERT_TRUE(box_mean(one.view(), radius, one.view(), 0, nullptr));
    EXPECT_EQ(one.at(0, 0), 3.25f);
  }
}

TEST(BoxMean, in_place_and_any_thread_count_give_the_same_floats) {
  FloatPlane p(300, 170);
  for (int y = 0; y < 170; ++y)
    for (int x = 0; x < 300; ++x) p.at(y, x) = std::sin(x * 0.37f) * std::cos(y * 0.11f) + 0.001f * ((x * y) % 17);
  FloatPlane one(300, 170), many(300, 170);
  // The single-threaded run is the reference for all the comparisons below.
  ASSERT_TRUE(box_mean(p.view(), 7, one.view(), 1, nullptr));
  ASSERT_TRUE(box_mean(p.view(), 7, many.view(), 16, nullptr));
  EXPECT_EQ(one.samples, many.samples);
  FloatPlane scratch(300, 170), held(300, 170);
  // A copy of the input, because the in-place call overwrites its source.
  held.samples = p.samples;
  ASSERT_TRUE(box_mean(held.view(), 7, held.view(), scratch.view(), 2, nullptr)) << "a caller's scratch plane";
  // This overwrites p, so it has to come after the other calls that read p as their source.
  ASSERT_TRUE(box_mean(p.view(), 7, p.view(), 3, nullptr));
  for (int y = 0; y < 170; ++y)
    for (int x = 0; x < 300; ++x) {
      ASSERT_EQ(p.at(y, x), one.at(y, x));
      ASSERT_EQ(held.at(y, x), one.at(y, x));
    }
}

TEST(BoxMean, refuses_bad_planes_and_a_negative_radius) {
  FloatPlane p(4, 4), small(3, 4);
  std::string error;
  EXPECT_FALSE(box_mean(PlaneF{}, 1, p.view(), 0, &error));
  EXPECT_EQ(error, "box_mean: invalid source plane");
  EXPECT_FALSE(box_mean(p.view(), 1, small.view(), 0, &error));
  EXPECT_EQ(error, "box_mean: destination must have the source's size");
  // Source and destination are the same valid plane, which is allowed, so only the radius can
  // cause the refusal.
  EXPECT_FALSE(box_mean(p.view(), -1, p.view(), 0, &error));
  EXPECT_EQ(error, "box_mean: negative radius");
  FloatPlane q(4, 4);
  EXPECT_FALSE(box_mean(p.view(), 1, q.view(), small.view(), 0, &error));
  EXPECT_EQ(error, "box_mean: the scratch plane must have the source's size");
  // Source and destination may be one plane, but the scratch plane must differ from both: here it
  // is the destination, in the next call the source.
  EXPECT_FALSE(box_mean(p.view(), 1, q.view(), q.view(), 0, &error));
  EXPECT_EQ(error, "box_mean: the scratch plane may not be the source or the destination");
  EXPECT_FALSE(box_mean(p.view(), 1, q.view(), p.view(), 0, &error));
  EXPECT_EQ(error, "box_mean: the scratch plane may not be the source or the destination");
}

}  // namespace
}  // namespace photodoc::fast
