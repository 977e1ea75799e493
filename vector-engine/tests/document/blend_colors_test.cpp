/*
 * Recolours selected objects so that those between the two ends take colours on a straight line
 * from one end to the other. blend_entries picks and orders the objects that have a usable colour,
 * blend_colors_caps tells whether enough of them remain, and blend_colors writes the result as one
 * undoable change. The axis decides the order, and so which objects are the ends. Each test builds
 * its own scene, and several compare the XML or the history to show what was recorded.
 */
#include "vector-engine/commands/blend_colors.h"

#include <gtest/gtest.h>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// The centres are (85,5), (45,25) and (5,45), so g is in the middle in document order, by x and by
// y. Only the direction between red and blue changes with the axis, which leaves the midpoint the
// same.
const char* kThree =
    R"~(<rect id="r" x="80" y="0" width="10" height="10" fill="#FF0000" se:fill-swatch="s"/>)~"
    R"~(<rect id="g" x="40" y="20" width="10" height="10" fill="#00FF00" se:fill-swatch="s"/>)~"
    R"~(<rect id="b" x="0" y="40" width="10" height="10" fill="#0000FF"/>)~";

TEST(BlendColors, the_middle_object_takes_the_colour_between_the_ends_for_each_axis) {
  struct Case {
    BlendAxis axis;
    const char* label;
  } cases[] = {
      {BlendAxis::front_to_back, "Blend Front to Back"},
      {BlendAxis::horizontal, "Blend Horizontally"},  // blue leftmost, red rightmost
      {BlendAxis::vertical, "Blend Vertically"},      // red on top, blue at the bottom
  };
  for (const Case& c : cases) {
    SceneFixture f(kThree);
    const std::string before = f.scene.to_xml();
    const RecolorResult r = blend_colors(f.scene, {f.id("r"), f.id("g"), f.id("b")}, c.axis);
    ASSERT_TRUE(r.ok) << c.label;
    EXPECT_EQ(r.label, c.label);
    // Only the fill of g counts: the ends are not rewritten, and none of the three has a stroke.
    EXPECT_EQ(r.paints, 1);
    EXPECT_EQ(r.objects, 1);
    EXPECT_EQ(f.attr("g", "fill"), "#800080") << c.label;  // 127.5 rounds up
    // A literal colour replaces the linked one, so the swatch link has to go with it.
    EXPECT_FALSE(f.has("g", "fill-swatch"));
    EXPECT_TRUE(f.has("r", "fill-swatch"));  // the ends keep their colours and links
    EXPECT_EQ(f.attr("r", "fill"), "#FF0000");
    // Taken before the undo, so that the redo can be compared with the whole document and not just
    // with one attribute.
    const std::string after = f.scene.to_xml();
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), before);
    f.scene.redo();
    EXPECT_EQ(f.scene.to_xml(), after);
  }
}

