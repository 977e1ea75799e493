// The strokes job of the vector facade: sprayed dots as one group, the
// spray's options with their limits, and eraser cuts through the filled
// shapes of visible, unlocked layers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/strokes.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Options arrive as a loose map of names to numbers or strings, so the conversion has to cope with
// missing, out-of-range and wrongly typed values. Density is rounded and held to
// 1..kMaxSprayDensity: 0.4 gives 1, 1.4 gives 1 and 2.5 gives 3. A shape given as a number is
// ignored and keeps shape 0.
TEST(VectorStrokes, spray_options_take_their_defaults_and_limits) {
  // NaN compares false with both limits and would slip through an ordinary clamp. The rows expect
  // the lower limit instead: 0.05 for opacity, 0.25 for the dot width.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    SprayOptions options;
    // Each row checks just the parameter it is about, so a row does not break when an unrelated
    // default changes.
    std::function<bool(const svgscene::SprayParams&)> holds;
    const char* what;
  } cases[] = {
      {{}, [](const auto& p) { return p.width == 0 && p.density == 20 && p.dot_width == 1 && p.spread == 90; }, "defaults"},
      {{{"density", 0.4}}, [](const auto& p) { return p.density == 1; }, "density 0.4"},
      {{{"density", 1.4}}, [](const auto& p) { return p.density == 1; }, "density 1.4"},
      {{{"density", 2.5}}, [](const auto& p) { return p.density == 3; }, "density 2.5"},
      {{{"density", 1e9}}, [](const auto& p) { return p.density == kMaxSprayDensity; }, "density capped"},
      {{{"opacity", 0.0}}, [](const auto& p) { return p.opacity == 0.05; }, "opacity 0"},
      {{{"opacity", 3.0}}, [](const auto& p) { return p.opacity == 1; }, "opacity 3"},
      {{{"opacity", nan}}, [](const auto& p) { return p.opacity == 0.05; }, "opacity NaN"},
      {{{"dotWidth", nan}}, [](const auto& p) { return p.dot_width == 0.25; }, "dotWidth NaN"},
      {{{"spread", 0.0}}, [](const auto& p) { return p.spread == 1; }, "spread 0"},
      {{{"spread", 720.0}}, [](const auto& p) { return p.spread == 360; }, "spread 720"},
      {{{"shape", std::string("circle")}}, [](const auto& p) { return p.shape == 0; }, "shape circle"},
      {{{"shape", 5.0}}, [](const auto& p) { return p.shape == 0; }, "shape as a number"},
      {{{"shape", std::string("hexagon")}}, [](const auto& p) { return p.shape == 6; }, "hexagon"},
      {{{"origin", std::string("edges")}}, [](const auto& p) { return p.origin == 2; }, "edges"},
      {{{"rotate", std::string("random")}}, [](const auto& p) { return p.rotate; }, "rotate"},
      {{{"width", -4.0}}, [](const auto& p) { return p.width == 0; }, "negative width"},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(wexo_spray_params(c.options))) << c.what;
  // Zero and negative seeds count as no seed. A fraction is cut off, not rounded, so 7.9 gives 7.
  EXPECT_FALSE(wexo_spray_seed(SprayOptions{{"seed", 0.0}}));
  EXPECT_FALSE(wexo_spray_seed(SprayOptions{{"seed", -1.0}}));
  EXPECT_EQ(wexo_spray_seed(SprayOptions{{"seed", 7.9}}), 7u);
}

