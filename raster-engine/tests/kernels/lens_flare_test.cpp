#include "raster-engine/kernels/lens_flare.h"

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

TEST(LensFlare, light_is_added_around_the_centre_and_tinted_per_plane) {
  const Plane8T src(80, 120, 30);
  EXPECT_EQ(run_table("lens_flare", args_of({{"brightness", 0}}), src).pixels(), src.pixels());
  const Plane8T lit = run_table("lens_flare", args_of({{"center_x", 25}, {"center_y", 25}}), src);
  EXPECT_EQ(lit.at(20, 30), 255);  // the core
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_GE(lit.at(y, x), 30);  // light only adds
  // The halo and ghosts differ by plane; the core does not.
  const Plane8T green = run_table("lens_flare", args_of({{"center_x", 25}, {"center_y", 25}, {"__plane", 1}}), src);
  EXPECT_NE(lit.pixels(), green.pixels());

  // Ghosts lie on the line from the flare through the plane's centre.
  LensFlareOptions o;
  o.center_x = 10;
  o.center_y = 10;
  o.halo = 0;
  o.streaks = 0;
  o.ghosts = 1;
  const LensFlareModel m = make_lens_flare(o, 200, 200);
  const float along = 0.4f + 1.6f / 2;  // the one ghost
  const float gx = m.cx + along * m.ax, gy = m.cy + along * m.ay;
  LensFlareOptions none = o;
  none.ghosts = 0;
  EXPECT_GT(lens_flare_value(m, gx, gy), lens_flare_value(make_lens_flare(none, 200, 200), gx, gy) + 1);
  // The movie lens draws a thin horizontal streak through its centre.
  o.lens = 3;
  o.ghosts = 0;
  const LensFlareModel movie = make_lens_flare(o, 200, 200);
  EXPECT_GT(lens_flare_value(movie, movie.cx + 60, movie.cy), lens_flare_value(movie, movie.cx, movie.cy + 60) + 20);
  EXPECT_EQ(lens_flare_profile(9), lens_flare_profile(2));

  std::string error;
  Plane8T in = src, dst(80, 120);
  EXPECT_FALSE(lens_flare_u8(in.view(), dst.view(), {0, 0, 81, 5}, {}, &error));
  EXPECT_EQ(error, "lens flare: the rect is not inside the source plane");
  EXPECT_FALSE(run_kernel16("lens_flare", View16{}, View16{}, {0, 0, 1, 1}, {}, *filters::find_filter("lens_flare"),
                            &error));
  EXPECT_EQ(error, "no 16-bit kernel for \"lens_flare\"");
}

}  // namespace
}  // namespace photodoc::fast
