// Creating shapes, lines, regular shapes and text through the vector facade.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

namespace {

using korvi::testing::ModelFixture;

// Runs the model's create calls on a small scene and compares what they leave behind: the written
// element, its layer, the selection, the undo label and the state after undo. Calls return the nid
// of the new element, or nothing when they refuse, and the tests use that nid to find the node in
// the scene. Later siblings paint on top, so the guides layer is the top-most here and L2 is the
// highest one that may receive shapes.
const char* kLayers =
    "<g id=\"L1\"><title>Layer 1</title><rect id=\"base\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"5\" "
    "height=\"5\"/>"
    "<g id=\"grp\" data-wexo-nid=\"2\"/><ellipse data-wexo-nid=\"3\" cx=\"50\" cy=\"50\" rx=\"20\" ry=\"10\"/></g>"
    "<g id=\"L2\"><title>Layer 2</title></g>"
    "<g id=\"wexo_guides_layer\"><title>Guides</title></g>";

// The new element's start tag as written.
std::string written(ModelFixture& f, const std::optional<std::string>& nid) {
  // The two placeholders tell a refused creation apart from a returned nid that is not in the
  // scene.
  if (!nid) return "<none>";
  const svgscene::Node* node = f.by_nid(*nid);
  if (node == nullptr) return "<missing>";
  // Works on a copy, since erasing attributes from the node itself would change the scene under
  // test. The nid and id are taken out because they identify the element and are not part of the
  // expected markup.
  svgscene::Node copy = *node;
  std::erase_if(copy.attrs, [](const svgscene::Attr& a) { return a.qname == "data-wexo-nid" || a.qname == "id"; });
  return svgscene::to_xml(copy);
}

TEST(SkiaModelCreate, shapes_are_written_with_the_current_paint_on_top_of_the_target_layer) {
  ModelFixture f(kLayers);
  const std::string paint =
      " fill=\"#fff\" stroke=\"#000\" stroke-width=\"1.5\" stroke-linejoin=\"round\" "
      "stroke-linecap=\"round\" style=\"pointer-events:inherit\"/>";
  struct Case {
    const char* shape;
    const char* label;
    std::string element;
  } cases[] = {
      {"ellipse", "Create ellipse", "<ellipse cx=\"60\" cy=\"45\" rx=\"50\" ry=\"25\"" + paint},
      {"roundedrect", "Create rounded rect",
       "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" rx=\"10\" ry=\"10\"" + paint},
      {"circle", "Create rect", "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\"" + paint},
      {"", "Create rect", "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\"" + paint},
  };
  // The box 10, 20, 100 by 50 becomes an ellipse with its centre at 10 + 50 = 60 and 20 + 25 = 45
  // and with half the sides as radii. "circle" and the empty name are not known shapes here and
  // fall back to a plain rect.
  for (const Case& c : cases) {
    const std::optional<std::string> nid = f.model.masterCreateShape(c.shape, std::nullopt, 10, 20, 100, 50);
    EXPECT_EQ(written(f, nid), c.element) << c.shape;
    EXPECT_EQ(f.model.undoLabel(), c.label);
    // The new element replaces the previous selection and is not added to it.
    EXPECT_EQ(f.model.masterSelectionNids(), std::vector<std::string>{nid.value_or("")});
    // On top of the top-most layer that is not the guides layer.
    const svgscene::Node* layer = f.node("L2");
    // The fallback "?" differs from the one above and is no nid in the scene, so a failed creation
    // cannot match by accident.
    EXPECT_EQ(layer->children.back().attr("data-wexo-nid"), nid.value_or("?"));
  }
}

TEST(SkiaModelCreate, unusable_numbers_and_missing_layers_create_nothing) {
  ModelFixture f(kLayers);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(f.model.masterCreateShape("rect", std::nullopt, 0, 0, 0, 5));
  EXPECT_FALSE(f.model.masterCreateShape("rect", std::nullopt, 0, 0, 5, -1));
  EXPECT_FALSE(f.model.masterCreateShape("rect", std::nullopt, inf, 0, 5, 5));
  // Both offsets are 0.00005, a line about 0.00007 long, which counts as no line. A length of
  // 0.0002 is accepted in the next test.
  EXPECT_FALSE(f.model.masterCreateLine(std::nullopt, 0, 0, 0.00005, 0.00005));
  EXPECT_FALSE(f.model.masterCreatePolygon(std::nullopt, 0, 0, -1, 0));
  EXPECT_FALSE(f.model.masterCreateStar(std::nullopt, 0, 0, 10, inf));
  EXPECT_FALSE(f.model.masterCreateRoundedRect(std::nullopt, 0, 0, -4, 4, 1));
  EXPECT_FALSE(f.model.masterCreateTextAt(std::nan(""), 0, std::nullopt));
  // A refusal must not leave an empty undo step behind.
  EXPECT_FALSE(f.model.canUndo());

  // The guides layer is never a fallback target: with no other layer the creation is refused.
  ModelFixture only_guides("<g id=\"wexo_guides_layer\"><title>Guides</title></g>");
  EXPECT_FALSE(only_guides.model.masterCreateShape("rect", std::nullopt, 0, 0, 5, 5));
}

TEST(SkiaModelCreate, the_layer_argument_then_the_current_layer_then_the_top_layer_receive_new_shapes) {
  ModelFixture f(kLayers);
  // Searches Layer 1 only and answers "L2" for whatever is not found there.
  auto parent_of = [&](const std::optional<std::string>& nid) {
    const svgscene::Node* layer1 = f.node("L1");
    for (const svgscene::Node& child : layer1->children) {
      if (child.attr("data-wexo-nid") == nid.value_or("?")) return std::string("L1");
    }
    return std::string("L2");
  };
  // Layers are named by their title, not by their id. This comes first, while no current layer has
  // been set by the test, so only the argument can lead to L1.
  EXPECT_EQ(parent_of(f.model.masterCreateLine("Layer 1", 0, 0, 0.0002, 0)), "L1");
  ASSERT_TRUE(f.model.masterSetCurrentLayer("Layer 1"));
  // An unknown name is no error; the shape goes to the current layer. The line after shows that a
  // known name wins over the current layer.
  EXPECT_EQ(parent_of(f.model.masterCreateLine("Unknown", 0, 0, 5, 5)), "L1");
  EXPECT_EQ(parent_of(f.model.masterCreateLine("Layer 2", 0, 0, 5, 5)), "L2");
}

TEST(SkiaModelCreate, no_stroke_paint_writes_no_stroke_but_keeps_its_width) {
  ModelFixture f(kLayers);
  // Both words drop the stroke, its joins and its caps, but the width stays, and "transparent" is
  // not written out.
  for (const char* none : {"none", "transparent"}) {
    f.model.setCurrentShapePaint("none", none);
    EXPECT_EQ(written(f, f.model.masterCreateShape("rect", std::nullopt, 1, 1, 2, 2)),
              "<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\" fill=\"none\" stroke-width=\"1.5\" "
              "style=\"pointer-events:inherit\"/>");
  }
  // The stroke is still off from the last round of the loop, so the line too is written with a
  // width and no stroke.
  f.model.setCurrentShapeStrokeWidth(2.25);
  EXPECT_EQ(written(f, f.model.masterCreateLine(std::nullopt, 1, 2, 3, 4)),
            "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke-width=\"2.25\" fill=\"none\" "
            "style=\"pointer-events:inherit\"/>");
}

TEST(SkiaModelCreate, polygons_and_stars_round_their_vertices_and_refuse_huge_counts) {
  ModelFixture f(kLayers);
  auto d_of = [&](const std::optional<std::string>& nid) {
    const svgscene::Node* node = nid ? f.by_nid(*nid) : nullptr;
    return node ? node->attr("d") : std::string("<none>");
  };
  // Each corner after the first is an L command and the first is the M, hence the 1 added.
  auto corners = [](const std::string& d) { return std::count(d.begin(), d.end(), 'L') + 1; };
  // Corners start at angle 0 and go by quarter turns. Rounding matters because the cosine of 90
  // degrees comes out as a tiny non-zero number in floating point, which would show up in place of
  // the 0.
  EXPECT_EQ(d_of(f.model.masterCreatePolygon(std::nullopt, 0, 0, 12, 4, 0)), "M12,0L0,12L-12,0L0,-12Z");
  EXPECT_EQ(f.model.undoLabel(), "Create polygon");
  for (std::int64_t few : {0, 1, 2})
    EXPECT_EQ(corners(d_of(f.model.masterCreatePolygon(std::nullopt, 0, 0, 12, few, 0))), 3);
  // This shorter call leaves the corner count out and gets six. Its last 0 is not a count, as a
  // count of 0 gives three corners in the loop above.
  EXPECT_EQ(corners(d_of(f.model.masterCreatePolygon(std::nullopt, 0, 0, 12, 0))), 6);

  const std::string star = d_of(f.model.masterCreateStar(std::nullopt, 0, 0, 10, 0));
  EXPECT_EQ(star.rfind("M10,0L", 0), 0u) << star;
  // Five points by default, each with an outer and an inner vertex.
  EXPECT_EQ(corners(star), 10);
  EXPECT_EQ(f.model.undoLabel(), "Create star");
  // A non-positive inner radius is half the outer one.
  EXPECT_EQ(d_of(f.model.masterCreateStar(std::nullopt, 0, 0, 8, -1, 4, 0)).substr(0, 16), "M8,0L2.828,2.828");

  // The limit itself is allowed, one more is refused. The largest 64-bit count must be turned down
  // before it is doubled for the inner vertices, which would overflow.
  EXPECT_TRUE(f.model.masterCreatePolygon(std::nullopt, 0, 0, 12, WexoSkiaModel::kMaxShapeCorners, 0));
  EXPECT_FALSE(f.model.masterCreatePolygon(std::nullopt, 0, 0, 12, WexoSkiaModel::kMaxShapeCorners + 1, 0));
  EXPECT_FALSE(f.model.masterCreateStar(std::nullopt, 0, 0, 12, 6, std::numeric_limits<std::int64_t>::max(), 0));
}

TEST(SkiaModelCreate, rounded_rectangle_corners_are_clamped_to_half_the_short_side) {
  ModelFixture f(kLayers);
  const std::string wide = f.model.masterCreateRoundedRect(std::nullopt, 0, 0, 40, 10, 12).value_or("");
  // The short side is 10, so a radius of 12 is cut to 5; a negative one below becomes 0.
  EXPECT_EQ(f.by_nid(wide)->attr("rx"), "5");
  EXPECT_EQ(f.by_nid(wide)->attr("ry"), "5");
  const std::string square = f.model.masterCreateRoundedRect(std::nullopt, 0, 0, 40, 10, -3).value_or("");
  EXPECT_EQ(f.by_nid(square)->attr("rx"), "0");
}

TEST(SkiaModelCreate, point_text_holds_the_placeholder_with_the_current_text_paint) {
  ModelFixture f(kLayers);
  EXPECT_EQ(written(f, f.model.masterCreateTextAt(12.5, 40, std::nullopt)),
            "<text x=\"12.5\" y=\"40\" fill=\"#000000\" stroke=\"#000\" stroke-width=\"0\" font-size=\"24\" "
            "font-family=\"Helvetica\" text-anchor=\"start\" xml:space=\"preserve\" opacity=\"1\">"
            "The quick brown fox jumps over the lazy dog</text>");
  // A stroke of "none" leaves the attribute out, just as it does for shapes.
  f.model.setCurrentTextPaint(std::nullopt, "none");
  f.model.setCurrentTextFontSize(36);
  const svgscene::Node* text = f.by_nid(f.model.masterCreateTextAt(0, 0, std::nullopt).value_or(""));
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->find_attr("stroke"));
  EXPECT_EQ(text->attr("font-size"), "36");
  EXPECT_EQ(f.model.undoLabel(), "Create text");
}

