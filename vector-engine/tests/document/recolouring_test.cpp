/*
 * Checks adjust_colors and filter_colors on small inline SVG documents, by the attributes they
 * leave, the label and counts they return and the steps they record. A SceneFixture holds the
 * scene and turns element ids into the node ids that make up the selection passed in. Both calls
 * edit the scene and record their own step in its history, so the tests read attributes straight
 * after a call and can undo and redo without committing anything.
 */
#include "vector-engine/commands/recolouring.h"

#include <gtest/gtest.h>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

TEST(Recolouring, hue_shift_rewrites_both_paints_and_drops_swatch_links) {
  SceneFixture f(R"~(<rect id="a" fill="red" stroke="#0000ff" se:fill-swatch="s1" se:stroke-swatch="s2"/>)~");
  const std::string before = f.scene.to_xml();
  // Hue turns in degrees and wraps at 360: red at 0 moves to green at 120, and blue at 240 reaches
  // 360, which is red again.
  const RecolorResult r = adjust_colors(f.scene, {f.id("a")}, {120, 0, 0});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Adjust Colors");
  EXPECT_EQ(r.paints, 2);
  EXPECT_EQ(r.objects, 1);
  EXPECT_EQ(f.attr("a", "fill"), "#00FF00");
  EXPECT_EQ(f.attr("a", "stroke"), "#FF0000");
  EXPECT_FALSE(f.has("a", "fill-swatch"));
  EXPECT_FALSE(f.has("a", "stroke-swatch"));
  const std::string after = f.scene.to_xml();
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
  f.scene.redo();
  EXPECT_EQ(f.scene.to_xml(), after);
}

TEST(Recolouring, adjustments_that_change_nothing_record_nothing) {
  SceneFixture f(R"~(<rect id="a" fill="#336699"/>)~");
  const RecolorResult zero = adjust_colors(f.scene, {f.id("a")}, {0, 0, 0});
  EXPECT_FALSE(zero.ok);
  EXPECT_TRUE(zero.label.empty());
  // A full turn lands on the starting hue, so it counts as no change, just as the unknown node id
  // below does.
  EXPECT_FALSE(adjust_colors(f.scene, {f.id("a")}, {360, 0, 0}).ok);
  EXPECT_FALSE(adjust_colors(f.scene, {999}, {30, 0, 0}).ok);
  EXPECT_TRUE(f.scene.history.empty());
  EXPECT_EQ(f.attr("a", "fill"), "#336699");
}

// Shifts are added in percentage points, not scaled. #336699 has lightness 40, so +100 stops at
// white. Saturation -100 keeps only its lightness, (51 + 153) / 2 = 102, which is hex 66.
TEST(Recolouring, lightness_and_saturation_shifts_are_absolute) {
  struct Case {
    AdjustParams params;
    const char* fill;
    const char* want;
  } cases[] = {
      {{0, 0, 100}, "#336699", "#FFFFFF"},
      {{0, -100, 0}, "#FF0000", "#808080"},
      {{0, -100, 0}, "#336699", "#666666"},
      {{180, 0, 0}, "#FF8000", "#007FFF"},
  };
  for (const Case& c : cases) {
    SceneFixture f(std::string("<rect id=\"a\" fill=\"") + c.fill + "\"/>");
    adjust_colors(f.scene, {f.id("a")}, c.params);
    EXPECT_EQ(f.attr("a", "fill"), c.want) << c.fill;
  }
}

TEST(Recolouring, filters_leave_what_is_no_plain_colour) {
  SceneFixture f(R"~(<g id="g"><rect id="none" fill="none" stroke="url(#grad)"/>)~"
                 R"~(<rect id="styled" style="fill:#123456"/><rect id="clear" fill="transparent" stroke="#FF0000"/>)~"
                 R"~(<g><circle id="deep" fill="rgb(10, 20, 30)"/></g><svg id="inner" fill="#000"><rect id="in" fill="#000"/></svg></g>)~");
  const RecolorResult r = filter_colors(f.scene, {f.id("g")}, ColorFilter::invert);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Invert Colors");
  EXPECT_EQ(f.attr("none", "fill"), "none");
  EXPECT_EQ(f.attr("none", "stroke"), "url(#grad)");
  EXPECT_EQ(f.attr("styled", "style"), "fill:#123456");
  // An invisible object stays invisible; its plain stroke is inverted.
  EXPECT_EQ(f.attr("clear", "fill"), "transparent");
  EXPECT_EQ(f.attr("clear", "stroke"), "#00FFFF");
  EXPECT_EQ(f.attr("deep", "fill"), "#F5EBE1");
  // A nested svg is one object: its own paint only.
  EXPECT_EQ(f.attr("inner", "fill"), "#FFFFFF");
  EXPECT_EQ(f.attr("in", "fill"), "#000");
  // The three are the stroke of "clear" and the fills of "deep" and "inner"; objects whose paints
  // were all left alone are not counted.
  EXPECT_EQ(r.objects, 3);
  EXPECT_EQ(r.paints, 3);
}

TEST(Recolouring, group_and_member_selected_together_recolour_the_member_once) {
  SceneFixture f(R"~(<g id="g"><rect id="a" fill="#FF0000"/><rect id="b" fill="#00FF00"/></g>)~");
  // If "a" were recoloured once for itself and once as a member of "g", the two inversions would
  // cancel and leave #FF0000.
  const RecolorResult r = filter_colors(f.scene, {f.id("a"), f.id("g")}, ColorFilter::invert);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(f.attr("a", "fill"), "#00FFFF");
  EXPECT_EQ(f.attr("b", "fill"), "#FF00FF");
  EXPECT_EQ(r.objects, 2);
  EXPECT_EQ(f.scene.selection, (std::vector<std::uint64_t>{f.id("a"), f.id("g")}));
}

TEST(Recolouring, grayscale_uses_rec709_luma_on_stored_values) {
  SceneFixture f(R"~(<rect id="a" fill="#FF0000" stroke="#00FF00"/>)~");
  const RecolorResult r = filter_colors(f.scene, {f.id("a")}, ColorFilter::grayscale);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Convert to Grayscale");
  // Red weighs 0.2126 * 255 = 54.2, hex 36; green weighs 0.7152 * 255 = 182.4, hex B6.
  EXPECT_EQ(f.attr("a", "fill"), "#363636");
  EXPECT_EQ(f.attr("a", "stroke"), "#B6B6B6");
}

TEST(Recolouring, invert_twice_restores_values_in_hex_form) {
  SceneFixture f(R"~(<rect id="a" fill="#f80" stroke="navy"/>)~");
  filter_colors(f.scene, {f.id("a")}, ColorFilter::invert);
  filter_colors(f.scene, {f.id("a")}, ColorFilter::invert);
  // #f80 is read as #FF8800, becomes #0077FF and comes back. The value survives but its short
  // spelling, like the name navy, does not.
  EXPECT_EQ(f.attr("a", "fill"), "#FF8800");
  EXPECT_EQ(f.attr("a", "stroke"), "#000080");
  EXPECT_EQ(f.scene.history.size(), 2u);
}

}  // namespace
}  // namespace svgscene
