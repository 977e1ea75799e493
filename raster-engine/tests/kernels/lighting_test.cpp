/*
 * Checks the lighting kernel and the code that turns filter arguments into its LightingOptions.
 * Most tests build options, either by hand or with lighting_effects_args, and pass them to the
 * light() helper, which runs lighting_u8 over a whole plane. Flat planes make the expected values
 * simple products of source, ambience and exposure. The last test also goes through
 * run_fast_kernel and requires the same pixels as the direct call.
 */
#include "raster-engine/kernels/lighting.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/lighting_args.h"
#include "raster-engine/tests/filter_scenes.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using testing::args_of;
using testing::Plane8T;

const filters::FilterSpec& spec() { return *filters::find_filter("lighting_effects"); }

// Covers the full plane, with no relief map unless one is given. The source is copied, so const
// planes can be passed. A kernel failure is reported with its error text, but the plane is still
// returned and the caller's checks go on.
Plane8T light(const LightingOptions& o, Plane8T src, const View8& relief = {}) {
  Plane8T dst(src.rows, src.cols);
  std::string error;
  EXPECT_TRUE(lighting_u8(relief, src.view(), dst.view(), {0, 0, src.rows, src.cols}, o, &error)) << error;
  return dst;
}

TEST(LightingEffects, every_preset_reads_its_lights_and_lights_the_plane) {
  ASSERT_EQ(filters::lighting_preset_count(), 17);
  const std::vector<std::string>& choices = spec().params[0].choices;
  ASSERT_EQ(choices.size(), 18u);
  // Expected number of lights per preset, in preset order.
  const int counts[] = {1, 1, 4, 2, 2, 1, 5, 5, 1, 1, 1, 3, 2, 1, 1, 3, 3};
  const Plane8T src(40, 60, 128);
  for (int i = 0; i < 17; ++i) {
    // The choice list has one entry more than there are presets, so preset i is choice i + 1, both
    // for its name here and for the "preset" argument below.
    EXPECT_EQ(filters::lighting_preset_name(i), choices[static_cast<std::size_t>(i) + 1]);
    // Width comes before height here, while Plane8T takes rows first: 60, 40 describes the 40 x 60
    // plane.
    const LightingOptions o = filters::lighting_effects_args(spec(), args_of({{"preset", i + 1}}), 60, 40, 0, 0xFFFFFF);
    EXPECT_EQ(o.light_count, counts[i]) << choices[static_cast<std::size_t>(i) + 1];
    const Plane8T lit = light(o, src);
    int brighter = 0;
    // 128 * ambience is what the ambient term alone gives at exposure 1, so only pixels above it
    // count as lit.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) brighter += lit.at(y, x) > 128 * o.ambience ? 1 : 0;
    EXPECT_GT(brighter, 0) << choices[static_cast<std::size_t>(i) + 1];
  }
  EXPECT_EQ(filters::lighting_preset_name(17), "");
}

