/*
 * Reads gradients back from a scene into a GradientInfo and checks the values found there. A small
 * helper puts the definitions and a painted rect into a fresh scene, follows the paint reference,
 * and hands back the result. Geometry tests cover defaults, percentages and the data attributes
 * that mark conical and sweep gradients. The rest cover stops and which paint values count as a
 * reference at all.
 */
#include "vector-engine/effects/gradient_info.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// Fill and stroke get the same paint, so either target can be asked for. The text goes into a
// double-quoted attribute as it is, so a caller must write a double quote as an entity. The scene
// is gone once this returns, and the tests read the returned copy.
GradientInfo info_of(const std::string& defs, const std::string& fill = "url(#g)",
                     PaintTarget target = PaintTarget::fill) {
  Fixture f("<defs>" + defs + "</defs><rect id=\"r\" fill=\"" + fill + "\" stroke=\"" + fill + "\"/>");
  return gradient_info(f.scene, f.id("r"), target);
}

TEST(GradientInfo, linear_angles_counter_clockwise_with_y_up) {
  // The angle is atan2 of the negated y difference and the x difference, because SVG y grows
  // downwards. From (0,1) to (0,0) that is atan2(1, 0) = 90; from (0,0) to (1,1) it is atan2(-1,
  // 1) = -45. Without coordinates the SVG defaults run from left to right, giving 0.
  struct Case {
    const char* coords;
    double angle;
  } cases[] = {
      {R"(x1="0" y1="1" x2="0" y2="0")", 90},
      {R"(x1="0" y1="0" x2="1" y2="1")", -45},
      {"", 0},
      {R"(x1="1" x2="0")", -180},  // atan2 of -0
      {R"(x1="0%" y1="100%" x2="0%" y2="0%")", 90},
  };
  for (const Case& c : cases) {
    const GradientInfo info = info_of(std::string("<linearGradient id=\"g\" ") + c.coords + "/>");
    ASSERT_TRUE(info.found) << c.coords;
    EXPECT_EQ(info.kind, GradientKind::linear);
    EXPECT_DOUBLE_EQ(info.angle, c.angle) << c.coords;
    EXPECT_EQ(info.spread_method, "pad");
  }
}

TEST(GradientInfo, radial_conical_and_sweep_geometry) {
  // A missing focus falls back to the centre: fx follows the written cx of 0.3, and fy follows the
  // default cy of 0.5.
  GradientInfo radial = info_of(R"(<radialGradient id="g" cx="0.3" spreadMethod="reflect"/>)");
  EXPECT_EQ(radial.kind, GradientKind::radial);
  EXPECT_DOUBLE_EQ(radial.fx, 0.3);
  EXPECT_DOUBLE_EQ(radial.fy, 0.5);
  EXPECT_EQ(radial.spread_method, "reflect");

  const GradientInfo conical = info_of(
      R"(<radialGradient id="g" data-wexo-gradient-type="conical" data-wexo-conical="0.6,0.5,0.1,0.5,0.5,0.5"/>)");
  EXPECT_EQ(conical.kind, GradientKind::conical);
  EXPECT_DOUBLE_EQ(conical.start_radius, 0.1);
  EXPECT_DOUBLE_EQ(conical.end_radius, 0.5);
  // The offset is the distance from centre to focus: 0.6 - 0.5 = 0.1.
  EXPECT_DOUBLE_EQ(conical.focus_offset, 0.1);
  EXPECT_DOUBLE_EQ(conical.angle, 0);
  // The focus at y 0.4 lies above the centre at 0.5, which reads as 90 degrees. Blanks separate
  // the values as well as commas do.
  const GradientInfo up = info_of(
      R"(<radialGradient id="g" data-wexo-gradient-type="conical" data-wexo-conical="0.5 0.4 0 0.5 0.5 0.5"/>)");
  EXPECT_DOUBLE_EQ(up.angle, 90);
  // With four values present, the focus comes from the list and overrides fx, the negative start
  // radius is raised to 0, and cx is 0.4. The two missing values fall back to the element: cy to
  // its default 0.5 and the end radius to r.
  const GradientInfo partial = info_of(
      R"(<radialGradient id="g" fx="0.2" r="0.8" data-wexo-gradient-type="conical" data-wexo-conical="0.7,0.6,-1,0.4"/>)");
  EXPECT_DOUBLE_EQ(partial.fx, 0.7);
  EXPECT_DOUBLE_EQ(partial.start_radius, 0);
  EXPECT_DOUBLE_EQ(partial.cx, 0.4);
  EXPECT_DOUBLE_EQ(partial.cy, 0.5);
  EXPECT_DOUBLE_EQ(partial.end_radius, 0.8);

  // The third value is the start, negated to give the angle, and the fourth is the end. A missing
  // end, or one equal to the start, means a full turn of 360. The type attribute decides the kind,
  // so even a linearGradient element reads as a sweep.
  struct SweepCase {
    const char* values;
    double angle;
    double span;
  } sweeps[] = {{"0.5,0.5,-90", 90, 360}, {"0.5,0.5,0,180", 0, 180}, {"0.5,0.5,90,90", -90, 360}, {"", 0, 360}};
  for (const SweepCase& c : sweeps) {
    const GradientInfo sweep = info_of(std::string(R"(<linearGradient id="g" data-wexo-gradient-type="sweep" data-wexo-sweep=")") +
                                       c.values + "\"/>");
    EXPECT_EQ(sweep.kind, GradientKind::sweep) << c.values;
    EXPECT_DOUBLE_EQ(sweep.angle, c.angle) << c.values;
    EXPECT_DOUBLE_EQ(sweep.sweep_span, c.span) << c.values;
  }
}

