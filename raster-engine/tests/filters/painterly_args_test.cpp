/*
 * Checks how loosely typed filter arguments become the option structs of the oil paint, cartoon,
 * line art and watercolor kernels. Each conversion takes the filter's catalogue entry and an
 * argument set; an empty set must produce the defaults, while given values are rounded, clamped or
 * rescaled. A changed default in the catalogue therefore shows up here as a failed comparison.
 */
#include "raster-engine/filters/painterly_args.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::args_of;

TEST(PainterlyArgs, empty_arguments_give_the_catalogue_defaults) {
  const fast::OilPaintOptions oil = oil_paint_args(*find_filter("oil_paint"), {});
  EXPECT_EQ(std::vector<double>({oil.stylization, oil.cleanliness, oil.scale, oil.bristle_detail, oil.lighting_angle, oil.shine}),
            std::vector<double>({5, 5, 1, 5, 0, 0}));
  EXPECT_EQ(oil.seed, 1u);
  const fast::CartoonOptions cartoon = cartoon_args(*find_filter("cartoon"), {});
  // levels is cast because a braced list of doubles rejects a non-constant integer as a narrowing
  // conversion.
  EXPECT_EQ(std::vector<double>({cartoon.smoothing, double(cartoon.levels), cartoon.softness, cartoon.edge_strength, cartoon.edge_width}),
            std::vector<double>({5, 8, 40, 70, 1}));
  const fast::XDoGOptions line = line_art_args(*find_filter("line_art"), {});
  EXPECT_EQ(std::vector<double>({double(line.style), line.sigma, line.k, line.sharpness, line.threshold, line.phi, line.tone}),
            std::vector<double>({0, 1, 1.6, 20, 0, 10, 0}));
  const fast::WatercolorOptions water = watercolor_args(*find_filter("watercolor"), {});
  EXPECT_EQ(std::vector<double>({water.smoothing, water.wobble, water.wobble_scale, water.edge_darkening, water.granulation,
                                 water.paper_scale}),
            std::vector<double>({4, 4, 40, 50, 40, 12}));
  EXPECT_EQ(water.seed, 1u);
}

TEST(PainterlyArgs, conversions_round_clamp_and_scale) {
  const FilterSpec& cartoon = *find_filter("cartoon");
  struct Level {
    double in;
    int out;
  } levels[] = {{2.5, 3}, {100, 64}, {NAN, 8}, {-7, 2}};
  // A half rounds up (2.5 to 3), 100 and -7 stop at the limits 64 and 2, and NaN falls back to the
  // default 8 instead of being clamped.
  for (const Level& l : levels) EXPECT_EQ(cartoon_args(cartoon, args_of({{"levels", l.in}})).levels, l.out) << l.in;
  // The argument is on the 8-bit scale and the kernel works on a 0 to 1 scale, hence the division
  // by 255; the sign is kept.
  EXPECT_DOUBLE_EQ(line_art_args(*find_filter("line_art"), args_of({{"threshold", -128}})).threshold, -128.0 / 255);
  struct Seed {
    double in;
    std::uint32_t out;
  } seeds[] = {{0.5, 1}, {-3, 1}, {7.9, 7}, {4294967296.0, 1}};
  // Seeds drop their fraction rather than round, so 7.9 gives 7. 0.5, a negative value and 2^32,
  // one more than 32 bits can hold, all end at 1.
  for (const Seed& s : seeds) {
    EXPECT_EQ(oil_paint_args(*find_filter("oil_paint"), args_of({{"seed", s.in}})).seed, s.out) << s.in;
    EXPECT_EQ(watercolor_args(*find_filter("watercolor"), args_of({{"seed", s.in}})).seed, s.out) << s.in;
  }
  // The value supplied is used, not the 4 passed last: -0.5 rounds to 0 or -1, and either way the
  // result is the lower bound 0.
  EXPECT_EQ(int_arg(cartoon, args_of({{"undeclared", -0.5}}), "undeclared", 0, 9, 4), 0);
}

}  // namespace
}  // namespace photodoc::filters
