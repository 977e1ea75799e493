// The visibility job of the vector facade: Hide, Show All, Lock, Unlock All,
// the Layers palette's element rows and element ids to nids; and the
// selecting by nids of Select All and Select Stray Points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/master/master_node_rules.h"
#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/visibility.h"

namespace skiabridge {

namespace {

using korvi::testing::ModelFixture;

const std::string kLayers =
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" width=\"1\" height=\"1\" style=\"fill:red; display:none;visibility:hidden\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" width=\"1\" height=\"1\" visibility=\"collapse\" display=\"none\"/>"
    "<rect id=\"c\" data-wexo-nid=\"3\" width=\"1\" height=\"1\" pointer-events=\"none\"/>"
    "<rect id=\"d\" width=\"1\" height=\"1\"/></g>"
    "<g id=\"L2\" visibility=\"hidden\" data-wexo-locked=\"true\"><title>Layer 2</title>"
    "<rect id=\"e\" data-wexo-nid=\"5\" width=\"1\" height=\"1\" visibility=\"hidden\"/></g>";

TEST(VectorVisibility, style_cleaning) {
  struct Case {
    const char* style;
    const char* cleaned;
  } cases[] = {
      {"fill:red; display:none;visibility:hidden", "fill:red"},
      {"DISPLAY: inline", ""},
      {"  fill : red ;stroke:blue;", "  fill : red ;stroke:blue;"},
      {"fill:red;;display:block; stroke:blue ", "fill:red; stroke:blue"},
  };
  for (const Case& c : cases) EXPECT_EQ(wexo_style_without_hiding(c.style), c.cleaned) << c.style;
}

TEST(VectorVisibility, show_all_shows_elements_but_not_hidden_layers_and_undoes_byte_for_byte) {
  ModelFixture f(kLayers);
  const std::string before = *f.model.serializeMaster();
  ASSERT_TRUE(f.model.visibility().showAll());
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Show All"});
  EXPECT_EQ(f.attr("a", "style"), "fill:red");
  EXPECT_FALSE(f.has("b", "visibility"));
  EXPECT_FALSE(f.has("b", "display"));
  EXPECT_FALSE(f.has("e", "visibility"));
  EXPECT_EQ(f.attr("L2", "visibility"), "hidden");
  EXPECT_FALSE(f.model.visibility().showAll());
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

TEST(VectorVisibility, hide_lock_and_unlock) {
  ModelFixture f(kLayers);
  ASSERT_TRUE(f.model.visibility().hideSelection({"3"}));
  EXPECT_EQ(f.attr("c", "visibility"), "hidden");
  EXPECT_TRUE(f.scene().selection.empty());
  ASSERT_TRUE(f.model.visibility().lockSelection({"1"}));
  EXPECT_EQ(f.attr("a", "locked"), "1");
  EXPECT_EQ(f.attr("a", "pointer-events"), "none");
  ASSERT_TRUE(f.model.visibility().unlockAll());
  EXPECT_EQ(f.model.undoLabel(), "Unlock All");
  EXPECT_FALSE(f.has("a", "locked"));
  EXPECT_FALSE(f.has("a", "pointer-events"));
  EXPECT_EQ(f.attr("c", "pointer-events"), "none");  // no lock of its own
  EXPECT_FALSE(f.has("L2", "data-wexo-locked"));
  EXPECT_FALSE(f.model.visibility().unlockAll());
  EXPECT_FALSE(f.model.visibility().hideSelection({"99"}));
}

TEST(VectorVisibility, element_rows_by_id) {
  ModelFixture f(kLayers);
  ASSERT_TRUE(f.model.visibility().setElementsVisible({"b", "", "nothing"}, true));
  EXPECT_EQ(f.model.undoLabel(), "Show");
  EXPECT_FALSE(f.has("b", "visibility"));
  ASSERT_TRUE(f.model.visibility().setElementsVisible({"d"}, false));
  EXPECT_EQ(f.model.undoLabel(), "Hide");
  EXPECT_EQ(f.attr("d", "visibility"), "hidden");
  ASSERT_TRUE(f.model.visibility().setElementsLocked({"L2"}, false));
  EXPECT_EQ(f.model.undoLabel(), "Unlock");
  EXPECT_FALSE(f.has("L2", "data-wexo-locked"));
  ASSERT_TRUE(f.model.visibility().setElementsLocked({"c"}, true));
  EXPECT_EQ(f.attr("c", "locked"), "1");
  EXPECT_FALSE(f.model.visibility().setElementsVisible({}, true));
  EXPECT_FALSE(f.model.visibility().setElementsLocked({"nothing"}, true));
}

TEST(VectorVisibility, element_ids_to_nids) {
  ModelFixture f(kLayers);
  const std::vector<std::string> nids = f.model.visibility().nidsForElementIds({"c", "c", "e", "d", "missing"});
  ASSERT_EQ(nids.size(), 2u);  // "e" lies in a hidden, locked layer
  EXPECT_EQ(nids[0], "3");
  EXPECT_EQ(nids[1], f.nid("d"));  // given one on the spot
  EXPECT_FALSE(f.model.canUndo());
}

// Older editors write "visibility:visible" into a style, which wins over the
// attribute that hides.
TEST(VectorVisibility, hiding_takes_a_style_visibility_declaration_away) {
  const std::string doc =
      "<g id=\"L1\"><title>Layer 1</title>"
      "<rect id=\"v\" data-wexo-nid=\"1\" width=\"1\" height=\"1\" style=\"fill:red;visibility:visible\"/>"
      "<rect id=\"w\" data-wexo-nid=\"2\" width=\"1\" height=\"1\" style=\"Visibility : visible\"/></g>";
  ModelFixture f(doc);
  ASSERT_TRUE(f.model.visibility().hideSelection({"1"}));
  EXPECT_EQ(f.attr("v", "style"), "fill: red;");
  EXPECT_EQ(f.attr("v", "visibility"), "hidden");
  ASSERT_TRUE(f.model.visibility().setElementsVisible({"w"}, false));
  EXPECT_FALSE(f.has("w", "style"));
  EXPECT_EQ(f.attr("w", "visibility"), "hidden");
}

// An Illustrator file wraps its artwork in a top-level "switch", which is no
// layer and stays where the file put it: Select All takes it with the
// current layer's objects, and gives repeated nids fresh numbers first.
TEST(VectorVisibility, select_all_takes_the_roots_objects_beside_the_layers) {
  const std::string doc =
      "<g id=\"L1\"><title>Layer 1</title>"
      "<rect id=\"a\" data-wexo-nid=\"7\" width=\"1\" height=\"1\"/>"
      "<rect id=\"b\" data-wexo-nid=\"7\" width=\"1\" height=\"1\"/></g>"
      "<switch id=\"sw\"><rect id=\"inner\" width=\"1\" height=\"1\"/></switch>"
      "<switch id=\"off\" visibility=\"hidden\"><rect width=\"1\" height=\"1\"/></switch>"
      "<g id=\"L2\"><title>Layer 2</title><rect id=\"c\" width=\"1\" height=\"1\"/></g>";
  ModelFixture f(doc);
  ASSERT_TRUE(f.model.masterSetCurrentLayer("Layer 1"));
  const std::vector<std::string> nids = f.model.masterSelectAllNids(std::nullopt);
  ASSERT_EQ(nids.size(), 3u);
  EXPECT_EQ(nids[0], "7");
  EXPECT_EQ(nids[1], "8") << "the repeated nid is given the next number";
  EXPECT_EQ(nids[2], f.nid("sw"));
  EXPECT_EQ(f.nid("sw"), "9");
  EXPECT_EQ(f.model.masterSelectAllNids(std::nullopt), nids) << "a second call gives the same numbers";
  EXPECT_FALSE(f.model.canUndo());
}

// Another program writes a lone anchor's coordinates with exponents: the
// "e" of a number is no path command.
TEST(VectorVisibility, stray_points_written_with_exponents_are_found) {
  ModelFixture f(
      "<g id=\"L1\"><title>Layer 1</title>"
      "<path id=\"p\" data-wexo-nid=\"1\" d=\"M 1e-5 2.5E2\"/>"
      "<path id=\"q\" data-wexo-nid=\"2\" d=\"M1,2z\"/>"
      "<path id=\"r\" data-wexo-nid=\"3\" d=\"M 0 0 L 1e1 0\"/></g>");
  const std::optional<std::vector<std::string>> found = f.model.masterSelectAdvanced("stray", {});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, (std::vector<std::string>{"1", "2"}));
}

}  // namespace

}  // namespace skiabridge
