/*
 * Follows a freehand stroke from its raw points to a path element in the scene. The style is
 * resolved to usable values, the points are fitted to a curve, and the new path is either inserted
 * into a parent or put in place of an old one. The scene tests also check the selection, the
 * history label and what undo brings back, while a stroke that cannot be made must leave the
 * history empty.
 */
#include "vector-engine/commands/pencil_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vector-engine/effects/curve_fitting.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

std::vector<Point> wave(int n) {
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) points.push_back({i * 2.0, 20 * std::sin(i * 0.15)});
  return points;
}

// The lambda keeps the pointer, not a copy of the text, so the string must outlive the IdSource;
// the string literals passed here do.
IdSource fixed_id(const char* id) {
  return [id] { return std::string(id); };
}

// An empty paint, none or transparent, whatever its case or outer spaces, gives way to the second
// colour and then to black. A width of zero or less becomes 1 and an opacity of 1.5 is held to 1,
// but an opacity of 0 is a real value and stays.
TEST(StrokeStyle, resolves_paint_width_and_opacities) {
  struct Case {
    StrokeStyle style;
    const char* paint;
    double width, stroke_opacity, opacity;
  } cases[] = {
      {{"#f00", "#00f", 2, 0.5, 1}, "#f00", 2, 0.5, 1},
      {{"none", "blue", 0, 1.5, 0}, "blue", 1, 1, 1},
      {{" Transparent ", "", -3, 0.25, 0.75}, "#000000", 1, 0.25, 0.75},
      {{"", " NONE ", 1, 1, 1}, "#000000", 1, 1, 1},
  };
  for (const Case& c : cases) {
    const ResolvedStroke r = pencil_stroke_style(c.style);
    EXPECT_EQ(r.paint, c.paint) << c.style.paint;
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.stroke_opacity, c.stroke_opacity);
    EXPECT_EQ(r.opacity, c.opacity);
  }
  EXPECT_TRUE(is_no_paint("\t TRANSPARENT\n"));
  EXPECT_FALSE(is_no_paint("#000"));
}

TEST(StrokeElements, the_path_element_and_attribute_overrides) {
  // The resolved values are printed as given, so 1e21 is not limited to 1 and is written out in
  // full, without an exponent.
  Node path = stroke_path_element("p1", "M0,0 C1,1 2,2 3,3", {"#123", 0.1, 1, 1e21});
  EXPECT_EQ(to_xml(path),
            R"~(<path id="p1" d="M0,0 C1,1 2,2 3,3" fill="none" stroke="#123" stroke-width="0.1" stroke-opacity="1" )~"
            R"~(stroke-linecap="round" stroke-linejoin="round" opacity="1000000000000000000000" style="pointer-events:inherit"/>)~");
  // The element starts with ten attributes. Two pairs overwrite existing ones and se:note is
  // appended, which makes eleven.
  apply_attr_pairs(path, {{"fill", "#abc"}, {"stroke-width", "3"}, {"se:note", "x"}});
  EXPECT_EQ(path.attr("fill"), "#abc");
  EXPECT_EQ(path.attr("stroke-width"), "3");
  EXPECT_EQ(path.attrs.back().qname, "se:note");
  EXPECT_EQ(path.attrs.size(), 11u);
}

TEST(PencilStroke, inserts_the_fitted_path_as_one_step) {
  Fixture f(R"~(<g id="layer"><title>L</title><rect id="r"/></g>)~");
  // Selecting another node first shows that undo restores the old selection as well as removing
  // the path.
  f.scene.selection = {f.id("r")};
  const std::vector<Point> points = wave(80);
  const StrokeResult r =
      pencil_stroke(f.scene, f.id("layer"), 99, points, {"none", "#0000ff", 2, 1, 1}, fixed_id("stroke1"), true, std::nullopt, 4);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Pencil Stroke");
  // The tolerance of 2.5 is divided by the zoom, here 2.5 / 4 = 0.625. The next check makes sure
  // this wave really fits differently at the two tolerances.
  EXPECT_EQ(r.d, fit_stroke_path(points, 2.5 / 4));
  EXPECT_NE(r.d, fit_stroke_path(points, 2.5));
  const Node& path = *f.scene.find(r.id);
  EXPECT_EQ(path.attr("d"), r.d);
  EXPECT_EQ(path.attr("id"), "stroke1");
  EXPECT_EQ(path.attr("stroke"), "#0000ff");
  EXPECT_EQ(path.attr("stroke-width"), "2");
  // Index 99 is past the end of the layer's children, so the path goes last.
  EXPECT_EQ(f.scene.find(f.id("layer"))->children.back().id, r.id);
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{r.id});
  EXPECT_EQ(f.scene.history.size(), 1u);
  f.scene.undo();
  EXPECT_EQ(f.scene.find(r.id), nullptr);
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{f.id("r")});

  // A zoom of 0 cannot be divided by, so the plain tolerance of 2.5 applies.
  const StrokeResult unzoomed = pencil_stroke(f.scene, f.id("layer"), 0, points, {}, {}, false, std::nullopt, 0);
  EXPECT_EQ(unzoomed.d, fit_stroke_path(points, 2.5));
  EXPECT_EQ(f.scene.find(unzoomed.id)->attr("stroke"), "#000000");
}

TEST(PencilStroke, a_redraw_replaces_the_old_path_with_its_attributes) {
  Fixture f(R"~(<g id="layer"><rect id="before"/><path id="old" d="M0 0L1 1" fill="#ff0000" stroke-width="3"/><rect id="after"/></g>)~");
  // These pairs are applied over the new element's own attributes, so its fill becomes #ff0000
  // instead of none and its id is old, not the n from the id source.
  const StrokeReplace replace{f.id("old"), {{"fill", "#ff0000"}, {"stroke-width", "3"}, {"id", "old"}}, "Redraw"};
  const StrokeResult r = pencil_stroke(f.scene, f.id("layer"), 1, wave(40), {"#000", "", 1, 1, 1}, fixed_id("n"), true, replace, 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Redraw");
  const Node& layer = *f.scene.find(f.id("layer"));
  ASSERT_EQ(layer.children.size(), 3u);
  EXPECT_EQ(layer.children[1].id, r.id);
  EXPECT_EQ(layer.children[1].attr("fill"), "#ff0000");
  EXPECT_EQ(layer.children[1].attr("stroke-width"), "3");
  EXPECT_EQ(layer.children[1].attr("id"), "old");
  EXPECT_EQ(f.scene.history.back().label, "Redraw");
  f.scene.undo();
  EXPECT_NE(testing::by_element_id(f.scene.root, "old"), nullptr);
  EXPECT_EQ(f.scene.find(f.id("layer"))->children.size(), 3u);

  const StrokeReplace unlabelled{0, {}, ""};
  EXPECT_EQ(pencil_stroke(f.scene, f.id("layer"), 0, wave(40), {}, {}, false, unlabelled, 1).label, "Pencil Stroke");
}

TEST(PencilStroke, nothing_changes_without_a_curve_or_a_parent) {
  Fixture f(R"~(<g id="layer"/>)~");
  // Two equal points give no curve, and 4242 stands for a parent that is not in the scene.
  EXPECT_FALSE(pencil_stroke(f.scene, f.id("layer"), 0, {{1, 1}, {1, 1}}, {}, {}, true, std::nullopt, 1).ok);
  EXPECT_FALSE(pencil_stroke(f.scene, 4242, 0, wave(10), {}, {}, true, std::nullopt, 1).ok);
  EXPECT_TRUE(f.scene.history.empty());
}

}  // namespace
}  // namespace svgscene
