// Writing a filter's float results back to ARGB32 words.
#include <gtest/gtest.h>

#include <limits>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/color_filter.h"

namespace photodoc {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Undefined behaviour is rejected in a constant expression, so these also
// prove the NaN case converts no NaN to an integer.
static_assert(unit_to_byte(kNaN) == 0);
static_assert(unit_to_byte(-kNaN) == 0);

TEST(ColorFilter, unit_to_byte_rounds_clamps_and_maps_nan_to_zero) {
  const struct {
    float in;
    std::uint32_t want;
  } cases[] = {{0.0f, 0},     {1.0f, 255},   {0.5f, 128},        {-3.0f, 0},
               {7.0f, 255},   {kNaN, 0},     {-kNaN, 0},         {std::numeric_limits<float>::infinity(), 255},
               {-std::numeric_limits<float>::infinity(), 0}};
  for (const auto& c : cases) EXPECT_EQ(unit_to_byte(c.in), c.want) << c.in;
}

// Puts NaN in every red and alpha, as a filter dividing 0 by 0 would.
class NaNFilter final : public ColorFilter {
 public:
  void filter_rgba(float* pixels, int count) const override {
    for (int i = 0; i < count; ++i) {
      pixels[i * 4 + 0] = kNaN;
      pixels[i * 4 + 3] = i % 2 == 0 ? kNaN : pixels[i * 4 + 3];
    }
  }
};

TEST(ColorFilter, nan_results_write_zero_channels) {
  Argb32 px[2] = {make_argb(255, 10, 20, 30), make_argb(255, 10, 20, 30)};
  NaNFilter().filter_argb32(px, 2);
  EXPECT_EQ(px[0], make_argb(0, 0, 0, 0)) << "a NaN alpha is transparent, colour capped by it";
  EXPECT_EQ(px[1], make_argb(255, 0, 20, 30));
}

}  // namespace
}  // namespace photodoc
