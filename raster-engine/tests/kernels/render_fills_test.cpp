/*
 * Pins the behaviour of the clouds, vignette and bloom fills, partly by calling the kernels
 * directly with a source view, destination view and rect, and partly through run_table, which
 * takes a filter name and named arguments. Rects are given as top, left, bottom, right, and output
 * lands from the destination's own origin. Expected results are exact bytes wherever the
 * arithmetic can be done by hand, and equalities or bounds where noise is involved. The band
 * budget is shared state, so the test that changes it sets it back to 0 at the end.
 */
#include "raster-engine/kernels/render_fills.h"

#include <gtest/gtest.h>

#include "platform/worker_pool.h"
#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/render_handlers.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using filters::find_filter;
using testing::args_of;
using testing::Plane8T;
using testing::run_table;

// The three entries must reject the same view problems with the same wording behind their own
// name. Destinations start at 6, so a kernel that wrote before finishing its checks would show up
// in the pixel comparison.
TEST(RenderFills, entries_name_their_view_failures) {
  Plane8T src(8, 8), small(4, 4, 6);
  struct Case {
    IRect rect;
    bool small_destination;
    const char* suffix;
  } cases[] = {{{2, 2, 2, 6}, false, ": empty rect"},
               {{0, 0, 9, 8}, false, ": the rect is not inside the source plane"},
               {{-1, 0, 4, 4}, false, ": the rect is not inside the source plane"},
               {{0, 0, 8, 8}, true, ": the destination is smaller than the rect"}};
  for (const Case& c : cases) {
    Plane8T big(8, 8, 6);
    const View8 d = c.small_destination ? small.view() : big.view();
    std::string error;
    EXPECT_FALSE(clouds_u8(src.view(), d, c.rect, {}, &error));
    EXPECT_EQ(error, std::string("clouds") + c.suffix);
    EXPECT_FALSE(vignette_u8(src.view(), d, c.rect, {}, &error));
    EXPECT_EQ(error, std::string("vignette") + c.suffix);
    EXPECT_FALSE(bloom_u8(src.view(), d, c.rect, {}, &error));
    EXPECT_EQ(error, std::string("bloom") + c.suffix);
    EXPECT_EQ(big.pixels(), std::vector<std::uint8_t>(64, 6));
  }
}

TEST(RenderFills, vignette_ends) {
  Plane8T src(30, 40, 100);
  EXPECT_EQ(run_table("vignette", args_of({{"amount", 0}}), src).pixels(), src.pixels());
  // With the midpoint at 100 even full darkening has to leave the plane untouched, corners
  // included.
  EXPECT_EQ(run_table("vignette", args_of({{"midpoint", 100}, {"amount", 100}}), src).pixels(), src.pixels());
  const Plane8T bright = run_table("vignette", args_of({{"amount", -100}, {"feather", 0}, {"midpoint", 50}}), src);
  EXPECT_EQ(bright.at(0, 0), 255);  // x 50, saturated
  EXPECT_EQ(bright.at(15, 20), 100);
  const Plane8T dark = run_table("vignette", args_of({{"amount", 100}, {"feather", 0}, {"midpoint", 50}}), src);
  EXPECT_EQ(dark.at(0, 0), 0);
  EXPECT_EQ(dark.at(15, 20), 100);
}

TEST(RenderFills, clouds_follow_seed_plane_and_difference) {
  Plane8T src(40, 50);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  const FilterArgs spectrum = args_of({{"color", 2}, {"scale", 16}, {"seed", 77}});
  const auto plane = [&](int p) {
    FilterArgs a = spectrum;
    // The plane number travels as an ordinary argument. In colour mode 2, planes 0 and 3 must
    // share their noise while plane 1 gets its own.
    a.values["__plane"] = p;
    return run_table("clouds", a, src).pixels();
  };
  EXPECT_EQ(plane(3), plane(0));
  EXPECT_NE(plane(1), plane(0));
  // Seed 0 is treated as seed 1, so these two agree, while seed 2 must give other noise.
  EXPECT_EQ(run_table("clouds", args_of({{"seed", 0}, {"scale", 16}}), src).pixels(),
            run_table("clouds", args_of({{"seed", 1}, {"scale", 16}}), src).pixels());
  EXPECT_NE(run_table("clouds", args_of({{"seed", 2}, {"scale", 16}}), src).pixels(),
            run_table("clouds", args_of({{"seed", 1}, {"scale", 16}}), src).pixels());

  // Difference over the clouds themselves is black; the ramp's ends are the
  // plane's foreground and background values.
  const FilterArgs grey = args_of({{"color", 1}, {"scale", 16}, {"seed", 5}, {"contrast", 100}});
  const Plane8T clouds = run_table("clouds", grey, src);
  // Both runs use the same arguments, so the second one regenerates exactly the values already in
  // its source and each difference is 0. The 2000 bytes are the 40 x 50 plane.
  EXPECT_EQ(run_table("difference_clouds", grey, clouds).pixels(), std::vector<std::uint8_t>(2000, 0));
  FilterArgs ramp = args_of({{"color", 0}, {"scale", 16}, {"seed", 5}, {"__foreground", 100}, {"__background", 110}});
  for (std::uint8_t v : run_table("clouds", ramp, src).pixels()) {
    EXPECT_GE(v, 100);
    EXPECT_LE(v, 110);
  }

  // Bands do not change the noise.
  platform::set_band_budget(1);
  const auto one = run_table("plasma", spectrum, src).pixels();
  platform::set_band_budget(16);
  const auto many = run_table("plasma", spectrum, src).pixels();
  platform::set_band_budget(0);
  EXPECT_EQ(one, many);
}

TEST(RenderFills, bloom_copies_when_idle_and_screens_or_adds_its_glow) {
  Plane8T src(20, 24);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  // Each set disables the glow by another field: a threshold of 255 that no sample can exceed, an
  // intensity of 0, or a 0 in the second field.
  for (const BloomOptions& idle : {BloomOptions{255, 5, 100, 0}, BloomOptions{100, 5, 0, 0}, BloomOptions{100, 0, 100, 0}}) {
    Plane8T dst(20, 24);
    ASSERT_TRUE(bloom_u8(src.view(), dst.view(), {0, 0, 20, 24}, idle, nullptr));
    EXPECT_EQ(dst.pixels(), src.pixels());
  }
  // Flat planes keep their value under blurring, so the glow is known exactly and only the
  // threshold, the intensity and the blend mode decide the result. The last option picks the
  // blend: 0 screens, 1 adds.
  Plane8T white(12, 12, 255), grey(12, 12, 200), out(12, 12);
  ASSERT_TRUE(bloom_u8(white.view(), out.view(), {0, 0, 12, 12}, {0, 3, 100, 0}, nullptr));
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(144, 255));
  // A bright pass of 200 at half intensity adds 100: clamped at 255.
  ASSERT_TRUE(bloom_u8(grey.view(), out.view(), {0, 0, 12, 12}, {0, 3, 50, 1}, nullptr));
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(144, 255));
  // Screen of 200 over 200: 255 - 55 * 55 / 255.
  ASSERT_TRUE(bloom_u8(grey.view(), out.view(), {0, 0, 12, 12}, {0, 3, 100, 0}, nullptr));
  EXPECT_EQ(out.at(6, 6), 243);
}

}  // namespace
}  // namespace photodoc::fast
