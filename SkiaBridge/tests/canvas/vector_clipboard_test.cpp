// The clipboard job of the vector facade: copied SVG with its definitions
// and no nids, cut as one step, and paste fitting, fresh ids, references
// followed, places and centring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "vector-engine/render/element_bounds.h"
#include "SkiaBridge/vector-facade/clipboard.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// The rectangle "r" reaches g0 by way of g1, so a copy has to follow references more than one
// level deep. Its stroke names g1 again in a quoted, spaced form, which must not bring in a second
// copy. The filter has no user. Nids are written out here so that the tests can name elements as
// "1" and "2".
const std::string kPainted =
    "<defs><linearGradient id=\"g0\" data-wexo-nid=\"10\"><stop offset=\"0\" stop-color=\"red\" "
    "data-wexo-nid=\"11\"/></linearGradient><linearGradient id=\"g1\" href=\"#g0\" data-wexo-nid=\"12\"/>"
    "<filter id=\"unused\"/></defs>" +
    in_layer("<rect id=\"r\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"url(#g1)\" "
             "stroke=\"url( '#g1' )\"/><rect id=\"s\" data-wexo-nid=\"2\" x=\"20\" y=\"0\" width=\"5\" "
             "height=\"5\"/>");

TEST(VectorClipboard, copy_writes_the_selection_with_the_definitions_it_uses) {
  ModelFixture f(kPainted);
  const std::optional<std::string> text = f.model.clipboard().copySelectionSVG({"1"});
  ASSERT_TRUE(text);
  // Position 0 makes this a test of the prefix. The check stops at the opening of the xmlns:se
  // value, which is left open.
  EXPECT_EQ(text->rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                        "xmlns:se=\"",
                        0),
            0u);
  // Both positions are kept to compare the order: g1 is met first, from the rectangle, and g0
  // after it, from g1.
  const std::size_t g1 = text->find("id=\"g1\"");
  const std::size_t g0 = text->find("id=\"g0\"");
  ASSERT_NE(g1, std::string::npos);
  ASSERT_NE(g0, std::string::npos);
  EXPECT_LT(g1, g0) << "the referring gradient first";
  EXPECT_EQ(text->find("id=\"g1\"", g1 + 1), std::string::npos) << "each definition once";
  EXPECT_EQ(text->find("unused"), std::string::npos);
  EXPECT_EQ(text->find("data-wexo-nid"), std::string::npos);
  EXPECT_LT(text->find("<defs>"), text->find("id=\"r\""));
  // A nid that matches no element gives no value, not an empty svg.
  EXPECT_FALSE(f.model.clipboard().copySelectionSVG({"99"}));
  EXPECT_TRUE(f.model.undoStackLabels().empty());
}

TEST(VectorClipboard, copy_declares_the_prefixes_of_other_editors_that_its_markup_uses) {
  // Uses a bare model, because the prefix has to be declared on the document's own root element.
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs><pattern id=\"p\" inkscape:stockid=\"P\" width=\"2\" "
      "height=\"2\"><rect width=\"1\" height=\"1\"/></pattern></defs><g inkscape:label=\"Layer 1\" "
      "inkscape:groupmode=\"layer\"><rect data-wexo-nid=\"1\" width=\"4\" height=\"4\" fill=\"url(#p)\"/></g></svg>"));
  // The copied rectangle does not use the prefix itself, and its layer is not copied. The pattern
  // in the definitions does, so the prefixes have to be collected from the definitions as well as
  // from the selection.
  const std::string text = *model.clipboard().copySelectionSVG({"1"});
  // The root is the first element of the text, so the first closing bracket ends its opening tag.
  // Searching just that part shows that the declaration is on the root.
  const std::size_t open_end = text.find('>');
  EXPECT_NE(text.substr(0, open_end).find(" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("xmlns:xlink"), text.rfind("xmlns:xlink")) << "declared once";
  EXPECT_NE(text.find("inkscape:stockid"), std::string::npos);
}

TEST(VectorClipboard, copy_carries_a_definition_past_a_quarter_megabyte) {
  std::string tiles;
  while (tiles.size() < 300000) tiles += "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"#010203\"/>";
  // The tiles come to at least 300000 characters, above the 262144 of a quarter megabyte, and sit
  // in a single definition that the rectangle uses.
  ModelFixture f("<defs><pattern id=\"big\" width=\"10\" height=\"10\">" + tiles + "</pattern></defs>" +
                 in_layer("<rect data-wexo-nid=\"1\" width=\"10\" height=\"10\" fill=\"url(#big)\"/>"));
  const std::optional<std::string> text = f.model.clipboard().copySelectionSVG({"1"});
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("<pattern id=\"big\""), std::string::npos);
  // The result has to be longer than the tiles alone, so a shortened pattern would fail here.
  EXPECT_GT(text->size(), 300000u);
}