// The same seed, points and options have to give identical dots in two separate documents, and the
// whole stroke has to be one step that undoes cleanly.
TEST(VectorStrokes, a_seeded_spray_repeats_its_dots_in_one_group_step) {
  const std::vector<svgscene::Point> points = {{50, 50}, {52, 50}, {54, 51}};
  const SprayOptions options = {{"seed", 7.0}, {"density", 8.0}, {"width", 20.0}, {"opacity", 0.5}};
  std::string first_dots;
  for (int run = 0; run < 2; ++run) {
    ModelFixture f(in_layer("<rect id=\"r\" width=\"5\" height=\"5\"/>"));
    // The fill is "none" and the stroke is coloured, yet the group's fill is expected to be
    // #123456: the dots are filled with the stroke colour.
    f.model.setCurrentShapePaint("none", "#123456");
    const std::string before = *f.model.serializeMaster();
    const std::optional<std::string> nid = f.model.strokes().sprayStroke(points, std::nullopt, options);
    ASSERT_TRUE(nid);
    const svgscene::Node* group = f.by_nid(*nid);
    ASSERT_NE(group, nullptr);
    // The group is the last child, so the spray is drawn above what the layer already held.
    EXPECT_EQ(&f.node("L1")->children.back(), group);
    EXPECT_EQ(group->attr("fill"), "#123456");
    EXPECT_EQ(group->attr("fill-opacity"), "0.5");
    ASSERT_FALSE(group->children.empty());
    // Three points at density 8 ask for 24 dots. There can be fewer, because dots that fall on a
    // taken position are left out.
    EXPECT_LE(group->children.size(), 24u);
    std::string dots;
    for (const svgscene::Node& dot : group->children) dots += svgscene::to_xml(dot);
    // The first run records the dots and the second is held against them. Only the children are
    // compared, not the group element around them.
    if (run == 0) first_dots = dots;
    EXPECT_EQ(dots, first_dots) << "the same seed gives the same dots";
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Spray"});
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
}

// Three equal points at density 200 ask for 600 dots within a width of 4, far more than there are
// whole-unit positions, so collisions are certain and have to be dropped.
TEST(VectorStrokes, spray_dots_never_share_a_whole_unit_position) {
  ModelFixture f(in_layer(""));
  const std::optional<std::string> nid =
      f.model.strokes().sprayStroke({{10, 10}, {10, 10}, {10, 10}}, std::nullopt,
                                    SprayOptions{{"seed", 3.0}, {"density", 200.0}, {"width", 4.0}});
  ASSERT_TRUE(nid);
  std::set<std::pair<std::string, std::string>> seen;
  for (const svgscene::Node& dot : f.by_nid(*nid)->children) {
    // The insertion reports false for a pair seen before, which makes a repeated position fail
    // here.
    EXPECT_TRUE(seen.insert({dot.attr("cx"), dot.attr("cy")}).second);
  }
  // A stroke without points has nothing to draw and answers no nid.
  EXPECT_FALSE(f.model.strokes().sprayStroke({}, std::nullopt, std::nullopt));
}

TEST(VectorStrokes, an_unseeded_spray_scatters_within_its_width) {
  // Without a seed the random device seeds the stroke: the dots differ from
  // run to run, their reach does not.
  for (const double width : {0.0, -3.0, 40.0}) {
    ModelFixture f(in_layer(""));
    // The last argument here is a bare number, the spray's width, instead of the map of options,
    // so no seed can be given.
    const std::optional<std::string> nid = f.model.strokes().sprayStroke({{100, 100}}, std::nullopt, width);
    ASSERT_TRUE(nid) << width;
    // Zero and negative widths fall back to 10, which gives a reach of 5.5; a width of 40 gives
    // 20.5.
    const double reach = (width > 0 ? width : 10) / 2 + 0.5;
    for (const svgscene::Node& dot : f.by_nid(*nid)->children) {
      // The huge fallback makes a dot without a centre fail the distance check instead of passing
      // unnoticed.
      const double dx = dot.num_attr("cx", 1e9) - 100;
      const double dy = dot.num_attr("cy", 1e9) - 100;
      // Rounding both coordinates to whole units can move a dot by up to half a unit each way,
      // about 0.707 along the diagonal, hence the extra 0.71.
      EXPECT_LE(std::hypot(dx, dy), reach + 0.71) << width;
    }
  }
}

// Shapes for one vertical eraser stroke at x = 60. The filled rectangle r lies at 10..110 once
// shifted, the small circle is fully under the stroke, and the path covers 0..120 by 120..180 once
// scaled. The hollow rectangle, the line and the rectangle in the locked layer are crossed too but
// must survive.
const std::string kErasable = in_layer(
    "<rect id=\"r\" x=\"0\" y=\"0\" width=\"100\" height=\"40\" fill=\"#f00\" transform=\"translate(10,0)\" "
    "clip-path=\"url(#c)\" data-keep=\"yes\" style=\"stroke:#000\"/>"
    "<circle id=\"small\" cx=\"60\" cy=\"80\" r=\"3\"/>"
    "<rect id=\"hollow\" x=\"0\" y=\"60\" width=\"100\" height=\"5\" fill=\"none\" stroke=\"#000\"/>"
    "<line id=\"l\" x1=\"0\" y1=\"80\" x2=\"100\" y2=\"80\" stroke=\"#000\"/>"
    "<g transform=\"scale(3)\"><path id=\"p\" d=\"M0 40H40V60H0Z\"/></g>") +
    "<g id=\"L2\" data-wexo-locked=\"true\"><title>Locked</title><rect id=\"lockedrect\" x=\"0\" y=\"0\" "
    "width=\"200\" height=\"200\"/></g>";

TEST(VectorStrokes, an_erase_stroke_cuts_filled_shapes_in_one_step) {
  ModelFixture f(kErasable);
  const std::string before = *f.model.serializeMaster();
  // The point lies inside r, so the refusal is due to the stroke having a single point and not to
  // missing the shapes.
  EXPECT_FALSE(f.model.strokes().eraseStroke({{50, 20}}));
  ASSERT_TRUE(f.model.strokes().eraseStroke({{60, -10}, {60, 200}}));
  const svgscene::Node* cut = f.node("r");
  ASSERT_NE(cut, nullptr) << "the erased rectangle keeps its id";
  // A rectangle cannot describe what is left after the cut, so the element becomes a path. Its id,
  // transform, clip path and unknown attributes have to carry over, or references and placement
  // would break.
  EXPECT_EQ(svgscene::local_name(cut->tag), "path");
  EXPECT_EQ(cut->attr("fill-rule"), "evenodd");
  EXPECT_EQ(cut->attr("transform"), "translate(10,0)");
  EXPECT_EQ(cut->attr("clip-path"), "url(#c)");
  EXPECT_EQ(cut->attr("data-keep"), "yes");
  // Index 1 is the slot right after the layer's title, where the rectangle stood, so the drawing
  // order is unchanged.
  EXPECT_EQ(&f.node("L1")->children[1], cut) << "in its place";
  EXPECT_FALSE(cut->attr("data-wexo-nid").empty());
  EXPECT_EQ(f.node("small"), nullptr) << "a covered circle goes";
  EXPECT_EQ(svgscene::local_name(f.node("hollow")->tag), "rect");
  EXPECT_EQ(svgscene::local_name(f.node("l")->tag), "line");
  EXPECT_EQ(svgscene::local_name(f.node("lockedrect")->tag), "rect");
  // The stroke has to be mapped back through scale(3): x = 60 in the document is x = 20 in the
  // path's own coordinates, halfway across its 0..40.
  EXPECT_NE(f.attr("p", "d"), "M0 40H40V60H0Z") << "the scaled path is cut in its own units";
  EXPECT_TRUE(f.scene().selection.empty());
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Erase"});
  // The state after the cut is kept so that the redo can be compared as strictly as the undo.
  const std::string after = *f.model.serializeMaster();
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
  ASSERT_TRUE(f.model.redo());
  EXPECT_EQ(*f.model.serializeMaster(), after);

  // A second model, because the first already has a step in its history and could not show an
  // empty one. The stroke has two points, so only its distance from the shapes makes it fail.
  ModelFixture miss(kErasable);
  EXPECT_FALSE(miss.model.strokes().eraseStroke({{500, 500}, {510, 500}}));
  EXPECT_TRUE(miss.model.undoStackLabels().empty());
}

}  // namespace

}  // namespace skiabridge
