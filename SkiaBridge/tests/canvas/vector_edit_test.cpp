// The edit job of the vector facade, driven through its own interface:
// nudge, delete and duplicate, and the copy step it lends the transform
// commits; with the clipboard's cut and paste, the steps that remove or put
// in many elements at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/edit.h"
#include "SkiaBridge/vector-facade/transform.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

const std::string kTwo = in_layer(
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"20\" y=\"0\" width=\"10\" height=\"10\"/>");

TEST(VectorEdit, each_command_ends_the_preview_makes_one_step_and_refuses_unknown_nids) {
  struct Case {
    const char* label;
    std::function<bool(VectorEdit&, const std::vector<std::string>&)> run;
    std::size_t children_after;
  } cases[] = {
      {"position", [](VectorEdit& e, const std::vector<std::string>& n) { return e.nudgeSelection(n, 1, 2); }, 3},
      {"Delete Elements", [](VectorEdit& e, const std::vector<std::string>& n) { return e.deleteSelection(n); }, 2},
      {"Clone Elements",
       [](VectorEdit& e, const std::vector<std::string>& n) { return !e.duplicateSelection(n, 5, 0).empty(); }, 4},
  };
  for (const Case& c : cases) {
    ModelFixture f(kTwo);
    EXPECT_FALSE(c.run(f.model.edits(), {"99"})) << c.label;
    EXPECT_TRUE(f.model.undoStackLabels().empty()) << c.label;
    ASSERT_TRUE(f.model.transforms().movePreview({"2"}, 7, 7));
    EXPECT_TRUE(c.run(f.model.edits(), {"1"})) << c.label;
    EXPECT_FALSE(f.model.transforms().hasPreview()) << c.label;
    EXPECT_FALSE(f.has("b", "transform")) << c.label << ": the preview was rolled back first";
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{c.label});
    EXPECT_EQ(f.node("L1")->children.size(), c.children_after) << c.label;  // title included
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(f.attr("a", "x"), "0") << c.label;
  }
}

TEST(VectorEdit, the_copy_step_adds_to_the_callers_transaction_and_names_the_listed_copies) {
  ModelFixture f(kTwo);
  svgscene::Scene& scene = f.scene();
  const std::vector<std::uint64_t> ids = f.model.masterNodeIdsForNids({"1", "2"});
  ASSERT_EQ(ids.size(), 2u);
  std::vector<std::uint64_t> named;
  {
    svgscene::Transaction tx = scene.begin("Copies");
    const std::vector<std::uint64_t> copies = f.model.edits().copySelection(tx, {ids[0]}, &named);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(named, copies);
    tx.rollback();
  }
  EXPECT_EQ(f.node("L1")->children.size(), 3u) << "a rolled back copy leaves nothing";
  EXPECT_TRUE(f.model.undoStackLabels().empty());

  svgscene::Transaction tx = scene.begin("Copies");
  const std::vector<std::uint64_t> copies = f.model.edits().copySelection(tx, ids, nullptr);
  scene.commit(tx);
  ASSERT_EQ(copies.size(), 2u);
  const svgscene::Node& top = f.node("L1")->children.back();
  EXPECT_EQ(top.id, copies.back());
  EXPECT_EQ(top.attr("x"), "20");
  EXPECT_NE(top.attr("id"), "b");
  EXPECT_EQ(top.attr("data-wexo-nid"), "") << "copies get their nids from the facade, not from the source";
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Copies"});
}

// Every other one of 2,000 elements deleted, cut, or pasted below the first:
// one by one each would renumber the siblings after it, a million places;
// the step, its undo and its redo renumber the layer about once each, and
// undo gives the document back.
TEST(VectorEdit, steps_of_many_elements_renumber_each_sibling_about_once) {
  constexpr int kCount = 2000;
  std::string body;
  std::string pasted = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  std::vector<std::string> every_other;
  for (int i = 1; i <= kCount; ++i) {
    const std::string n = std::to_string(i);
    body += "<rect id=\"r" + n + "\" data-wexo-nid=\"" + n + "\" x=\"" + n + "\" width=\"1\" height=\"1\"/>";
    if (i % 2 == 1) {
      every_other.push_back(n);
      pasted += "<rect x=\"" + n + "\" width=\"2\" height=\"2\"/>";
    }
  }
  pasted += "</svg>";
  const std::string layer = in_layer(body);
  struct Case {
    const char* label;
    std::function<bool(WexoSkiaModel&)> run;
    std::size_t children_after;  // title included
  } cases[] = {
      {"Delete Elements", [&](WexoSkiaModel& m) { return m.edits().deleteSelection(every_other); }, 1 + kCount / 2},
      {"Cut Elements", [&](WexoSkiaModel& m) { return m.clipboard().cutSelectionSVG(every_other).has_value(); },
       1 + kCount / 2},
      {"Paste elements",
       [&](WexoSkiaModel& m) {
         return !m.clipboard().pasteSVG(pasted, std::nullopt, "back", "1", std::nullopt, std::nullopt).empty();
       },
       1 + kCount + kCount / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ModelFixture f(layer);
    EXPECT_LT(f.renumbered_by_step(c.run), 12u * kCount);
    EXPECT_EQ(f.node("L1")->children.size(), c.children_after);
  }
}

}  // namespace

}  // namespace skiabridge
