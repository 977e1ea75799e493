/*
 * Checks the glitch kernel on small synthetic planes: how its effects move rows and columns, and
 * that the output follows the options and seed alone. One helper runs the kernel over a whole
 * plane; the other supplies options under which it copies its input, so a test can switch on one
 * effect at a time. The last checks read options through the filter table's argument reader.
 */
#include "raster-engine/kernels/glitch.h"

#include <gtest/gtest.h>

#include "platform/worker_pool.h"
#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/light_handlers.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

Plane8T glitch(const GlitchOptions& o, Plane8T src) {
  Plane8T dst(src.rows, src.cols);
  std::string error;
  EXPECT_TRUE(glitch_u8(src.view(), dst.view(), {0, 0, src.rows, src.cols}, o, &error)) << error;
  return dst;
}

GlitchOptions quiet() {
  GlitchOptions o;
  o.amount = 100;
  o.slices = 0;
  o.displacement = 0;
  o.channel_shift = 0;
  o.scanlines = 0;
  o.noise = 0;
  return o;
}

TEST(Glitch, channel_shift_wraps_and_slices_move_whole_rows) {
  Plane8T src(40, 50);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  GlitchOptions off;
  off.amount = 0;
  // Two ways to a plain copy: amount 0 cancels the default effects, and amount 100 has nothing to
  // apply once quiet() has zeroed them.
  EXPECT_EQ(glitch(off, src).pixels(), src.pixels());
  EXPECT_EQ(glitch(quiet(), src).pixels(), src.pixels());

  GlitchOptions shift = quiet();
  shift.channel_shift = 7;
  const Plane8T red = glitch(shift, src);
  shift.plane = 2;
  const Plane8T blue = glitch(shift, src);
  shift.plane = 1;
  EXPECT_EQ(glitch(shift, src).pixels(), src.pixels());
  for (int x = 0; x < 50; ++x) {
    // The two shifted planes move opposite ways: column 48 of red comes from (48 + 7) % 50 = 5,
    // that of blue from (48 + 43) % 50 = 41, seven to the left.
    EXPECT_EQ(red.at(3, x), src.at(3, (x + 7) % 50));
    EXPECT_EQ(blue.at(3, x), src.at(3, (x + 43) % 50));
  }

  GlitchOptions sliced = quiet();
  sliced.slices = 4;
  sliced.displacement = 10;
  Plane8T columns(40, 50);
  // With all input rows equal, a difference between output and input can only come from a sideways
  // move.
  columns.fill([](int, int x) { return testing::busy_sample(0, x); });
  const Plane8T out = glitch(sliced, columns);
  // Every row of one slice carries the same offset, and some slices move.
  int moved = 0;
  for (int slice = 0; slice < 4; ++slice) {
    for (int y = slice * 10 + 1; y < slice * 10 + 10; ++y)
      for (int x = 0; x < 50; ++x) ASSERT_EQ(out.at(y, x), out.at(slice * 10, x)) << y;
    for (int x = 0; x < 50; ++x) {
      if (out.at(slice * 10, x) != columns.at(0, x)) {
        ++moved;
        break;
      }
    }
  }
  EXPECT_GT(moved, 0);
  EXPECT_GT(glitch_margin(sliced), 0);
  EXPECT_EQ(glitch_margin(quiet()), 0);
}

TEST(Glitch, every_style_is_reproducible_per_seed_whatever_the_band_split) {
  Plane8T src(200, 64);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 5); });
  for (int style = 0; style < 4; ++style) {
    GlitchOptions o;
    o.style = style;
    o.curvature = 40;
    o.seed = 321;
    platform::set_band_budget(1);
    const Plane8T one = glitch(o, src);
    platform::set_band_budget(16);
    const Plane8T many = glitch(o, src);
    platform::set_band_budget(0);
    EXPECT_EQ(one.pixels(), many.pixels()) << style;
    o.seed = 322;
    EXPECT_NE(glitch(o, src).pixels(), one.pixels()) << style;
  }
  filters::FilterArgs args;
  args.values = {{"style", 7}, {"seed", 3.9}, {"__plane", 2.4}};
  const GlitchOptions read = filters::glitch_args(*filters::find_filter("glitch"), args);
  // Style 7 is cut to the top value 3; seed 3.9 drops its fraction and does not round to 4.
  EXPECT_EQ(read.style, 3);
  EXPECT_EQ(read.seed, 3);
  EXPECT_EQ(read.plane, 2);
}

}  // namespace
}  // namespace photodoc::fast