TEST(VectorClipboard, cut_copies_and_deletes_in_one_step) {
  ModelFixture f(kPainted);
  const std::string before = *f.model.serializeMaster();
  // The copy has to come first, while the elements are still there. The cut must then return the
  // same text.
  const std::optional<std::string> copied = f.model.clipboard().copySelectionSVG({"1", "2"});
  EXPECT_EQ(f.model.clipboard().cutSelectionSVG({"1", "2"}), copied);
  EXPECT_EQ(f.node("r"), nullptr);
  EXPECT_EQ(f.node("s"), nullptr);
  // Two elements are gone but there is one label, so a single undo brings both back.
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Cut Elements"});
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

TEST(VectorClipboard, pasting_our_own_copy_inserts_the_elements_with_fresh_ids_and_followed_references) {
  ModelFixture f(kPainted);
  const std::string text = *f.model.clipboard().copySelectionSVG({"1"});
  const std::string before = *f.model.serializeMaster();
  const std::vector<std::string> first = f.model.clipboard().pasteSVG(text, std::nullopt, std::nullopt, std::nullopt,
                                                                      std::nullopt, std::nullopt);
  // The outer svg is dropped and its children come in as they are. Index 0 is the definitions and
  // index 1 the rectangle, an order the lines below rely on.
  ASSERT_EQ(first.size(), 2u) << "the defs and the rectangle, unwrapped";
  const svgscene::Node* rect = f.by_nid(first[1]);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(svgscene::local_name(rect->tag), "rect");
  EXPECT_NE(rect->attr("id"), "r");
  // Our own copy has no size or view box to fit, so nothing needs to be scaled or moved.
  EXPECT_FALSE(rect->find_attr("transform"));
  const std::string fill = rect->attr("fill");
  EXPECT_NE(fill, "url(#g1)");
  // Cuts the id out of the reference: 5 characters for the opening and 1 for the closing bracket.
  // For "url(#g1)", which has 8, that leaves the 2 characters "g1".
  const std::string new_g1 = fill.substr(5, fill.size() - 6);
  const svgscene::Node* copied_g1 = f.node(new_g1.c_str());
  ASSERT_NE(copied_g1, nullptr);
  EXPECT_NE(copied_g1->attr("href"), "#g0") << "the copied gradient follows the copied g0";
  // The first character of the href is the hash sign. What is left has to name a gradient that
  // exists, so the new reference does not hang in the air.
  EXPECT_NE(f.node(copied_g1->attr("href").substr(1).c_str()), nullptr);
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Paste elements"});

  // The same text again: the ids must differ from those of the first paste too, not just from the
  // original. The last argument replaces the default label of the step.
  const std::vector<std::string> second = f.model.clipboard().pasteSVG(text, std::nullopt, "top", std::nullopt,
                                                                       std::nullopt, "Import SVG");
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NE(f.by_nid(second[1])->attr("id"), rect->attr("id"));
  EXPECT_EQ(f.model.undoLabel(), "Import SVG");
  ASSERT_TRUE(f.model.undo());
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

TEST(VectorClipboard, paste_fits_the_view_box_and_keeps_layers_apart) {
  // In the first case 200px is 150 points over a view box of 100, so the scale is 1.5, and the two
  // loose shapes come in as one element. The second has no size and just moves its origin to 0. In
  // the third a view box of zero width is ignored, with no division by it. In the last, 100 over
  // 50 gives 2, put in front of the layer's own transform.
  struct Case {
    const char* svg;
    const char* transform;
    std::size_t top_level;
  } cases[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"200px\" height=\"200px\">"
       "<rect width=\"10\" height=\"10\"/><circle r=\"3\"/></svg>",
       "scale(1.5,1.5)", 1},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"10,20,100,100\"><rect width=\"10\" height=\"10\"/></svg>",
       "translate(-10,-20)", 1},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0 100\"><rect width=\"10\" height=\"10\"/></svg>", "",
       1},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 50 50\" width=\"100\" height=\"100\"><defs/>"
       "<g id=\"one\" inkscape:label=\"Sky\" transform=\"rotate(5)\"/><g id=\"two\"/></svg>",
       "scale(2,2) rotate(5)", 3},
  };
  for (const Case& c : cases) {
    ModelFixture f(in_layer(""));
    const std::vector<std::string> nids =
        f.model.clipboard().pasteSVG(c.svg, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_EQ(nids.size(), c.top_level) << c.svg;
    // With three results the definitions stand first, so the first layer is at index 1.
    const svgscene::Node* first = f.by_nid(nids[c.top_level == 3 ? 1 : 0]);
    EXPECT_EQ(first->attr("transform"), c.transform) << c.svg;
    if (c.top_level == 3) {
      // The layer's name comes from its label. The second layer has none and takes its id instead.
      EXPECT_EQ(first->attr("data-name"), "Sky");
      EXPECT_EQ(f.by_nid(nids[2])->attr("data-name"), "two");
    }
  }
}

