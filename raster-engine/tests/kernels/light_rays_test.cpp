#include "raster-engine/kernels/light_rays.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using testing::args_of;
using testing::Plane8T;
using testing::run_table;

TEST(ChromaticAberration, red_grows_blue_shrinks_green_stays) {
  Plane8T src(60, 80);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  EXPECT_EQ(run_table("chromatic_aberration", args_of({{"__plane", 1}, {"amount", 10}}), src).pixels(), src.pixels());
  EXPECT_EQ(run_table("chromatic_aberration", args_of({{"__plane", 0}, {"amount", 0}}), src).pixels(), src.pixels());
  ChromaticOptions linear{10, 50, 50, false, 0}, square{10, 50, 50, true, 0}, blue{10, 50, 50, true, 2};
  EXPECT_FLOAT_EQ(chromatic_shift(linear, 0.5f), 5);
  EXPECT_FLOAT_EQ(chromatic_shift(square, 0.5f), 2.5f);
  EXPECT_FLOAT_EQ(chromatic_shift(blue, 0.5f), -2.5f);
  // A bright ring: red is fetched from nearer the centre, so its ring
  // appears farther out; blue the other way.
  Plane8T ring(101, 101);
  ring.fill([](int y, int x) { return static_cast<std::uint8_t>(std::fabs(std::hypot(x - 50, y - 50) - 30) < 2 ? 255 : 0); });
  const Plane8T red = run_table("chromatic_aberration", args_of({{"__plane", 0}, {"amount", 8}, {"falloff", 0}}), ring);
  const Plane8T bl = run_table("chromatic_aberration", args_of({{"__plane", 2}, {"amount", 8}, {"falloff", 0}}), ring);
  EXPECT_GT(red.at(50, 50 + 34), ring.at(50, 50 + 34));
  EXPECT_LT(red.at(50, 50 + 29), ring.at(50, 50 + 29));
  EXPECT_GT(bl.at(50, 50 + 27), ring.at(50, 50 + 27));
}

TEST(Sunrays, bright_parts_cast_rays_toward_the_centre_and_idle_settings_copy) {
  Plane8T src(60, 80, 40);
  for (int y = 20; y < 26; ++y)
    for (int x = 10; x < 16; ++x) src.at(y, x) = 255;  // a bright patch left of the centre
  for (const FilterArgs& idle : {args_of({{"amount", 0}}), args_of({{"length", 0}}), args_of({{"threshold", 255}})})
    EXPECT_EQ(run_table("sunrays", idle, src).pixels(), src.pixels());
  const Plane8T rays = run_table("sunrays", args_of({{"center_x", 50}, {"center_y", 40}, {"threshold", 200}}), src);
  // Beyond the patch, away from the centre, the ray lightens the dark ground.
  EXPECT_GT(rays.at(20, 5), 40);
  // On the other side of the centre nothing bright lies on the way.
  EXPECT_EQ(rays.at(40, 70), 40);
  std::string error;
  Plane8T dst(60, 80);
  EXPECT_FALSE(sunrays_u8(src.view(), dst.view(), {0, 0, 0, 5}, {}, &error));
  EXPECT_EQ(error, "sunrays: empty rect");
}

}  // namespace
}  // namespace photodoc::fast