TEST(SkiaModelCreate, text_on_a_path_names_the_shape_and_hides_its_paint_in_one_step) {
  ModelFixture f(kLayers);
  // Set to 36 to show that text on a path does not take the current size: it is written with 24
  // below.
  f.model.setCurrentTextFontSize(36);
  EXPECT_FALSE(f.model.masterCreateTextOnPathForNid("2", std::nullopt));  // a group has no outline
  EXPECT_FALSE(f.model.masterCreateTextOnPathForNid("", std::nullopt));
  EXPECT_FALSE(f.model.masterCreateTextOnPathForNid("404", std::nullopt));
  const svgscene::Node* ellipse = f.by_nid("3");
  ASSERT_NE(ellipse, nullptr);
  // Copied as a string before the edit; afterwards the shape is looked up anew by nid and the old
  // pointer is not used again.
  const std::string old_id = ellipse->attr("id");  // loading named it

  const std::optional<std::string> nid = f.model.masterCreateTextOnPathForNid("3", "Layer 1");
  ASSERT_TRUE(nid);
  EXPECT_EQ(f.model.undoLabel(), "Type on path");
  const svgscene::Node* text = f.by_nid(*nid);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->attr("font-size"), "24");
  EXPECT_EQ(text->attr("data-wexo-placeholder"), WexoSkiaModel::kPlaceholderText);
  ASSERT_EQ(text->children.size(), 1u);
  EXPECT_EQ(text->children[0].attr("href"), "#" + old_id);
  EXPECT_EQ(f.by_nid("3")->attr("fill"), "none");
  EXPECT_EQ(f.by_nid("3")->attr("stroke"), "none");
  // One undo takes back both the text and the hidden paint. The fill attribute must be gone, as
  // the shape had none before.
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(f.by_nid(*nid), nullptr);
  EXPECT_FALSE(f.by_nid("3")->find_attr("fill"));
}