TEST(VectorClipboard, paste_places_by_the_anchor_and_centres_on_a_point) {
  // Two layers, the second with a scale, so that a move on the page and a move inside the layer
  // give different numbers.
  const std::string body = in_layer(
      "<rect id=\"a\" data-wexo-nid=\"1\" width=\"5\" height=\"5\"/><rect id=\"b\" data-wexo-nid=\"2\" width=\"5\" "
      "height=\"5\"/>") +
      "<g id=\"L2\" transform=\"scale(2)\"><title>Layer 2</title></g>";
  const std::string one = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"n\" x=\"0\" y=\"0\" width=\"10\" "
                          "height=\"10\"/></svg>";
  {
    ModelFixture f(body);
    const std::vector<std::string> front = f.model.clipboard().pasteSVG(one, std::nullopt, "front", "1", std::nullopt,
                                                                        std::nullopt);
    ASSERT_EQ(front.size(), 1u);
    // The title is child 0 and the anchor "a" child 1, so the new element lands at 2 and "b" moves
    // up to 3.
    EXPECT_EQ(&f.node("L1")->children[2], f.by_nid(front[0])) << "right above the anchor";
    const std::vector<std::string> back = f.model.clipboard().pasteSVG(one, std::nullopt, "back", "1", std::nullopt,
                                                                       std::nullopt);
    // The new element takes index 1 and pushes the anchor to 2.
    EXPECT_EQ(&f.node("L1")->children[1], f.by_nid(back[0])) << "right below the anchor";
    const std::vector<std::string> bottom = f.model.clipboard().pasteSVG(one, "Layer 1", "back", std::nullopt,
                                                                         std::nullopt, std::nullopt);
    // Without an anchor "back" means the bottom of the layer, index 0, which is even below the
    // title.
    EXPECT_EQ(&f.node("L1")->children[0], f.by_nid(bottom[0]));
  }
  {
    ModelFixture f(body);
    const std::vector<std::string> moved =
        f.model.clipboard().pasteSVG(one, "Layer 1", "top", std::nullopt, svgscene::Point{100, 50}, std::nullopt);
    ASSERT_EQ(moved.size(), 1u);
    // The rectangle's centre is (5,5) and has to reach (100,50), so x grows by 95 and y by 45.
    EXPECT_EQ(f.by_nid(moved[0])->attr("x"), "95") << "a rectangle moves by its geometry";
    EXPECT_EQ(f.by_nid(moved[0])->attr("y"), "45");
  }
  {
    ModelFixture f(body);
    // No layer is named in the paste below, so it goes to the current one, which has to be set
    // first.
    ASSERT_TRUE(f.model.masterSetCurrentLayer("Layer 2"));
    // A group has no x or y to change, so its move shows up in the transform. The translate goes
    // in front of the rotate that is there already, so the check looks at the start of the text.
    const std::string group = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"rotate(0)\"><rect x=\"0\" "
                              "y=\"0\" width=\"10\" height=\"10\"/></g></svg>";
    const std::vector<std::string> moved =
        f.model.clipboard().pasteSVG(group, std::nullopt, "top", std::nullopt, svgscene::Point{20, 10}, std::nullopt);
    ASSERT_EQ(moved.size(), 1u);
    // The group's box is (0,0)-(20,20) on the page; the offset (10, 0) is
    // (5, 0) under the layer's scale.
    EXPECT_EQ(f.by_nid(moved[0])->attr("transform").rfind("translate(5", 0), 0u) << f.by_nid(moved[0])->attr("transform");
  }
}

