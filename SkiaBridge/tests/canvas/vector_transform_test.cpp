// The transform job of the vector facade, driven through its own interface:
// the one live preview it holds, and commits that answer the resulting
// elements, copies made through the edit job.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/edit.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "vector-engine/render/element_bounds.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

const std::string kTwo = in_layer(
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"20\" y=\"0\" width=\"10\" height=\"10\"/>");

TEST(VectorTransform, one_preview_at_a_time_and_whatever_ends_it_rolls_it_back) {
  struct Case {
    const char* what;
    std::function<void(ModelFixture&)> end;
  } cases[] = {
      {"closePreview", [](ModelFixture& f) { f.model.transforms().closePreview(); }},
      {"a commit", [](ModelFixture& f) { f.model.transforms().moveSelection({"2"}, 1, 0, false, std::nullopt); }},
      {"resetting the history", [](ModelFixture& f) { f.model.resetUndo(); }},
      {"a new master", [](ModelFixture& f) { f.model.loadMasterSVG(korvi::testing::svg_document(kTwo)); }},
  };
  for (const Case& c : cases) {
    ModelFixture f(kTwo);
    VectorTransform& transforms = f.model.transforms();
    EXPECT_FALSE(transforms.movePreview({"1"}, 0, 0)) << "no move, no preview";
    ASSERT_TRUE(transforms.transformPreview({"1"}, "rotate", 100, 100, 90, std::nullopt, 4));
    EXPECT_TRUE(f.has("a", "transform"));
    ASSERT_TRUE(transforms.movePreview({"2"}, 3, 4));
    EXPECT_FALSE(f.has("a", "transform")) << "the second preview replaced the first";
    EXPECT_EQ(f.attr("b", "transform"), "matrix(1,0,0,1,3,4)");
    c.end(f);
    EXPECT_FALSE(transforms.hasPreview()) << c.what;
    EXPECT_FALSE(f.has("a", "transform")) << c.what;
    EXPECT_NE(f.attr("b", "transform"), "matrix(1,0,0,1,3,4)") << c.what;
    for (const std::string& label : f.model.undoStackLabels()) EXPECT_EQ(label.find("preview"), std::string::npos);
  }
  ModelFixture f(kTwo);
  f.model.transforms().closePreview();
  EXPECT_FALSE(f.model.transforms().hasPreview()) << "closing without a preview is harmless";
}

// A dialog's live preview stays on the canvas while a palette reads the
// document, and the text read or saved never holds it.
TEST(VectorTransform, saving_writes_the_document_without_the_preview_and_leaves_the_preview_open) {
  ModelFixture f(kTwo);
  const std::optional<std::string> plain = f.model.serializeMasterForSave();
  ASSERT_TRUE(plain);
  VectorTransform& transforms = f.model.transforms();
  ASSERT_TRUE(transforms.movePreview({"2"}, 3, 4));
  EXPECT_EQ(f.model.serializeMasterForSave(), plain) << "the saved text leaves the preview out";
  EXPECT_TRUE(transforms.hasPreview()) << "and the preview stays open";
  EXPECT_EQ(f.attr("b", "transform"), "matrix(1,0,0,1,3,4)");
  EXPECT_EQ(f.model.serializeMasterForSave(), plain) << "a second read alike";
  transforms.closePreview();
  EXPECT_FALSE(f.has("b", "transform")) << "closing still rolls the preview back";
  EXPECT_EQ(f.model.serializeMasterForSave(), plain);
  for (const std::string& label : f.model.undoStackLabels()) EXPECT_EQ(label.find("preview"), std::string::npos);
}

TEST(VectorTransform, commits_answer_the_resulting_elements_and_copies_leave_the_sources) {
  ModelFixture f(kTwo);
  VectorTransform& transforms = f.model.transforms();
  EXPECT_TRUE(transforms.moveSelection({"1"}, 0, 0, false, std::nullopt).empty()) << "a move by nothing";
  EXPECT_EQ(transforms.moveSelection({"1"}, 5, 0, false, "Nudge It"), std::vector<std::string>{"1"});
  EXPECT_EQ(f.model.undoLabel(), "Nudge It");

  const std::vector<std::string> copies = transforms.moveSelection({"2"}, 0, 10, true, std::nullopt);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(copies[0], "2") << "the copy's own nid";
  EXPECT_EQ(f.model.undoLabel(), "Move");
  EXPECT_EQ(f.attr("b", "y"), "0") << "the source stays";
  EXPECT_EQ(f.model.masterSelectionNids(), copies);

  const std::vector<std::string> scaled =
      transforms.transformCommit({"1"}, "scale", 200, 200, 0, std::nullopt, 0, 0, 0, false, false, std::nullopt);
  EXPECT_EQ(scaled, std::vector<std::string>{"1"});
  EXPECT_EQ(f.model.undoLabel(), "Transform");
  EXPECT_EQ(transforms.transformEach({"1"}, 100, 100, 0, 0, 0, false, false), std::vector<std::string>{})
      << "an identity Transform Each makes no step";
  EXPECT_EQ(f.model.undoStackLabels().size(), 3u);
  f.model.discardMaster();
  EXPECT_TRUE(transforms.moveSelection({"1"}, 1, 1, false, std::nullopt).empty());
  EXPECT_FALSE(transforms.movePreview({"1"}, 1, 1));
}

