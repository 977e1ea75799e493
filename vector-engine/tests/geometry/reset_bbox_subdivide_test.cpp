/*
 * Tests two scene edits that rewrite shapes as path data: baking a transform into the geometry,
 * and splitting segments at their midpoints. Each test builds a small scene, runs the edit on
 * chosen node ids, then reads back the attributes, the returned ids and the selection. Comparing
 * the scene's XML before the edit with that after one undo shows that the whole edit is a single
 * history step. Selections of unsuitable elements must be refused without touching the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/objects/reset_bounding_box.h"
#include "vector-engine/objects/subdivide.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// The counter sits behind a shared pointer so that copies of the returned source go on with one
// sequence instead of each restarting. The first id is n1, and a new call to this function starts
// again.
IdSource counting_ids() {
  auto n = std::make_shared<int>(0);
  return [n] { return "n" + std::to_string(++*n); };
}

// Keeps the attributes in their stored order, so a comparison catches a moved attribute as well as
// a missing one.
std::vector<std::string> attr_names(const Node& n) {
  std::vector<std::string> out;
  for (const Attr& a : n.attrs) out.push_back(a.qname);
  return out;
}

TEST(ResetBoundingBox, bakes_rotations_and_skews_and_keeps_pure_scales) {
  struct Case {
    const char* what;
    const char* element;
    bool applies;
    Rect box;                 // expected box of the new "d"
    const char* stroke_width;  // "" : not written
  };
  // The boxes follow from the matrices. rotate(90) sends x,y to -y,x, so the 10 by 10 square spans
  // -10 to 0 across. skewX(45) adds y to x, which gives the ellipse a half width of sqrt(10² + 5²)
  // = sqrt(125). The matrix with entries 2 and -2 turns and doubles, so a painted stroke of 1.5
  // becomes 3.
  const Case cases[] = {
      {"rotated rect", R"~(<rect id="e" x="0" y="0" width="10" height="10" transform="rotate(90)" stroke="red"/>)~", true,
       {-10, 0, 0, 10}, ""},
      {"skewed ellipse", R"~(<ellipse id="e" cx="0" cy="0" rx="10" ry="5" transform="skewX(45)"/>)~", true,
       {-std::sqrt(125.0), -5, std::sqrt(125.0), 5}, ""},
      {"scaled turned path with a stroke",
       R"~(<path id="e" d="M0 0L1 0" transform="matrix(0,2,-2,0,0,0)" stroke="#000" stroke-width="1.5"/>)~", true,
       {0, 0, 0, 2}, "3"},
      {"the same without a stroke", R"~(<path id="e" d="M0 0L1 0" transform="matrix(0,2,-2,0,0,0)" stroke-width="1.5"/>)~",
       true, {0, 0, 0, 2}, "1.5"},
      {"large coordinates keep their digits",
       R"~(<path id="e" d="M123456.7 0L123466.7 0" transform="rotate(90 123456.7 0)"/>)~", true,
       {123456.7, 0, 123456.7, 10}, ""},
      {"translate and scale only", R"~(<rect id="e" width="5" height="5" transform="translate(10,5) scale(2)"/>)~", false,
       {}, ""},
      {"rotated line", R"~(<line id="e" x1="0" y1="0" x2="10" y2="0" transform="rotate(90)"/>)~", true, {0, 0, 0, 10}, ""},
      {"group", R"~(<g id="e" transform="rotate(30)"><rect width="1" height="1"/></g>)~", false, {}, ""},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.element);
    const std::uint64_t id = f.id("e");
    // Asked before the edit, since the answer has to agree with what the reset then does.
    EXPECT_EQ(can_reset_bbox(f.scene, {id}), c.applies) << c.what;
    const std::string before = f.scene.to_xml();
    const ResetBBoxResult r = reset_bounding_box(f.scene, {id}, counting_ids());
    EXPECT_EQ(r.ok, c.applies) << c.what;
    if (!c.applies) {
      EXPECT_EQ(f.scene.to_xml(), before) << c.what;
      continue;
    }
    ASSERT_EQ(r.ids.size(), 1u) << c.what;
    // The returned ids are the scene's node numbers, not the id attribute, which has to remain e.
    const Node* n = f.scene.find(r.ids[0]);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(local_name(n->tag), "path") << c.what;
    EXPECT_TRUE(n->attr("transform").empty()) << c.what;
    EXPECT_EQ(n->attr("id"), "e") << c.what;
    const std::string d = n->attr("d");
    EXPECT_EQ(d.find("e+"), std::string::npos) << "no exponent form: " << d;
    // Selects the large-coordinate row alone. Six significant digits would turn 123456.7 into
    // 123457 and move the shape.
    if (c.box.x0 > 1000) EXPECT_NE(d.find("123456.7,"), std::string::npos) << d;
    // Measuring the box from the written text includes the rounding of its numbers, hence the
    // wider tolerance of 5e-3.
    const Rect b = path_bounds(parse_path_data(d));
    EXPECT_NEAR(b.x0, c.box.x0, 5e-3) << c.what << " " << d;
    EXPECT_NEAR(b.y0, c.box.y0, 5e-3) << c.what << " " << d;
    EXPECT_NEAR(b.x1, c.box.x1, 5e-3) << c.what << " " << d;
    EXPECT_NEAR(b.y1, c.box.y1, 5e-3) << c.what << " " << d;
    // An empty expectation skips this check; it does not require the attribute to be absent.
    if (*c.stroke_width) EXPECT_EQ(n->attr("stroke-width"), c.stroke_width) << c.what;
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), before) << c.what;
  }
}

TEST(ResetBoundingBox, clip_references_and_mixed_selections) {
  SceneFixture f(R"~(<clipPath id="c"><rect width="5" height="5"/></clipPath>)~"
                 R"~(<rect id="clipped" width="10" height="10" transform="rotate(30)" clip-path="url(#c)"/>)~"
                 R"~(<rect id="dangling" width="10" height="10" transform="rotate(30)" clip-path="url(#gone)"/>)~"
                 R"~(<rect id="plain" width="10" height="10"/>)~");
  // A clip path that exists blocks the reset, while a reference to a missing id does not.
  EXPECT_FALSE(can_reset_bbox(f.scene, {f.id("clipped")}));
  EXPECT_TRUE(can_reset_bbox(f.scene, {f.id("dangling")}));
  EXPECT_FALSE(can_reset_bbox(f.scene, {}));
  const std::uint64_t plain = f.id("plain");
  // The plain rectangle is passed first but comes later in the document, so the order of the
  // result shows which order is used.
  const ResetBBoxResult r = reset_bounding_box(f.scene, {plain, f.id("dangling")}, counting_ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.reset, 1);
  EXPECT_EQ(r.skipped, 1);
  ASSERT_EQ(r.ids.size(), 2u);
  EXPECT_EQ(r.ids[1], plain) << "document order, the untouched one stays selected";
  EXPECT_EQ(f.scene.selection, r.ids);
}

TEST(Subdivide, paths_and_shapes_split_at_midpoints_keeping_ids_and_order) {
  SceneFixture f(R"~(<path id="line" d="M0 0L10 0"/>)~"
                 R"~(<path id="gap" d="M0 0L10 0L10 10Z"/>)~"
                 R"~(<path id="shut" d="M0 0L10 0L0 0Z"/>)~"
                 R"~(<rect id="r" x="0" y="0" width="10" height="10" fill="red" class="k"/>)~"
                 R"~(<polygon points="0,0 10,0 5,5" fill="blue" data-wexo-nid="9"/>)~"
                 R"~(<line id="l" x1="0" y1="0" x2="1" y2="1"/><g id="g"/>)~"
                 R"~(<path id="big" d="M123456.7 0L123466.7 0"/>)~");
  std::vector<std::uint64_t> all;
  // The fixture has no white space between elements, so child 3 is the rectangle and child 4 the
  // polygon, as the lookups below expect.
  for (const Node& n : f.scene.svg_root()->children) all.push_back(n.id);
  const std::string before = f.scene.to_xml();
  const SubdivideResult r = subdivide_paths(f.scene, all, counting_ids());
  ASSERT_TRUE(r.ok);
  // Four paths, the rectangle and the polygon change; the line element and the group do not.
  EXPECT_EQ(r.changed, 6);
  const Node* svg = f.scene.svg_root();
  EXPECT_EQ(f.attr("line", "d"), "M0,0L5,0L10,0");
  // A closing gap is split through its middle; a closed end point adds nothing.
  EXPECT_NE(f.attr("gap", "d").find("L5,5z"), std::string::npos) << f.attr("gap", "d");
  EXPECT_EQ(f.attr("shut", "d").find("L0,0L0,0"), std::string::npos) << f.attr("shut", "d");
  const Node& rect = svg->children.at(3);
  EXPECT_EQ(local_name(rect.tag), "path");
  // The rectangle's own geometry attributes go, the others keep their order and d is added at the
  // end.
  EXPECT_EQ(attr_names(rect), (std::vector<std::string>{"id", "fill", "class", "d"}));
  EXPECT_EQ(rect.attr("id"), "r") << "no new id is drawn";
  const Node& polygon = svg->children.at(4);
  EXPECT_EQ(attr_names(polygon), (std::vector<std::string>{"fill", "id", "d"}));
  // The polygon had no id and gets the first one drawn, which also proves that the elements before
  // it used none.
  EXPECT_EQ(polygon.attr("id"), "n1");
  // The midpoint of 123456.7 and 123466.7 must keep its decimal.
  EXPECT_NE(f.attr("big", "d").find("123461.7"), std::string::npos) << f.attr("big", "d");
  // The line and the group stay selected, unchanged.
  EXPECT_EQ(r.ids.size(), all.size());
  EXPECT_NE(std::find(r.ids.begin(), r.ids.end(), f.id("l")), r.ids.end());
  EXPECT_NE(std::find(r.ids.begin(), r.ids.end(), f.id("g")), r.ids.end());
  EXPECT_EQ(f.scene.selection, r.ids);
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);

  SceneFixture none(R"~(<line id="l" x1="0" y1="0" x2="1" y2="1"/><g id="g"/>)~");
  const SubdivideResult n = subdivide_paths(none.scene, {none.id("l"), none.id("g")}, counting_ids());
  EXPECT_FALSE(n.ok);
  EXPECT_TRUE(n.ids.empty());
  // A refused split must not leave an empty undo step behind.
  EXPECT_TRUE(none.scene.history.empty());
}

}  // namespace
}  // namespace svgscene
