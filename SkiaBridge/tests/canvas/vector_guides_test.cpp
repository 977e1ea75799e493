// The guides job of the vector facade: guides, colour mode and ruler origin
// on the svg root, through the facade's forwarders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/guides.h"
#include "vector-engine/commands/guides.h"

namespace skiabridge {
namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

TEST(VectorGuides, guides_are_created_and_moved_as_undo_steps) {
  ModelFixture f(in_layer("<rect id=\"r\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>"));
  // The axis is case-sensitive: a capital "V" is refused, and the refusal does not leave an empty
  // guides layer behind.
  EXPECT_FALSE(f.model.masterCreateGuide("V", 10));
  EXPECT_FALSE(svgscene::find_guides_layer(f.scene()));
  const std::string before = *f.model.serializeMaster();
  ASSERT_TRUE(f.model.masterCreateGuide("v", 120.5));
  // The first guide also brings its layer into being, within the same undo step.
  const svgscene::Node* layer = svgscene::find_guides_layer(f.scene());
  ASSERT_TRUE(layer);
  const svgscene::Node& guide = layer->children.back();
  EXPECT_EQ(guide.attr("data-wexo-guide"), "v");
  // The id is kept as a string of its own, so the later moves can name the guide without holding
  // on to the node.
  const std::string id = guide.attr("id");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(f.model.undoLabel(), "Create Guide");

  // An id that exists but belongs to an ordinary shape is refused just like an unknown one.
  EXPECT_FALSE(f.model.masterMoveGuideId("r", 3));
  EXPECT_FALSE(f.model.masterMoveGuideId("no such id", 3));
  ASSERT_TRUE(f.model.masterMoveGuideId(id, 99.6));
  // Moving rounds to a whole position, 99.6 to 100. The layer is looked up afresh instead of
  // reusing the pointer from before the move.
  EXPECT_EQ(svgscene::guide_info(f.scene(), svgscene::find_guides_layer(f.scene())->children.back().id)->position, 100);
  // The guide already stands at 100, so nothing changes and no step is made. The two undos below
  // count on that.
  EXPECT_FALSE(f.model.masterMoveGuideId(id, 100));
  const std::string after = *f.model.serializeMaster();

  ASSERT_TRUE(f.model.undo());
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
  ASSERT_TRUE(f.model.redo());
  ASSERT_TRUE(f.model.redo());
  EXPECT_EQ(*f.model.serializeMaster(), after);
}

TEST(VectorGuides, ruler_origin_is_stored_on_the_root_and_undone_byte_for_byte) {
  ModelFixture f(in_layer(""));
  // Without the attribute on the root the origin reads as 0,0.
  EXPECT_EQ(f.model.masterRulerOrigin(), (std::pair<double, double>{0, 0}));
  const std::string before = *f.model.serializeMaster();
  ASSERT_TRUE(f.model.masterSetRulerOrigin(10.5, -3));
  EXPECT_EQ(f.scene().svg_root()->attr("data-wexo-ruler-origin"), "10.5,-3");
  EXPECT_EQ(f.model.masterRulerOrigin(), (std::pair<double, double>{10.5, -3}));
  EXPECT_EQ(f.model.undoLabel(), "Ruler Origin");
  // Setting the same origin again is refused, and so are infinity and NaN. The single undo further
  // down reaches the starting text only because none of these made a step.
  EXPECT_FALSE(f.model.masterSetRulerOrigin(10.5, -3));
  EXPECT_FALSE(f.model.masterSetRulerOrigin(std::numeric_limits<double>::infinity(), 0));
  EXPECT_FALSE(f.model.masterSetRulerOrigin(0, std::nan("")));
  const std::string after = *f.model.serializeMaster();
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
  EXPECT_EQ(f.model.masterRulerOrigin(), (std::pair<double, double>{0, 0}));
  ASSERT_TRUE(f.model.redo());
  EXPECT_EQ(*f.model.serializeMaster(), after);

  // Spaces around the numbers are allowed, but the separator must be a comma. 1e999 is too large
  // for a double, and then the whole pair falls back to 0,0; the valid 2 is not kept.
  const std::pair<const char*, std::pair<double, double>> stored[] = {
      {"10 , 20", {10, 20}}, {"10;20", {0, 0}}, {"1e999,2", {0, 0}}, {" -4,5.25", {-4, 5.25}}, {"", {0, 0}}};
  for (const auto& [text, origin] : stored) {
    ModelFixture g(in_layer(""));
    // The text is written straight to the root, past the setter, because the setter would never
    // store such malformed values.
    svgscene::Transaction tx = g.scene().begin("set");
    tx.set_attr(g.scene().svg_root()->id, "data-wexo-ruler-origin", text);
    g.scene().commit(tx);
    EXPECT_EQ(g.model.masterRulerOrigin(), origin) << text;
  }
  // With no document there is no root to write to, so the setter refuses, while the getter still
  // gives a usable 0,0.
  WexoSkiaModel empty;
  EXPECT_FALSE(empty.masterSetRulerOrigin(1, 2));
  EXPECT_EQ(empty.masterRulerOrigin(), (std::pair<double, double>{0, 0}));
}

TEST(VectorGuides, colour_mode_is_written_outside_the_history) {
  ModelFixture f(in_layer(""));
  // The history length is noted first so that the mode changes can be shown to add nothing to it.
  const std::size_t steps = f.scene().history.size();
  // Only the lower-case spelling selects cmyk. "CMYK" is still accepted as a call, but it is
  // stored as rgb.
  ASSERT_TRUE(f.model.masterSetColorMode("CMYK"));
  EXPECT_EQ(f.scene().svg_root()->attr("data-wexo-color-mode"), "rgb");
  ASSERT_TRUE(f.model.masterSetColorMode("cmyk"));
  EXPECT_EQ(f.scene().svg_root()->attr("data-wexo-color-mode"), "cmyk");
  EXPECT_NE(f.model.serializeMaster()->find("data-wexo-color-mode=\"cmyk\""), std::string::npos);
  EXPECT_EQ(f.scene().history.size(), steps);
  WexoSkiaModel empty;
  EXPECT_FALSE(empty.masterSetColorMode("rgb"));
}

TEST(VectorGuides, a_colour_mode_change_marks_the_document_edited) {
  ModelFixture f(in_layer(""));
  // The mode is written once before the document is marked clean, so the next identical call finds
  // the attribute already there and changes no text.
  ASSERT_TRUE(f.model.masterSetColorMode("rgb"));
  f.model.markClean();
  ASSERT_TRUE(f.model.masterSetColorMode("rgb"));
  EXPECT_FALSE(f.model.isDirty());  // the same mode changes no text
  ASSERT_TRUE(f.model.masterSetColorMode("cmyk"));
  // The edited state cannot be read from the undo stack alone: this change makes the document
  // dirty although there is nothing to undo.
  EXPECT_TRUE(f.model.isDirty());
  EXPECT_FALSE(f.model.canUndo());
}

TEST(VectorGuides, guides_from_the_selection_and_clearing_them) {
  ModelFixture f(in_layer("<rect id=\"r\" data-wexo-nid=\"1\" x=\"5\" y=\"5\" width=\"10\" height=\"20\"/>"));
  const std::string before = *f.model.serializeMaster();
  EXPECT_EQ(f.model.guides().makeGuidesFromSelection({"99"}), 0);
  // The result counts the objects turned into guides, not the guides: one rect gives 1 here, yet
  // four guides appear.
  ASSERT_EQ(f.model.guides().makeGuidesFromSelection({"1"}), 1);
  EXPECT_EQ(f.model.undoLabel(), "Make Guides");
  // The source shape is used up by the command; undo has to bring it back.
  EXPECT_EQ(f.node("r"), nullptr);
  const svgscene::Node* layer = svgscene::find_guides_layer(f.scene());
  ASSERT_TRUE(layer);
  std::vector<std::string> guides;
  for (const svgscene::Node& child : layer->children) {
    // Only children that carry the guide attribute are counted, so anything else in the layer does
    // not disturb the total.
    if (!child.attr("data-wexo-guide").empty()) guides.push_back(child.attr("data-wexo-guide"));
  }
  // One guide for each edge of the rect: at 5 and 15 across, and at 5 and 25 down.
  EXPECT_EQ(guides.size(), 4u);
  ASSERT_TRUE(f.model.guides().clearGuides());
  EXPECT_EQ(f.model.undoLabel(), "Clear Guides");
  // The first undo brings the cleared guides back, and the second removes them and restores the
  // rect.
  ASSERT_TRUE(f.model.undo());
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

TEST(VectorGuides, page_size_is_one_step_in_the_shortest_form) {
  struct Case {
    double w, h;
    const char* width;
    const char* view_box;
  } cases[] = {{800, 600, "800", "0 0 800 600"}, {612.5, 792.25, "612.5", "0 0 612.5 792.25"}};
  for (const Case& c : cases) {
    ModelFixture f(in_layer(""));
    ASSERT_TRUE(f.model.guides().setPageSize(c.w, c.h));
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Change Image Dimensions"});
    EXPECT_EQ(f.scene().svg_root()->attr("width"), c.width);
    EXPECT_EQ(f.scene().svg_root()->attr("viewBox"), c.view_box);
    // The page already has this size, so the second call reports no change.
    EXPECT_FALSE(f.model.guides().setPageSize(c.w, c.h));
  }
}

}  // namespace
}  // namespace skiabridge
