/*
 * Checks that the shared preview switch starts on and keeps its last setting; the test leaves it
 * on for those that follow.
 */
#include "raster-engine/filters/sksl_preview_switch.h"

#include <gtest/gtest.h>

namespace photodoc::filters {
namespace {

TEST(SkslPreviewSwitch, starts_on_and_follows_the_setter) {
  EXPECT_TRUE(sksl_preview_enabled());
  set_sksl_preview_enabled(false);
  EXPECT_FALSE(sksl_preview_enabled());
  EXPECT_FALSE(sksl_preview_enabled());
  set_sksl_preview_enabled(true);
  EXPECT_TRUE(sksl_preview_enabled());
}

}  // namespace
}  // namespace photodoc::filters
