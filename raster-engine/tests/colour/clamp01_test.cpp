/*
 * Pins clamp01 for float and double through one shared set of inputs, inside, on and beyond the
 * unit range.
 */
#include "raster-colour/clamp01.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

template <typename F>
void expect_unit_range() {
  const F inf = std::numeric_limits<F>::infinity();
  const struct {
    F in, out;
  } cases[] = {{F(-0.5), F(0)}, {F(0), F(0)}, {F(0.25), F(0.25)}, {F(1), F(1)},
               {F(1.5), F(1)},  {-inf, F(0)}, {inf, F(1)}};
  for (const auto& c : cases) EXPECT_EQ(photodoc::clamp01(c.in), c.out) << c.in;
  // Kept apart because NaN fails every ordered comparison, so plain bounds checks could let it
  // through.
  EXPECT_EQ(photodoc::clamp01(std::numeric_limits<F>::quiet_NaN()), F(0));
}

TEST(Clamp01, floats_and_doubles_land_in_the_unit_range_and_nan_gives_zero) {
  expect_unit_range<float>();
  expect_unit_range<double>();
}

}  // namespace