TEST(GradientInfo, stops_read_as_written_in_document_order) {
  // The order stays as written, with 50% before 0%, where building an element would sort. A blank
  // before the percent sign is accepted, an unreadable opacity becomes 1, and the rect among the
  // stops is skipped.
  const GradientInfo info = info_of(
      R"(<linearGradient id="g"><stop offset="50%" stop-color="red"/><stop offset="0%"/>)"
      R"(<stop offset="25 %" stop-opacity="x"/><stop offset="100%" stop-opacity="40%"/><rect/></linearGradient>)");
  ASSERT_EQ(info.stops.size(), 4u);
  EXPECT_DOUBLE_EQ(info.stops[0].offset, 0.5);
  EXPECT_EQ(info.stops[0].color, "red");
  EXPECT_DOUBLE_EQ(info.stops[1].offset, 0);
  EXPECT_EQ(info.stops[1].color, "#000000");
  EXPECT_DOUBLE_EQ(info.stops[1].opacity, 1);
  EXPECT_DOUBLE_EQ(info.stops[2].offset, 0.25);
  EXPECT_DOUBLE_EQ(info.stops[2].opacity, 1);
  EXPECT_DOUBLE_EQ(info.stops[3].opacity, 0.4);
}

TEST(GradientInfo, finds_only_url_references_to_gradients) {
  const std::string g = R"(<linearGradient id="g" x1="1" x2="0"/>)";
  EXPECT_TRUE(info_of(g, "url('#g')").found);
  EXPECT_TRUE(info_of(g, "url(&quot;#g&quot;)").found);
  EXPECT_TRUE(info_of(g, "url(#g)", PaintTarget::stroke).found);
  // The reference must start at the first character, so a leading blank is enough to miss it.
  EXPECT_FALSE(info_of(g, " url(#g)").found);
  EXPECT_FALSE(info_of(g, "none").found);
  EXPECT_FALSE(info_of(g, "#ff0000").found);
  EXPECT_FALSE(info_of(g, "url(#missing)").found);
  // The id resolves, but to a pattern, which does not count as a gradient.
  EXPECT_FALSE(info_of(R"(<pattern id="g"/>)").found);
  // A linear gradient wins over a radial one with the same id, wherever it is.
  EXPECT_EQ(info_of(R"(<radialGradient id="g"/><linearGradient id="g"/>)").kind, GradientKind::linear);
  Fixture f(R"~(<text id="t" fill="url(#g)">x</text>)~");
  EXPECT_FALSE(gradient_info(f.scene, 424242, PaintTarget::fill).found);
}

}  // namespace
}  // namespace svgscene
