// The creation job of the vector facade, driven through its own interface:
// where new objects go, what they are painted with, and that each ends the
// open preview and makes one selected undo step.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/transform.h"

namespace skiabridge {

namespace {

using korvi::testing::ModelFixture;

// Layer 1 holds one drawn element, nid 1, which serves as preview target and as the path for text.
// Layer 2 holds only its title, and a title counts as a child, so an untouched Layer 2 has one
// child, not none.
const std::string kTwoLayers =
    "<g id=\"L1\"><title>Layer 1</title><rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" "
    "height=\"10\"/></g><g id=\"L2\"><title>Layer 2</title></g>";

TEST(VectorCreate, every_command_ends_the_preview_and_adds_one_selected_step_in_the_current_layer) {
  struct Case {
    const char* label;
    // Wrapping each call in one signature lets creators with different arguments share the loop
    // below. The result is the nid of the new element, or nothing when none was made.
    std::function<std::optional<std::string>(VectorCreate&)> create;
    const char* tag;
  } cases[] = {
      {"Create ellipse", [](VectorCreate& c) { return c.createShape("ellipse", std::nullopt, 0, 0, 4, 4); },
       "ellipse"},
      {"Create rect", [](VectorCreate& c) { return c.createShape("rect", std::nullopt, 0, 0, 4, 4); }, "rect"},
      {"Create line", [](VectorCreate& c) { return c.createLine(std::nullopt, 0, 0, 4, 4); }, "line"},
      {"Create polygon", [](VectorCreate& c) { return c.createPolygon(std::nullopt, 5, 5, 3, 0.0); }, "path"},
      {"Create star", [](VectorCreate& c) { return c.createStar(std::nullopt, 5, 5, 3, 0.0); }, "path"},
      {"Create rounded rect", [](VectorCreate& c) { return c.createRoundedRect(std::nullopt, 0, 0, 4, 4, 1); },
       "rect"},
      {"Create text", [](VectorCreate& c) { return c.createTextAt(1, 2, std::nullopt); }, "text"},
      {"Type on path", [](VectorCreate& c) { return c.createTextOnPathForNid("1", std::nullopt); }, "text"},
  };
  // The fixture is built anew for each case, so the undo list and the selection can be compared
  // whole instead of by their last entry.
  for (const Case& c : cases) {
    ModelFixture f(kTwoLayers);
    ASSERT_TRUE(f.model.layers().setCurrentLayer("Layer 1"));
    // An open move of element 1 is left hanging on purpose: creation has to close it without
    // turning it into an undo step of its own.
    ASSERT_TRUE(f.model.transforms().movePreview({"1"}, 5, 5));
    const std::optional<std::string> nid = c.create(f.model.creation());
    ASSERT_TRUE(nid) << c.label;
    EXPECT_FALSE(f.model.transforms().hasPreview()) << c.label;
    // The label is both the failure text and the exact undo name. One entry in the list means the
    // dropped preview added nothing.
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{c.label}) << "the preview left no step";
    EXPECT_EQ(f.model.masterSelectionNids(), std::vector<std::string>{*nid}) << c.label;
    // Later siblings paint over earlier ones in SVG, so the last child is the topmost object, and
    // that is where the new one must be.
    const svgscene::Node& top = f.node("L1")->children.back();
    EXPECT_EQ(top.attr("data-wexo-nid"), *nid) << c.label << " goes to the current layer";
    EXPECT_EQ(svgscene::local_name(top.tag), c.tag) << c.label;
    EXPECT_TRUE(f.node("L2")->children.size() == 1) << c.label << " leaves the other layer alone";
  }
}

TEST(VectorCreate, the_defaults_are_the_jobs_own_and_outlive_a_new_master) {
  ModelFixture f(kTwoLayers);
  VectorCreate& create = f.model.creation();
  // The fill is trimmed to "#123456". The stroke holds only spaces, which counts as blank, so the
  // earlier "#000" stays.
  create.setCurrentShapePaint(" #123456 ", "  ");
  create.setCurrentShapeStrokeWidth(-2);
  create.setCurrentShapeStrokeWidth(3);
  // Infinity comes after the valid 3, so reading 3 further down shows that it was refused and did
  // not overwrite the width.
  create.setCurrentShapeStrokeWidth(std::numeric_limits<double>::infinity());
  create.setCurrentTextPaint("#abcdef", std::nullopt);
  create.setCurrentTextFontFamily("");
  // Below, the empty family reads back as Helvetica and the size of 0 as false.
  create.setCurrentTextFontSize(0);
  EXPECT_EQ(create.currentPaintForFamily(std::nullopt).fill, "#123456");
  EXPECT_EQ(create.currentPaintForFamily(std::nullopt).stroke, "#000") << "a blank side keeps the old value";
  EXPECT_EQ(create.currentPaintForFamily("text").fill, "#abcdef");
  EXPECT_EQ(create.currentShapeStrokeWidth(), 3);
  EXPECT_EQ(create.currentTextFontFamily(), "Helvetica");
  EXPECT_FALSE(create.currentTextFontSize());
  EXPECT_EQ(f.model.currentShapeStrokeWidth(), 3) << "the facade answers from the job";

  // The reference taken before this load is used again after it, so the model must keep the same
  // creation object when the document is replaced. The new rect then still gets the fill and width
  // set earlier.
  ASSERT_TRUE(f.model.loadMasterSVG(korvi::testing::svg_document(kTwoLayers)));
  // The layer is named by its title here, which picks the target without any call to
  // setCurrentLayer.
  const std::optional<std::string> nid = create.createShape("rect", "Layer 2", 0, 0, 4, 4);
  ASSERT_TRUE(nid);
  const svgscene::Node& rect = f.node("L2")->children.back();
  EXPECT_EQ(rect.attr("fill"), "#123456");
  EXPECT_EQ(rect.attr("stroke-width"), "3");
  f.model.discardMaster();
  EXPECT_FALSE(create.createShape("rect", std::nullopt, 0, 0, 4, 4)) << "no master, nothing made";
}

}  // namespace

}  // namespace skiabridge