TEST(SkiaModelCreate, text_on_a_path_gives_an_unnamed_shape_an_id_that_undo_removes) {
  ModelFixture f("<g id=\"L1\"><title>Layer 1</title></g>");
  // Inserted straight into the scene because loading would have given the path an id. The
  // untracked commit keeps this set-up off the undo stack, so the undo below meets the text
  // creation and the path itself stays.
  svgscene::Transaction tx = f.scene().begin("raw");
  tx.insert(f.node("L1")->id, 9, svgscene::make_element("path", {{"d", "M0 0L10 0"}, {"data-wexo-nid", "5"}}));
  f.scene().commit_untracked(tx);
  const std::optional<std::string> nid = f.model.masterCreateTextOnPathForNid("5", std::nullopt);
  ASSERT_TRUE(nid);
  const std::string id = f.by_nid("5")->attr("id");
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(f.by_nid(*nid)->children[0].attr("href"), "#" + id);
  ASSERT_TRUE(f.model.undo());
  // The attribute has to be absent, not just empty, for the shape to be as it was.
  EXPECT_FALSE(f.by_nid("5")->find_attr("id"));
}

TEST(SkiaModelCreate, undo_removes_the_new_element_and_restores_the_selection) {
  ModelFixture f(kLayers);
  const std::optional<std::string> first = f.model.masterCreateShape("rect", std::nullopt, 0, 0, 1, 1);
  const std::optional<std::string> second = f.model.masterCreateShape("rect", std::nullopt, 0, 0, 1, 1);
  ASSERT_TRUE(first && second);
  // The second creation had moved the selection to its own element. Undo must bring back the first
  // one, not leave the selection empty or pointing at the removed node.
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(f.by_nid(*second), nullptr);
  EXPECT_EQ(f.model.masterSelectionNids(), std::vector<std::string>{*first});
}

}  // namespace

}  // namespace skiabridge