TEST(BlendColors, order_follows_the_axis_and_equal_centres_keep_document_order) {
  SceneFixture f(R"~(<rect id="a" x="50" y="0" width="10" height="10" fill="#000000"/>)~"
                 R"~(<rect id="b" x="0" y="0" width="10" height="10" fill="#FFFFFF"/>)~"
                 R"~(<rect id="c" x="50" y="0" width="10" height="10" fill="#FF0000"/>)~"
                 R"~(<rect id="d" x="100" y="0" width="10" height="10" fill="#0000FF"/>)~");
  // The ids come in reverse order on purpose. By x the centres are b 5, a 55, c 55 and d 105; a
  // and c tie, and a comes first because it precedes c in the document, although c was passed
  // earlier.
  const std::vector<BlendEntry> entries =
      blend_entries(f.scene, {f.id("d"), f.id("c"), f.id("b"), f.id("a"), f.id("a")}, "fill", BlendAxis::horizontal);
  ASSERT_EQ(entries.size(), 4u);  // "a" twice counts once
  EXPECT_EQ(entries[0].id, f.id("b"));
  EXPECT_EQ(entries[1].id, f.id("a"));
  EXPECT_EQ(entries[2].id, f.id("c"));
  EXPECT_EQ(entries[3].id, f.id("d"));
}

TEST(BlendColors, groups_texts_and_paints_without_a_colour_are_left_out) {
  SceneFixture f(R"~(<rect id="a" x="0" width="10" height="10" fill="#FF0000" stroke="#000000"/>)~"
                 R"~(<g id="grp" fill="#00FF00"><rect id="in" width="5" height="5" fill="#00FF00"/></g>)~"
                 R"~(<text id="t" x="20" y="10" fill="#00FF00">T</text>)~"
                 R"~(<rect id="n" x="40" width="10" height="10" fill="url(#p)" stroke="none"/>)~"
                 R"~(<rect id="z" x="60" width="10" height="10" fill="#0000FF" stroke="#FFFFFF"/>)~");
  const std::vector<std::uint64_t> ids{f.id("a"), f.id("grp"), f.id("t"), f.id("n"), f.id("z")};
  // Front to back the text takes part; sideways it has no outline.
  EXPECT_EQ(blend_entries(f.scene, ids, "fill", BlendAxis::front_to_back).size(), 3u);
  // Only a and z are left: the group and the url() fill give no entry on either axis.
  EXPECT_EQ(blend_entries(f.scene, ids, "fill", BlendAxis::horizontal).size(), 2u);
  EXPECT_TRUE(blend_colors_caps(f.scene, ids, BlendAxis::front_to_back));
  EXPECT_FALSE(blend_colors_caps(f.scene, ids, BlendAxis::horizontal));
  // The fills in order are red, text and blue, so the text is the middle one and gets the half-way
  // colour.
  const RecolorResult r = blend_colors(f.scene, ids, BlendAxis::front_to_back);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(f.attr("t", "fill"), "#800080");
  EXPECT_EQ(f.attr("in", "fill"), "#00FF00");   // the group is not opened
  EXPECT_EQ(f.attr("a", "stroke"), "#000000");  // two strokes only: left alone
}

TEST(BlendColors, fewer_than_three_objects_or_colours_record_nothing) {
  // c has no fill, and e repeats red in lower case. Blending a, d and e therefore runs from red to
  // red, and d already holds the result.
  SceneFixture f(R"~(<rect id="a" width="1" height="1" fill="#FF0000"/><rect id="b" width="1" height="1" fill="#0000FF"/>)~"
                 R"~(<rect id="c" width="1" height="1"/><rect id="d" width="1" height="1" fill="#FF0000"/>)~"
                 R"~(<rect id="e" width="1" height="1" fill="#ff0000"/>)~");
  EXPECT_FALSE(blend_colors(f.scene, {f.id("a"), f.id("b")}, BlendAxis::front_to_back).ok);
  EXPECT_FALSE(blend_colors_caps(f.scene, {f.id("a"), f.id("b")}, BlendAxis::front_to_back));
  // c adds no colour, so two entries remain, one short of the minimum.
  EXPECT_FALSE(blend_colors(f.scene, {f.id("a"), f.id("b"), f.id("c")}, BlendAxis::front_to_back).ok);
  EXPECT_FALSE(blend_colors(f.scene, {f.id("a"), f.id("b"), 999}, BlendAxis::front_to_back).ok);
  // An id given twice counts once.
  EXPECT_FALSE(blend_colors_caps(f.scene, {f.id("a"), f.id("d"), f.id("a")}, BlendAxis::front_to_back));
  // Three colours already on the line between the ends: nothing changes.
  EXPECT_FALSE(blend_colors(f.scene, {f.id("a"), f.id("d"), f.id("e")}, BlendAxis::front_to_back).ok);
  // A refused or pointless blend must not leave an empty undo step behind.
  EXPECT_TRUE(f.scene.history.empty());
}

}  // namespace
}  // namespace svgscene