// Pasted round a point, a clone pasted with its original keeps its place
// beside it.
TEST(VectorClipboard, a_clone_pasted_with_its_original_round_a_point_moves_once) {
  ModelFixture f(in_layer(""));
  // Together the two reach from 0 to 30 across and 0 to 10 down, so their centre is (15,5).
  // Bringing it to (100,50) is a move of 85 and 45.
  const std::string pair =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
      "<rect id=\"o\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/><use xlink:href=\"#o\" x=\"20\"/></svg>";
  const std::vector<std::string> nids =
      f.model.clipboard().pasteSVG(pair, "Layer 1", "top", std::nullopt, svgscene::Point{100, 50}, std::nullopt);
  ASSERT_EQ(nids.size(), 2u);
  const svgscene::Rect original = svgscene::visual_bounds(f.scene(), *f.by_nid(nids[0]));
  // The clone already follows its original: 20 + 85 = 105. Had it been given the same move again,
  // it would stand at 190.
  const svgscene::Rect clone = svgscene::visual_bounds(f.scene(), *f.by_nid(nids[1]));
  EXPECT_DOUBLE_EQ(original.x0, 85);
  EXPECT_DOUBLE_EQ(original.y0, 45);
  EXPECT_DOUBLE_EQ(clone.x0, 105);
  EXPECT_DOUBLE_EQ(clone.y0, 45);
}

TEST(VectorClipboard, pasted_markup_runs_nothing_and_bad_text_pastes_nothing) {
  ModelFixture f(in_layer(""));
  // The script is dropped as an element and the handlers as attributes, the one in capitals
  // included. The rectangle itself stays, so cleaning does not reject the whole paste.
  const std::vector<std::string> nids = f.model.clipboard().pasteSVG(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script><rect width=\"5\" height=\"5\" "
      "onclick=\"alert(2)\" ONLOAD=\"x\"/></svg>",
      std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_EQ(nids.size(), 1u);
  const svgscene::Node* rect = f.by_nid(nids[0]);
  EXPECT_FALSE(rect->find_attr("onclick"));
  EXPECT_FALSE(rect->find_attr("ONLOAD"));
  EXPECT_EQ(f.model.serializeMaster()->find("script"), std::string::npos);
  // The good paste has already left a step, so the failed ones are measured against this number
  // and not against zero.
  const std::size_t steps = f.model.undoStackLabels().size();
  EXPECT_TRUE(f.model.clipboard().pasteSVG("", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt).empty());
  EXPECT_TRUE(f.model.clipboard().pasteSVG("just words", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt).empty());
  // Markup that breaks off in the middle gives nothing at all, not the part that could be read.
  EXPECT_TRUE(f.model.clipboard().pasteSVG("<svg><rect", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt).empty());
  EXPECT_EQ(f.model.undoStackLabels().size(), steps);
}

TEST(VectorClipboard, lengths_read_in_points) {
  // A pixel is 72 / 96 of a point, so 200px is 150. Ten millimetres are 1 / 2.54 inch, or 72 /
  // 2.54 points. A bare number counts as points already, and spaces before the number or the unit
  // are allowed. A relative unit such as em has no fixed length and gives no value.
  struct Case {
    const char* text;
    std::optional<double> points;
  } cases[] = {{"200px", 150}, {" 2in", 144}, {"10 mm", 72 / 2.54}, {"1pc", 12}, {"5", 5},
               {"3em", std::nullopt}, {"", std::nullopt}, {"px", std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<double> got = wexo_parse_length_pt(c.text);
    // Stops the test when just one side has a value, so the line below can read both.
    ASSERT_EQ(got.has_value(), c.points.has_value()) << c.text;
    if (got) EXPECT_NEAR(*got, *c.points, 1e-9) << c.text;
  }
}

}  // namespace

}  // namespace skiabridge
