/*
 * Checks the attribute name given for a paint target, including that the cast values 2 and -1 fall
 * back to "fill".
 */
#include "vector-engine/effects/paint_target.h"

#include <gtest/gtest.h>

namespace svgscene {
namespace {

TEST(PaintTarget, stroke_names_the_stroke_and_everything_else_the_fill) {
  EXPECT_EQ(paint_target_name(PaintTarget::stroke), "stroke");
  EXPECT_EQ(paint_target_name(PaintTarget::fill), "fill");
  EXPECT_EQ(paint_target_name(static_cast<PaintTarget>(2)), "fill");
  EXPECT_EQ(paint_target_name(static_cast<PaintTarget>(-1)), "fill");
}

}  // namespace
}  // namespace svgscene
