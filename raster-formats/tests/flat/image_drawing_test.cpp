/*
 * Fills one row of 32-bit float RGB with ordinary and awkward values, draws it to 16-bit RGBA with
 * and without the sRGB curve, and compares each code with one worked out here from the
 * double-precision curve.
 */
#include "raster-decode/image_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "raster-colour/colour_arithmetic.h"

namespace {

using photodoc::AlphaInfo;
using photodoc::DecodedImage;

// The negated comparison sends NaN to 0 along with zero and negatives. From 1 up the result is
// 65535; between, it rounds to nearest, so 0.5 gives 32768.
std::uint16_t expected16(double encoded) {
  if (!(encoded > 0.0)) return 0;
  const float v = static_cast<float>(encoded);
  return v >= 1.0f ? 65535 : static_cast<std::uint16_t>(v * 65535.0f + 0.5f);
}

TEST(DeepRows, scene_linear_floats_take_the_colour_engines_srgb_curve) {
  // Among them values where a curve computed in float rounds to the
  // neighbouring 16-bit code.
  const float values[] = {0.0f, -0.25f, 3.36596058e-05f, 0.0031308f, 0.18f, 0.5f, 0.999f, 1.0f, 7.5f,
                          std::numeric_limits<float>::quiet_NaN()};
  const int count = static_cast<int>(std::size(values));
  DecodedImage img;
  ASSERT_TRUE(img.allocate(count, 1, 3, AlphaInfo::None, 32, true));
  for (int x = 0; x < count; ++x)
    for (int k = 0; k < 3; ++k) std::memcpy(img.row(0) + (x * 3 + k) * 4, &values[x], 4);
  std::vector<std::uint16_t> out(static_cast<std::size_t>(count) * 4);
  for (bool to_srgb : {true, false}) {
    photodoc::draw_deep_row(img, 0, false, to_srgb, out.data());
    for (int x = 0; x < count; ++x) {
      const double v = values[x];
      // NaN bypasses the curve and reaches expected16 as it is, which makes it 0.
      const std::uint16_t want = expected16(to_srgb && !std::isnan(v) ? photodoc::color::srgb_encode(v) : v);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(out[x * 4 + k], want) << values[x] << " " << to_srgb;
      EXPECT_EQ(out[x * 4 + 3], 65535);
    }
  }
}

}  // namespace
