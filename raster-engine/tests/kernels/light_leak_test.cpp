/*
 * Checks the light leak through the filter table on a flat plane of 40, where a change in a pixel
 * can only come from the leak. Corners show direction and tint, and whole-plane comparisons show
 * which seeds share a texture.
 */
#include "raster-engine/kernels/light_leak.h"

#include <gtest/gtest.h>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/light_handlers.h"
#include "raster-engine/tests/filter_scenes.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using testing::args_of;
using testing::Plane8T;
using testing::run_table;

TEST(LightLeak, the_tinted_gradient_screens_in_from_its_corner) {
  const Plane8T src(60, 60, 40);
  EXPECT_EQ(run_table("light_leak", args_of({{"amount", 0}}), src).pixels(), src.pixels());
  // Angle 45 lights the top-right corner; the opposite corner stays.
  const Plane8T lit = run_table("light_leak", args_of({{"texture", 0}, {"amount", 100}}), src);
  EXPECT_GT(lit.at(0, 59), 150);
  // With texture 0 the gradient must reach zero before this corner, so the value is exact rather
  // than approximate.
  EXPECT_EQ(lit.at(59, 0), 40);
  // The tint's components differ per plane (Cool Window: blue strongest).
  const Plane8T red = run_table("light_leak", args_of({{"texture", 0}, {"preset", 4}, {"__plane", 0}}), src);
  const Plane8T blue = run_table("light_leak", args_of({{"texture", 0}, {"preset", 4}, {"__plane", 2}}), src);
  EXPECT_GT(blue.at(0, 59), red.at(0, 59));
  // A negative preset must still give a defined tint instead of an index below the table.
  EXPECT_EQ(light_leak_tint(-3, 1), 170);
  EXPECT_EQ(light_leak_tint(9, 7), 120);
  // Seeds keep their low 16 bits; 0 and 1 are the same texture.
  EXPECT_EQ(run_table("light_leak", args_of({{"seed", 65537}}), src).pixels(),
            run_table("light_leak", args_of({{"seed", 1}}), src).pixels());
  // 65537 is 0x10001, whose low 16 bits are 1, and 0 is replaced by 1.
  EXPECT_EQ(run_table("light_leak", args_of({{"seed", 0}}), src).pixels(),
            run_table("light_leak", args_of({{"seed", 1}}), src).pixels());
  // Guards the two equalities above, which would also hold if the seed were ignored.
  EXPECT_NE(run_table("light_leak", args_of({{"seed", 9}}), src).pixels(),
            run_table("light_leak", args_of({{"seed", 1}}), src).pixels());
  // 2 to the power 32 has zero in its low 16 bits, so it too becomes 1.
  EXPECT_EQ(filters::short_seed_arg(args_of({{"seed", 4294967296.0}})), 1);
}

}  // namespace
}  // namespace photodoc::fast