TEST(VectorTransform, moves_transforms_and_copies_keep_an_area_frame_where_they_put_it) {
  // The frame is narrower than its area box says: a refit would make it 299.
  const std::string art = in_layer(
      "<text id=\"t\" data-wexo-nid=\"1\" x=\"10\" y=\"20\" data-wexo-area=\"300,150\" "
      "data-wexo-area-shape=\"#f\">Hi</text><rect id=\"f\" data-wexo-nid=\"2\" x=\"10.5\" y=\"20.5\" "
      "width=\"199\" height=\"99\" data-wexo-area-text=\"#t\"/>");
  struct Case {
    const char* what;
    std::vector<std::string> (*step)(VectorTransform&);
    const char* frame_x;
  } cases[] = {
      {"move", [](VectorTransform& t) { return t.moveSelection({"1"}, 10, 0, false, std::nullopt); }, "20.5"},
      {"duplicate", [](VectorTransform& t) { return t.moveSelection({"1"}, 10, 0, true, "Duplicate"); }, "10.5"},
      {"rotate",
       [](VectorTransform& t) {
         return t.transformCommit({"1"}, "rotate", 100, 100, 90, std::nullopt, -1, 0, 0, false, false, "Rotate");
       },
       "10.5"},
  };
  for (const Case& c : cases) {
    ModelFixture f(art);
    ASSERT_FALSE(c.step(f.model.transforms()).empty()) << c.what;
    EXPECT_EQ(f.attr("f", "width"), "199") << c.what;
    EXPECT_EQ(f.attr("f", "x"), c.frame_x) << c.what << ": the frame goes with its text";
    EXPECT_EQ(f.model.undoStackLabels().size(), 1u) << c.what;
  }
}

// A clone moved together with its original moves once, as its original
// does, whichever of the two the selection lists first.
TEST(VectorTransform, a_clone_moved_with_its_original_moves_once) {
  const std::string doc = in_layer(
      "<rect id=\"o\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
      "<use id=\"c\" data-wexo-nid=\"2\" href=\"#o\" x=\"50\"/>"
      "<g id=\"g\" data-wexo-nid=\"3\"><use id=\"gc\" href=\"#o\" y=\"50\"/></g>");
  struct Case {
    const char* what;
    std::vector<std::string> nids;
    std::function<void(ModelFixture&, const std::vector<std::string>&)> move;
  } cases[] = {
      {"Move", {"1", "2", "3"},
       [](ModelFixture& f, const std::vector<std::string>& n) { f.model.transforms().moveSelection(n, 10, 5, false, "Move"); }},
      {"a drag, clone first", {"3", "2", "1"},
       [](ModelFixture& f, const std::vector<std::string>& n) { f.model.transforms().moveSelection(n, 10, 5, false, "Move"); }},
      {"the drag's preview", {"2", "1", "3"},
       [](ModelFixture& f, const std::vector<std::string>& n) { f.model.transforms().movePreview(n, 10, 5); }},
      {"a nudge", {"1", "2", "3"},
       [](ModelFixture& f, const std::vector<std::string>& n) { f.model.edits().nudgeSelection(n, 10, 5); }},
      {"Transform Each", {"2", "1", "3"},
       [](ModelFixture& f, const std::vector<std::string>& n) {
         f.model.transforms().transformEach(n, 100, 100, 10, 5, 0, false, false);
       }},
  };
  for (const Case& c : cases) {
    ModelFixture f(doc);
    c.move(f, c.nids);
    const auto box = [&f](const char* id) { return svgscene::visual_bounds(f.scene(), *f.node(id)); };
    EXPECT_DOUBLE_EQ(box("o").x0, 10) << c.what;
    EXPECT_DOUBLE_EQ(box("o").y0, 5) << c.what;
    EXPECT_DOUBLE_EQ(box("c").x0, 60) << c.what;
    EXPECT_DOUBLE_EQ(box("c").y0, 5) << c.what;
    EXPECT_DOUBLE_EQ(box("gc").x0, 10) << c.what;
    EXPECT_DOUBLE_EQ(box("gc").y0, 55) << c.what;
  }
}

}  // namespace

}  // namespace skiabridge
