// The geometry job of the vector facade: the selection's page box and ink
// halo, the element boxes by id, and Set Page to Selection.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/geometry.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// An ASSERT cannot be used in a function that returns a value, so a missing text is recorded as a
// failure and null JSON is returned, which avoids reading an empty optional.
nlohmann::json parsed(const std::optional<std::string>& text) {
  EXPECT_TRUE(text.has_value());
  return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

// Four cases of ink: a stroke centred on the edge, no stroke, a stroke wholly outside the shape,
// and a group with nothing in it.
const std::string kStroked = in_layer(
    "<rect id=\"s\" data-wexo-nid=\"1\" x=\"5\" y=\"5\" width=\"10\" height=\"20\" stroke=\"#000\" "
    "stroke-width=\"2\"/>"
    "<rect id=\"p\" data-wexo-nid=\"2\" x=\"50\" y=\"5\" width=\"10\" height=\"10\"/>"
    "<rect id=\"o\" data-wexo-nid=\"3\" x=\"80\" y=\"5\" width=\"10\" height=\"10\" stroke=\"#000\" "
    "stroke-width=\"2\" data-wexo-stroke-align=\"outside\"/>"
    "<g id=\"g\" data-wexo-nid=\"4\"/>");

TEST(VectorGeometry, page_box_and_ink_halo) {
  ModelFixture f(kStroked);
  // The page box includes the stroke. Half of the width 2 lies outside each edge, so x = 5 becomes
  // 4, the width 10 becomes 12 and the height 20 becomes 22.
  EXPECT_EQ(parsed(f.model.geometry().selectionPageBox({"1"})),
            nlohmann::json({{"x", 4.0}, {"y", 4.0}, {"w", 12.0}, {"h", 22.0}}));
  struct Case {
    const char* nid;
    // The reach is how far ink goes past the shape: half the stroke width when centred, nothing
    // without a stroke, and the full 2 when aligned outside.
    double reach;
  } cases[] = {{"1", 1}, {"2", 0}, {"3", 2}};
  for (const Case& c : cases) {
    const nlohmann::json halo = parsed(f.model.geometry().selectionInkHalo({c.nid}));
    for (const char* side : {"l", "t", "r", "b"}) EXPECT_DOUBLE_EQ(halo[side].get<double>(), c.reach) << c.nid << side;
  }
  // An empty group has no ink to measure, and an unknown nid has no element; both answer with
  // nothing, not with a box of zeros.
  EXPECT_FALSE(f.model.geometry().selectionInkHalo({"4"}).has_value());
  EXPECT_FALSE(f.model.geometry().selectionPageBox({"99"}).has_value());
}

TEST(VectorGeometry, element_boxes_to_two_decimals_without_guides) {
  ModelFixture f("<g id=\"layer1\"><title>Layer 1</title><rect id=\"r1\" x=\"0.123\" y=\"0\" width=\"10\" "
                 "height=\"10\"/><rect x=\"50\" y=\"50\" width=\"5\" height=\"5\"/><line id=\"v\" x1=\"3\" y1=\"0\" "
                 "x2=\"3\" y2=\"9\"/></g><g id=\"wexo_guides_layer\"><line id=\"gd\" x1=\"0\" y1=\"0\" x2=\"200\" "
                 "y2=\"0\" stroke=\"#0ff\"/></g>");
  const nlohmann::json boxes = parsed(f.model.geometry().layerBoxesJSON());
  // Each entry is x, y, width, height under the element's id, and 0.123 is cut to 0.12.
  EXPECT_EQ(boxes["r1"], nlohmann::json({0.12, 0.0, 10.0, 10.0}));
  EXPECT_TRUE(boxes.contains("layer1"));
  // The line v is vertical and so has no width; it gets no entry. The guide and its layer are
  // missing because guides are not artwork.
  EXPECT_FALSE(boxes.contains("v"));
  EXPECT_FALSE(boxes.contains("gd"));
  EXPECT_FALSE(boxes.contains("wexo_guides_layer"));
  // A model that never loaded a document has no boxes to list.
  WexoSkiaModel none;
  EXPECT_FALSE(none.geometry().layerBoxesJSON().has_value());
}

TEST(VectorGeometry, page_to_selection_moves_the_art_and_sizes_the_page) {
  ModelFixture f(in_layer("<rect id=\"r\" data-wexo-nid=\"1\" x=\"100\" y=\"50\" width=\"200\" height=\"100\"/>"
                          "<rect id=\"k\" data-wexo-nid=\"2\" x=\"10\" y=\"10\" width=\"5\" height=\"5\" "
                          "data-wexo-locked=\"true\"/>") +
                 "<g id=\"L2\" display=\"none\"><title>Hidden</title><rect id=\"h\" x=\"100\" y=\"100\" "
                 "width=\"5\" height=\"5\"/></g>");
  // The command gives nids to elements without one; that is no part of the step.
  f.model.masterSeedUnmarkedNids();
  // This must follow the seeding of nids, or the text after undo would differ by the added nids.
  const std::string before = *f.model.serializeMaster();
  // The selection starts at 100,50 and measures 200 × 100. The art moves by -100,-50 so that its
  // corner meets the page origin, and the answer is the new page size.
  EXPECT_EQ(f.model.geometry().pageToSelection({"1"}), "200,100");
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Set Page to Selection"});
  EXPECT_EQ(f.attr("r", "x"), "0");
  EXPECT_EQ(f.attr("r", "y"), "0");
  EXPECT_EQ(f.attr("k", "x"), "10");  // locked objects stay
  EXPECT_EQ(f.attr("h", "x"), "100");  // and so do hidden layers
  const svgscene::Node* root = f.scene().svg_root();
  EXPECT_EQ(root->attr("width"), "200");
  EXPECT_EQ(root->attr("viewBox"), "0 0 200 100");
  // Already the page: nothing to do.
  EXPECT_FALSE(f.model.geometry().pageToSelection({"1"}).has_value());
  // The repeated call answered with nothing, and the history still holds the single step.
  EXPECT_EQ(f.model.undoStackLabels().size(), 1u);
  ASSERT_TRUE(f.model.undo());
  // One undo restores both the moved art and the page size, since they share a step.
  EXPECT_EQ(*f.model.serializeMaster(), before);

  // A width of 0.3 gives a page 1 wide: the page never shrinks to nothing for a thin selection
  // like this.
  ModelFixture thin(in_layer("<rect id=\"t\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"0.3\" height=\"50\"/>"));
  EXPECT_EQ(thin.model.geometry().pageToSelection({"1"}), "1,50");
}

}  // namespace

}  // namespace skiabridge
