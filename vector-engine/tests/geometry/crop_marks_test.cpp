/*
 * Crop marks are made around given bounds, found, replaced and released on scenes with and without
 * layers. Making new marks removes the earlier ones, so a scene holds one group of them at a time,
 * and crop_marks_caps gives that group's node id or 0. The history size at the end shows which
 * calls changed the scene.
 */
#include "vector-engine/objects/crop_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

TEST(CropMarks, eight_lines_at_the_corners_replacing_earlier_marks) {
  SceneFixture f(R"~(<g id="l1"><title>One</title></g><g id="l2"><title>Two</title></g><g id="wexo_guides_layer"><title>G</title></g>)~");
  int n = 0;
  // The group and its eight lines draw nine ids in all, so the last line gets c9.
  const auto ids = [&] { return "c" + std::to_string(++n); };
  const CropMarksResult r = crop_marks_make(f.scene, {0, 0, 100, 50}, ids);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.lines, 8);
  EXPECT_FALSE(r.replaced);
  ASSERT_EQ(r.ids.size(), 9u);
  const Node* group = f.scene.find(r.group);
  EXPECT_EQ(group->attr("data-wexo-crop-marks"), "1");
  // The guides layer is on top but is passed over, and the marks go into l2, the highest of the
  // other layers.
  EXPECT_EQ(f.scene.find(f.id("l2"))->children.back().id, r.group);
  const Node& first = group->children[0];
  // The mark leaves a gap of 3 outside the corner and is 18 long, from -3 out to -21. The last one
  // goes down from 50 + 3 = 53 to 71.
  EXPECT_EQ(first.attr("x1") + " " + first.attr("y1") + " " + first.attr("x2") + " " + first.attr("y2"), "-21 0 -3 0");
  const Node& last = group->children[7];
  EXPECT_EQ(last.attr("x1") + " " + last.attr("y1") + " " + last.attr("x2") + " " + last.attr("y2"), "100 53 100 71");
  EXPECT_EQ(last.attr("stroke-width"), "0.3");
  EXPECT_EQ(last.attr("id"), "c9");
  // The mark group and its line are filtered out, while other ids pass in order, even the unknown
  // 777.
  EXPECT_EQ(crop_marks_find(f.scene, {r.group, first.id, f.id("l1"), 777}), (std::vector<std::uint64_t>{f.id("l1"), 777}));

  // With an empty id source the new marks are made without id attributes.
  const CropMarksResult again = crop_marks_make(f.scene, {10, 10, 20, 20}, {});
  ASSERT_TRUE(again.ok);
  EXPECT_TRUE(again.replaced);
  EXPECT_EQ(f.scene.find(r.group), nullptr);
  EXPECT_EQ(f.scene.find(again.group)->find_attr("id"), nullptr);
  EXPECT_EQ(f.scene.find(again.ids[1])->find_attr("id"), nullptr);
  EXPECT_EQ(crop_marks_caps(f.scene), again.group);
  ASSERT_TRUE(crop_marks_release(f.scene));
  EXPECT_EQ(crop_marks_caps(f.scene), 0u);
  EXPECT_FALSE(crop_marks_release(f.scene));
  // Two makes and one release give three steps; the replacement is part of its make, and the
  // failed release adds nothing.
  EXPECT_EQ(f.scene.history.size(), 3u);
}

TEST(CropMarks, home_is_the_svg_root_without_layers_and_bad_bounds_change_nothing) {
  SceneFixture f(R"~(<g id="plain"/>)~");
  const CropMarksResult r = crop_marks_make(f.scene, {0, 0, 1, 1}, {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(f.scene.svg_root()->children.back().id, r.group);
  // The bounds are two corners, so a left edge of 5 beyond a right edge of 1 is refused.
  EXPECT_FALSE(crop_marks_make(f.scene, {5, 0, 1, 1}, {}).ok);
  EXPECT_FALSE(crop_marks_make(f.scene, {0, 0, std::nan(""), 1}, {}).ok);
  Scene empty(parse_svg("<g/>"));
  EXPECT_FALSE(crop_marks_make(empty, {0, 0, 1, 1}, {}).ok);
}

}  // namespace
}  // namespace svgscene
