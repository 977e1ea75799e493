// The swatch library job of the vector facade: the library stored with the
// document, applied, updated live and as one step, counted and created.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/swatches.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Swatch "s1" is linked from three paints on two elements: fill and stroke of a, fill of b. The
// counts below are therefore 3, since paints are counted and not elements. The green rectangle c
// has no link.
const std::string kLinked = in_layer(
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#FF0000\" "
    "se:fill-swatch=\"s1\" stroke=\"#FF0000\" se:stroke-swatch=\"s1\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"20\" y=\"0\" width=\"10\" height=\"10\" fill=\"#FF0000\" "
    "se:fill-swatch=\"s1\"/>"
    "<rect id=\"c\" data-wexo-nid=\"3\" x=\"40\" y=\"0\" width=\"10\" height=\"10\" fill=\"#00FF00\"/>");

// The se prefix used by the links has to be bound on the root, so the text is wrapped here in a
// root that declares it and then loaded into a plain model.
std::string linked_document() {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"http://example.com/se\" width=\"200\" "
         "height=\"200\">" +
         kLinked + "</svg>";
}

TEST(VectorSwatches, library_is_stored_encoded_and_read_back) {
  ModelFixture f(in_layer(""));
  // A document without a stored library reads as an empty JSON array, so callers can parse the
  // answer without a special case.
  EXPECT_EQ(f.model.swatches().library(), "[]");
  EXPECT_EQ(f.model.swatches().tombs(), "[]");
  const std::string json = R"([{"id":"s1","name":"Red","hex":"#FF0000"}])";
  ASSERT_TRUE(f.model.swatches().setLibrary(json));
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Set Swatches"});
  EXPECT_EQ(f.model.swatches().library(), json);
  const std::string stored = f.scene().svg_root()->attr("swatches");
  EXPECT_FALSE(stored.empty());
  EXPECT_NE(stored.front(), '[');  // Base64, not the JSON itself
  // Storing the same library again, or none, answers false and adds no step. That is why the
  // single undo below is enough to return to the empty library.
  EXPECT_FALSE(f.model.swatches().setLibrary(json));
  EXPECT_FALSE(f.model.swatches().setLibrary(std::nullopt));
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(f.model.swatches().library(), "[]");
}

// With false as the second argument the change bypasses the history. The dirty state therefore
// cannot be derived from the undo stack alone, or such a change could go unsaved.
TEST(VectorSwatches, a_change_without_a_step_still_marks_the_document_edited) {
  ModelFixture f(in_layer(""));
  ASSERT_FALSE(f.model.isDirty());
  ASSERT_TRUE(f.model.swatches().setTombs(R"([{"id":"s9"}])", false));
  EXPECT_FALSE(f.model.canUndo());
  EXPECT_TRUE(f.model.isDirty());
  EXPECT_EQ(f.model.swatches().tombs(), R"([{"id":"s9"}])");
}

// The reader accepts both forms: the encoded one it writes itself and bare JSON in the attribute.
TEST(VectorSwatches, plain_json_in_the_document_reads_as_it_is) {
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"http://example.com/se\" se:swatches='[{\"id\":\"x\"}]'/>"));
  EXPECT_EQ(model.swatches().library(), R"([{"id":"x"}])");
}

TEST(VectorSwatches, live_update_counts_uses_and_the_step_follows_from_the_stored_paints) {
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(linked_document()));
  const std::string before = *model.serializeMaster();
  // The last argument chooses between a live preview (false) and a step (true). A preview changes
  // the paints in the scene but leaves nothing to undo.
  EXPECT_EQ(model.swatches().update("s1", "#0000FF", false), 3);
  EXPECT_TRUE(model.hasPreview());
  EXPECT_FALSE(model.canUndo());
  const svgscene::Node* b = svgscene::find_element_by_id(model.masterScene()->root, "b");
  EXPECT_EQ(b->attr("fill"), "#0000FF");
  // Clearing the preview has to put back the stored paints exactly, without help from the history.
  model.masterTransformClearPreview();
  EXPECT_EQ(*model.serializeMaster(), before);

  // A live colour followed by the step: the step paints, the preview is gone.
  EXPECT_EQ(model.swatches().update("s1", "#0000FF", false), 3);
  // The step must start from the stored red and not from the blue the preview shows. Otherwise its
  // undo would return to blue, and the comparison with the text taken before would fail.
  EXPECT_EQ(model.swatches().update("s1", "#0000FF", true), 3);
  EXPECT_FALSE(model.hasPreview());
  EXPECT_EQ(model.undoStackLabels(), std::vector<std::string>{"Update Swatch"});
  EXPECT_EQ(b->attr("fill"), "#0000FF");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(*model.serializeMaster(), before);
  // Without a colour there is nothing to paint, so no uses are reported.
  EXPECT_EQ(model.swatches().update("s1", std::nullopt, true), 0);
}

TEST(VectorSwatches, apply_usage_delete_and_autocreate) {
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(linked_document()));
  EXPECT_EQ(model.swatches().usage(), (std::map<std::string, std::int32_t>{{"s1", 3}}));
  // Applying writes both the colour and the link, here to the stroke of an element that had
  // neither.
  ASSERT_TRUE(model.swatches().apply({"3"}, "stroke", "s2", "#123456"));
  EXPECT_EQ(model.undoLabel(), "Stroke Color");
  const svgscene::Node* c = svgscene::find_element_by_id(model.masterScene()->root, "c");
  EXPECT_EQ(c->attr("stroke"), "#123456");
  EXPECT_EQ(c->attr("stroke-swatch"), "s2");
  // Only the links to "s1" are removed. The painted colours stay, which is why red can still be
  // collected as an unlinked colour further down.
  ASSERT_TRUE(model.swatches().deleteRefs("s1"));
  EXPECT_EQ(model.undoLabel(), "Delete Swatch");
  EXPECT_EQ(model.swatches().usage(), (std::map<std::string, std::int32_t>{{"s2", 1}}));
  EXPECT_GE(model.swatches().autocreate(), 2);  // the red and the green
  EXPECT_EQ(model.undoLabel(), "Add Unused Colors");
  EXPECT_NE(model.swatches().library().find("#00FF00"), std::string::npos);
  // An unknown nid is refused, and so is a call that does not say whether fill or stroke is meant.
  EXPECT_FALSE(model.swatches().apply({"99"}, "fill", "s2", "#123456"));
  EXPECT_FALSE(model.swatches().apply({"3"}, std::nullopt, "s2", "#123456"));
}

}  // namespace

}  // namespace skiabridge
