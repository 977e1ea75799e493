#include "raster-engine/filters/sksl_preview.h"

#include <gtest/gtest.h>

namespace photodoc::filters {
namespace {

TEST(SkslPreview, every_filter_is_refused_so_the_cpu_preview_runs) {
  ShaderPreview out{"stale", 17};
  std::string error;
  EXPECT_FALSE(sksl_preview(*find_filter("gaussian_blur"), {}, {}, &out, &error));
  EXPECT_EQ(error, "SkSL preview disabled");
  EXPECT_EQ(out.filter_id, "gaussian_blur");
  EXPECT_EQ(out.growth_margin, 0);
  EXPECT_FALSE(sksl_preview(*find_filter("blur"), {}, {}, nullptr, &error));
}

}  // namespace
}  // namespace photodoc::filters
