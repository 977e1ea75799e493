// What the paint previews draw: the no-paint diagonal, pattern tiles and
// the gradient kinds with their clamped geometry.
#include "Brenlow/models/controls/paint_preview_plan.h"

#include <gtest/gtest.h>

namespace brenlow {

namespace {

using Kind = WexoPaintPreviewPlan::Kind;

// The stops are out of order on purpose, and the one at offset 0 has opacity 2.0, so that the plan
// has something to sort and to clamp. The last test reads both effects back.
WexoPaintPreview gradient(const std::string& type, std::map<std::string, double> coords = {},
                          std::optional<double> angle = std::nullopt) {
  WexoPaintPreview p;
  p.type = "gradient";
  p.gradient = WexoGradientPayload{type, {{1, "#0000ff", std::nullopt}, {0, "#ff0000", 2.0}}, std::nullopt, coords, angle};
  return p;
}

}  // namespace

TEST(PaintPreviewPlan, the_diagonal_rises_between_its_insets) {
  // With y growing downwards the line runs from bottom left to top right; an inset of 3 in a 26
  // square puts the far ends at 26 - 3 = 23.
  EXPECT_EQ(noneStripeLine(26, 26, 3), (WexoNoneStripeLine{{3, 23}, {23, 3}}));
  EXPECT_EQ(noneStripeLine(26, 26, 0), (WexoNoneStripeLine{{0, 26}, {26, 0}}));
}

TEST(PaintPreviewPlan, patterns_take_their_kind_tile_and_colours) {
  struct Case {
    std::string tile;
    double tileSize;
    std::string background;
    std::string kind;
    double size;
    WexoDisplayColor paper;
  } cases[] = {
      {"image", 2, "none", "checker", 4, {1, 1, 1, 1}},
      {"unknown", 100, "transparent", "checker", 20, {1, 1, 1, 1}},
      {"dots", 8, "#000000", "dots", 8, {0, 0, 0, 1}},
  };
  // A tile size of 2 comes back as 4 and one of 100 as 20, while 8 passes unchanged. Both "image"
  // and an unrecognised tile are drawn as a checker, and a background that means no paint becomes
  // opaque white paper.
  for (const Case& c : cases) {
    WexoPaintPreview p;
    p.type = "pattern";
    p.tile = c.tile;
    p.tileSize = c.tileSize;
    p.background = c.background;
    p.gradient = WexoGradientPayload{"linear", {}, {}, {}, {}};  // the pattern wins
    const WexoPaintPreviewPlan plan = paintPreviewPlan(p, 40, 20);
    EXPECT_EQ(plan.kind, Kind::pattern) << c.tile;
    EXPECT_EQ(plan.tile, c.kind);
    EXPECT_EQ(plan.tileSize, c.size) << c.tile;
    EXPECT_EQ(plan.background, c.paper) << c.tile;
  }
}

TEST(PaintPreviewPlan, gradients_by_type_with_their_limits) {
  // The radius is a fraction of the box: 0.001 of 10 is 0.01, which is raised to 1. Without "r0"
  // the start radius is 0.
  const WexoPaintPreviewPlan radial = paintPreviewPlan(gradient("radial", {{"r", 0.001}}), 10, 10);
  EXPECT_EQ(radial.kind, Kind::radial);
  EXPECT_EQ(radial.startRadius, 0);
  EXPECT_EQ(radial.endRadius, 1);
  // Both radii scale with the box: 0.2 * 30 = 6 and 0.5 * 30 = 15.
  const WexoPaintPreviewPlan conical = paintPreviewPlan(gradient("conical", {{"r0", 0.2}, {"r", 0.5}}), 30, 30);
  EXPECT_DOUBLE_EQ(conical.startRadius, 6);
  EXPECT_DOUBLE_EQ(conical.endRadius, 15);
  // The plan's start angle is the given angle with its sign turned, held to 3600 degrees either
  // way at this end, and 0 when no angle is given.
  EXPECT_EQ(paintPreviewPlan(gradient("sweep", {}, 90), 10, 10).startAngle, -90);
  EXPECT_EQ(paintPreviewPlan(gradient("sweep", {}, 5000), 10, 10).startAngle, -3600);
  EXPECT_EQ(paintPreviewPlan(gradient("sweep"), 10, 10).startAngle, 0);
  // Type names are matched by case, so "Radial" falls through to linear. Its points stay fractions
  // of the box: -20 is held to -10, and the missing end defaults to (1, 0) even though the box is
  // 10 wide.
  const WexoPaintPreviewPlan linear = paintPreviewPlan(gradient("Radial", {{"x1", -20}}), 10, 10);
  EXPECT_EQ(linear.kind, Kind::linear);
  EXPECT_EQ(linear.start, (WexoPoint2{-10, 0}));
  EXPECT_EQ(linear.end, (WexoPoint2{1, 0}));
  // Stops come in offset order, their opacity held to 0…1.
  ASSERT_EQ(linear.stops.size(), 2u);
  EXPECT_EQ(linear.stops[0].location, 0);
  EXPECT_EQ(linear.stops[0].color, (WexoDisplayColor{1, 0, 0, 1}));
  EXPECT_EQ(linear.stops[1].color, (WexoDisplayColor{0, 0, 1, 1}));
  WexoPaintPreview empty = gradient("linear");
  empty.gradient->stops.clear();
  const WexoPaintPreviewPlan clear = paintPreviewPlan(empty, 10, 10);
  // A gradient without stops still yields one fully clear stop, so the list is not empty.
  ASSERT_EQ(clear.stops.size(), 1u);
  EXPECT_EQ(clear.stops[0].color.a, 0);
  EXPECT_EQ(paintPreviewPlan(WexoPaintPreview{}, 10, 10).kind, Kind::nothing);
}

}  // namespace brenlow