TEST(LightingEffects, attenuation_cones_exposure_and_relief) {
  const Plane8T src(41, 41, 100);
  // Without lights only the ambient term is left.
  LightingOptions none;
  none.ambience = 0.5f;
  none.exposure = 2;
  // 100 * 0.5 * 2 = 100: ambience and exposure cancel.
  EXPECT_EQ(light(none, src).at(7, 7), 100);
  // A point light right above a pixel attenuates nothing there, and falls as
  // (z / distance)².
  LightingOptions point;
  point.light_count = 1;
  // Position 50 % of 41 is 20.5, the centre of pixel (20, 20). With no ambience, that pixel must
  // get exactly its source value back, while columns 30 and 40 lie farther and farther away.
  point.lights[0] = make_light(1, 0xFFFFFF, 50, 50, 10, 50, 50, 45, 60, 100, 41, 41);
  point.ambience = 0;
  const Plane8T lit = light(point, src);
  EXPECT_EQ(lit.at(20, 20), 100);
  EXPECT_LT(lit.at(20, 40), lit.at(20, 30));
  // An infinite light gives one value over a flat plane; "exposure" -100
  // quarters it.
  FilterArgs infinite = args_of({{"light_type", 2}, {"ambience", -100}});
  const LightingOptions flat = filters::lighting_effects_args(spec(), infinite, 41, 41, 0, 0xFFFFFF);
  const Plane8T even = light(flat, src);
  EXPECT_EQ(even.at(0, 0), even.at(40, 33));
  infinite.values["exposure"] = -100;
  const Plane8T dim = light(filters::lighting_effects_args(spec(), infinite, 41, 41, 0, 0xFFFFFF), src);
  // The tolerance of 1 allows for both results having been rounded to bytes.
  EXPECT_NEAR(dim.at(5, 5), even.at(5, 5) / 4.0, 1);
  // A negative light darkens.
  const LightingOptions dark =
      filters::lighting_effects_args(spec(), args_of({{"light_intensity", -100}, {"light_type", 1}}), 41, 41, 0, 0);
  // No ambience was given, so this is the default. It sets the ambient level at 100 * 0.6 = 60,
  // which the negative light may lower but never raise.
  EXPECT_EQ(dark.ambience, 0.6f);
  EXPECT_LT(light(dark, src).at(12, 12), 60);
  EXPECT_EQ(light(dark, src).at(40, 40) <= 60, true);
  // A spot's hotspot 0: the whole cone is a smooth falloff.
  EXPECT_EQ(make_light(0, 0, 0, 0, 50, 50, 50, 40, 0, 100, 10, 10).cos_hotspot, 1);
  // Relief: a ramp tilts the normal, a flat map does not.
  Plane8T ramp(41, 41), level(41, 41, 77);
  // The last column gives 40 * 6 = 240, which still fits a byte; a steeper ramp would wrap and
  // create a false cliff.
  ramp.fill([](int, int x) { return static_cast<std::uint8_t>(x * 6); });
  const Plane8T on_level = light(flat, src, level.view());
  EXPECT_EQ(on_level.pixels(), even.pixels());
  EXPECT_NE(light(flat, src, ramp.view()).pixels(), even.pixels());
  const Normal n = bump_normal(ramp.view(), 20, 20, 50);
  // Height rises to the right, so the normal leans left. It must also have unit length.
  EXPECT_LT(n.x, 0);
  EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-5);
}

TEST(LightingEffects, custom_light_lists_colours_and_planes) {
  FilterArgs args = args_of({{"light_count", 2.5}, {"light0_color", 0xFF0000}, {"light0_kind", 1}, {"light1_x", 10}});
  LightingOptions o = filters::lighting_effects_args(spec(), args, 100, 50, 0, 0xFFFFFF);
  // A fractional count is rounded, 2.5 to 3, and large ones stop at 16, as the 40 below shows.
  EXPECT_EQ(o.light_count, 3);
  EXPECT_EQ(o.lights[0].r, 255);
  EXPECT_EQ(o.lights[0].g, 0);
  EXPECT_EQ(o.lights[0].kind, 1);
  // 10 % of the width 100.
  EXPECT_FLOAT_EQ(o.lights[1].x, 10);
  args.values["light_count"] = 40;
  EXPECT_EQ(filters::lighting_effects_args(spec(), args, 100, 50, 0, 0).light_count, 16);
  // With the flag set, the plane index picks a component, and -2 falls back to the first. With it
  // clear, three equal components must give that same value.
  EXPECT_FLOAT_EQ(plane_component(1, true, 10, 20, 30), 20);
  EXPECT_FLOAT_EQ(plane_component(1, false, 100, 100, 100), 100);
  EXPECT_FLOAT_EQ(plane_component(-2, true, 10, 20, 30), 10);
  // The table's road: flat, white and black offered as the colours.
  Plane8T src(20, 30, 90), dst(20, 30);
  std::string error;
  ASSERT_TRUE(run_fast_kernel("lighting_effects", src.view(), dst.view(), {0, 0, 20, 30}, args_of({{"preset", 6}}),
                              spec(), &error))
      << error;
  EXPECT_EQ(dst.pixels(), light(filters::lighting_effects_args(spec(), args_of({{"preset", 6}}), 30, 20, 0, 0xFFFFFF),
                                src)
                              .pixels());
  // Rects are top, left, bottom, right, so a bottom of 0 makes this one empty.
  EXPECT_FALSE(lighting_u8({}, src.view(), dst.view(), {0, 0, 0, 3}, o, &error));
  EXPECT_EQ(error, "lighting effects: empty rect");
  EXPECT_FALSE(lighting_u8({}, src.view(), View8{}, {0, 0, 2, 3}, o, &error));
  EXPECT_EQ(error, "lighting effects: the destination is smaller than the rect");
}

}  // namespace
}  // namespace photodoc::fast
