/*
 * Checks the two pixel distances worked out from a filter and its settings: filter_halo, and
 * growth_margin, which is how far a transparent layer's bounds may expand. A table fixes both
 * numbers for many filters, some of them with settings that move or cancel the margin. Two smaller
 * tests cover custom kernels and command numbers that have no rule.
 */
#include "raster-engine/filters/filter_margins.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace photodoc::filters {
namespace {

struct Case {
  const char* filter;
  std::map<std::string, double> values;  // over the filter's defaults
  std::int32_t halo;
  std::int32_t growth;
};

TEST(FilterMargins, halo_and_growth_follow_each_filters_rule) {
  // Both motion_blur rows fit distance / 2 + 1 in whole numbers: 10 gives 6 and 999 gives 500. The
  // gaussian_blur halo is one more than its growth. Maximum grows the layer by its radius while
  // Minimum, with the same halo, does not.
  const Case cases[] = {
      {"wave", {{"generators", 1}}, kWholePlaneHalo, 0},
      {"offset", {}, kWholePlaneHalo, 0},
      {"mosaic", {}, 0, 0},
      {"blur", {}, 1, 1},
      {"find_edges", {}, 1, 0},
      {"custom", {}, 2, 2},
      {"facet", {}, 3, 0},
      {"gaussian_blur", {{"radius", 1}}, 6, 5},
      {"gaussian_blur", {{"radius", 10}}, 49, 48},
      {"high_pass", {}, 49, 0},
      {"unsharp_mask", {{"radius", 0.5}}, 4, 0},
      {"median", {{"radius", 3}}, 3, 3},
      {"maximum", {{"radius", 7}}, 7, 7},
      {"minimum", {{"radius", 7}}, 7, 0},
      {"motion_blur", {{"distance", 10}}, 6, 6},
      {"motion_blur", {{"distance", 999}}, 500, 500},
      {"dust_scratches", {{"radius", 5}}, 5, 5},
      {"box_blur", {}, 5, 5},
      {"long_shadow", {}, 40, 40},
      {"crystallize", {}, 12, 0},
      {"stained_glass", {}, 22, 0},
      {"patchwork", {}, 8, 0},
      {"color_halftone", {}, 36, 0},
      {"remove_object", {}, 75, 0},
      {"glowing_edges", {}, 4, 0},
      {"surface_blur", {}, 5, 0},
      {"surface_blur", {{"radius", 20}}, 31, 0},
      {"skin_smoothing", {}, 18, 0},
      {"smart_sharpen", {}, 22, 0},
      {"deblur", {}, 38, 0},
      {"denoise", {}, 23, 0},
      {"denoise", {{"remove_jpeg_artifact", 1}}, 28, 0},
      {"denoise", {{"strength", 0}, {"reduce_color_noise", 0}, {"sharpen_details", 0}}, 0, 0},
      {"bloom", {}, 120, 0},
      {"chromatic_aberration", {}, 4, 0},
      {"glitch", {}, kWholePlaneHalo, 0},
      {"glitch", {{"displacement", 0}, {"channel_shift", 0}}, 0, 0},
      {"lighting_effects", {}, 0, 0},
      {"lighting_effects", {{"texture", 2}}, 1, 0},
      {"lens_blur", {}, 16, 0},
      {"oil_paint", {}, 22, 0},
      {"cartoon", {}, 50, 0},
      {"line_art", {}, 10, 0},
      {"watercolor", {}, 13, 0},
      {"reduce_jpeg_artifacts", {}, 32, 0},
      {"emboss", {}, 3, 0},
  };
  for (const Case& c : cases) {
    const FilterSpec* spec = find_filter(c.filter);
    ASSERT_NE(spec, nullptr) << c.filter;
    FilterArgs args = default_args(*spec);
    for (const auto& [key, value] : c.values) args.values[key] = value;
    EXPECT_EQ(filter_halo(*spec, args), c.halo) << c.filter;
    EXPECT_EQ(growth_margin(*spec, args), c.growth) << c.filter;
  }
}

TEST(FilterMargins, custom_grows_only_for_kernels_that_reach_past_the_centre) {
  const FilterSpec& custom = *find_filter("custom");
  // This starts from bare arguments, not from the filter's defaults, whose kernel already grows by
  // 2.
  FilterArgs args;
  args.kernel[12] = 9;
  EXPECT_EQ(growth_margin(custom, args), 0);
  // Index 12 is the centre of a 5 by 5 kernel and index 0 its corner, two pixels away. A negative
  // weight counts as reach too.
  args.kernel[0] = -1;
  EXPECT_EQ(growth_margin(custom, args), 2);
}

TEST(FilterMargins, unknown_command_numbers_need_no_margin) {
  // A copy is changed, so the registered filter keeps its own number for other tests.
  FilterSpec stray = *find_filter("gaussian_blur");
  stray.psCommand = 4999;
  EXPECT_EQ(filter_halo(stray, {}), 0);
  EXPECT_EQ(growth_margin(stray, {}), 0);
}

}  // namespace
}  // namespace photodoc::filters
