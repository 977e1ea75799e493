/*
 * Checks that sksl_preview refuses ordinary filters and depth maps, with an error text for the two
 * reasons.
 */
#include "raster-engine/filters/sksl_preview.h"

#include <gtest/gtest.h>

namespace photodoc::filters {
namespace {

TEST(SkslPreview, every_filter_is_refused_so_the_cpu_preview_runs) {
  // Stale values show that a refusal still rewrites out: 17 becomes 0. A null out is accepted too.
  ShaderPreview out{"stale", 17};
  std::string error;
  EXPECT_FALSE(sksl_preview(*find_filter("gaussian_blur"), {}, {}, &out, &error));
  EXPECT_EQ(error, "SkSL preview disabled");
  EXPECT_EQ(out.filter_id, "gaussian_blur");
  EXPECT_EQ(out.growth_margin, 0);
  EXPECT_FALSE(sksl_preview(*find_filter("blur"), {}, {}, nullptr, &error));
  FilterArgs depth;
  depth.strings["__depth_channel"] = "Depth";
  EXPECT_FALSE(sksl_preview(*find_filter("lens_blur"), depth, {}, &out, &error));
  EXPECT_EQ(error, "a depth map is not on the shader road");
}

}  // namespace
}  // namespace photodoc::filters
