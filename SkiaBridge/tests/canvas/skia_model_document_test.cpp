// The vector facade's document: paint defaults, loading and saving, undo and
// the dirty state, the one live preview, nid seeding and the scene pointers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/paint.h"

namespace skiabridge {

namespace {

using korvi::testing::ModelFixture;
using korvi::testing::svg_document;

// Takes the vector facade through loading, editing, previewing, undoing and saving, and compares
// the document text, the attributes and the history after each stage. ModelFixture loads a body
// such as this one as the master; commands then address elements by nid, while most checks look
// them up by id. Order matters in the tests: a preview is opened before a command or a save runs
// over it, and nids are seeded before they are collected. The path here has absolute commands, so
// that the relative form written on saving can be told from it.
const char* kTwoRects =
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"red\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"blue\"/>"
    "<path id=\"p\" data-wexo-nid=\"3\" d=\"M 100 100 L 120 100 L 120 130 Z\"/>"
    "</g>";

// A rejected value must leave the earlier setting alone, so the fill and the stroke width first
// get a usable value and only then the bad ones.
TEST(SkiaModelPaintDefaults, setters_trim_and_ignore_values_that_are_not_usable) {
  WexoSkiaModel model;
  model.setCurrentShapePaint(" \n#abc\t", std::nullopt);
  EXPECT_EQ(model.currentPaintForFamily(std::nullopt).fill, "#abc");
  EXPECT_EQ(model.currentPaintForFamily(std::nullopt).stroke, "#000");
  // Blanks trim down to nothing and count as no fill, so "#abc" stays. The word "none" is a usable
  // paint and replaces the stroke.
  model.setCurrentShapePaint("   ", "none");
  EXPECT_EQ(model.currentPaintForFamily("shape").fill, "#abc");
  // "Text" does not match "text", so it falls back to the shape paint and shows the stroke set
  // above.
  EXPECT_EQ(model.currentPaintForFamily("Text").stroke, "none");  // the family is compared exactly
  EXPECT_EQ(model.currentPaintForFamily("text").fill, "#000000");

  // Zero is a valid stroke width. It also differs from the bad values below, so a setter that
  // stored one of them would show.
  model.setCurrentShapeStrokeWidth(0);
  EXPECT_EQ(model.currentShapeStrokeWidth(), 0.0);
  for (double bad : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    model.setCurrentShapeStrokeWidth(bad);
    EXPECT_EQ(model.currentShapeStrokeWidth(), 0.0);
  }
  // Unlike the stroke width, a font size of zero is refused, and the size stays unset rather than
  // becoming zero.
  model.setCurrentTextFontSize(0);
  EXPECT_FALSE(model.currentTextFontSize().has_value());
  model.setCurrentTextFontSize(36);
  EXPECT_EQ(model.currentTextFontSize(), 36.0);
  model.setCurrentTextFontFamily("");
  EXPECT_EQ(model.currentTextFontFamily(), "Helvetica");
}

// An absent text and an empty text are different inputs: the first is refused and the loaded
// master stays, the second replaces it with an empty master that still counts as present.
TEST(SkiaModelDocument, a_loaded_master_is_clean_and_an_absent_text_keeps_the_old_one) {
  ModelFixture f(kTwoRects);
  EXPECT_TRUE(f.model.hasMaster());
  EXPECT_FALSE(f.model.isDirty());
  EXPECT_FALSE(f.model.canUndo());
  EXPECT_EQ(f.model.undoCursor(), 0);
  EXPECT_TRUE(f.model.undoStackLabels().empty());

  EXPECT_FALSE(f.model.loadMasterSVG(std::nullopt));
  EXPECT_NE(f.node("a"), nullptr);
  EXPECT_TRUE(f.model.loadMasterSVG(""));
  EXPECT_TRUE(f.model.hasMaster());
  // The empty master serializes to an empty string, whereas after the discard below saving yields
  // no value at all.
  EXPECT_EQ(f.model.serializeMaster(), "");
  f.model.discardMaster();
  EXPECT_FALSE(f.model.serializeMasterForSave().has_value());
  EXPECT_FALSE(f.model.undo());
  EXPECT_EQ(f.model.undoLabel(), "");
}

// The live text keeps nids and path data as loaded, because commands address elements through
// those nids. Only the text made for saving drops them.
TEST(SkiaModelDocument, saving_strips_nids_and_writes_relative_path_data) {
  ModelFixture f(kTwoRects);
  // Kept as a copy, to show at the end that saving worked on something other than the live tree.
  const std::string live = *f.model.serializeMaster();
  EXPECT_NE(live.find("data-wexo-nid=\"3\""), std::string::npos);
  EXPECT_NE(live.find("M 100 100 L 120 100"), std::string::npos);
  const std::string saved = *f.model.serializeMasterForSave();
  EXPECT_EQ(saved.find("data-wexo-nid"), std::string::npos);
  EXPECT_NE(saved.find("d=\"m100,100"), std::string::npos) << saved;
  EXPECT_EQ(*f.model.serializeMaster(), live);  // the master itself is untouched
}

// The history is a list of steps with a cursor. Undo moves the cursor back and keeps the later
// steps for redo, until a new command drops them.
TEST(SkiaModelDocument, undo_redo_labels_and_dirty_state_follow_the_history) {
  ModelFixture f(kTwoRects);
  ASSERT_TRUE(f.model.masterNudgeSelection({"1"}, 5, 0));
  ASSERT_TRUE(f.model.masterDeleteSelection({"2"}));
  EXPECT_EQ(f.model.undoLabel(), "Delete Elements");
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(f.model.undoLabel(), "position");
  EXPECT_EQ(f.model.redoLabel(), "Delete Elements");
  // The list of labels still holds the undone step; the undo and redo labels tell on which side of
  // the cursor a step lies.
  EXPECT_EQ(f.model.undoStackLabels(), (std::vector<std::string>{"position", "Delete Elements"}));
  // Element 2 can be nudged only because the undo brought it back. The nudge takes the place of
  // the undone deletion, so two steps remain and there is nothing to redo.
  ASSERT_TRUE(f.model.masterNudgeSelection({"2"}, 0, 5));
  EXPECT_EQ(f.model.undoStackLabels(), (std::vector<std::string>{"position", "position"}));
  EXPECT_FALSE(f.model.canRedo());

  // The clean mark is put on the state after both steps. Undo leaves that state and becomes dirty,
  // and redo reaches it again and becomes clean without a second mark.
  f.model.markClean();
  EXPECT_FALSE(f.model.isDirty());
  ASSERT_TRUE(f.model.undo());
  EXPECT_TRUE(f.model.isDirty());
  ASSERT_TRUE(f.model.redo());
  EXPECT_FALSE(f.model.isDirty());
  // The saved state is dropped from the redo side: dirty until marked again.
  ASSERT_TRUE(f.model.undo());
  ASSERT_TRUE(f.model.masterNudgeSelection({"1"}, 1, 1));
  ASSERT_TRUE(f.model.undo());
  EXPECT_TRUE(f.model.isDirty());
  // The first nudge is still applied here, yet resetting drops the steps and counts the document
  // as clean without a call to markClean.
  f.model.resetUndo();
  EXPECT_FALSE(f.model.isDirty());
  EXPECT_FALSE(f.model.canUndo());
}

// A preview writes into the live tree, so its transform can be read like any other attribute, but
// it stays out of the history and the dirty state.
TEST(SkiaModelPreview, a_preview_shows_without_a_step_and_any_clear_removes_it) {
  ModelFixture f(kTwoRects);
  ASSERT_TRUE(f.model.masterMovePreview({"1"}, 10, 0));
  EXPECT_TRUE(f.model.hasPreview());
  EXPECT_EQ(f.attr("a", "transform"), "matrix(1,0,0,1,10,0)");
  EXPECT_FALSE(f.model.canUndo());
  EXPECT_FALSE(f.model.isDirty());
  // A second preview replaces the first.
  ASSERT_TRUE(f.model.masterTransformPreview({"2"}, "rotate", 100, 100, 90, std::nullopt, 4));
  // The first element has lost its matrix, so the earlier preview was taken back before the new
  // one was applied and the two do not add up.
  EXPECT_FALSE(f.has("a", "transform"));
  EXPECT_TRUE(f.has("b", "transform"));
  f.model.masterTransformClearPreview();
  EXPECT_FALSE(f.model.hasPreview());
  EXPECT_FALSE(f.has("b", "transform"));
  f.model.masterTransformClearPreview();  // harmless when none is open

  // Nothing to preview leaves none open.
  EXPECT_FALSE(f.model.masterTransformPreview({"1"}, "scale", 100, 100, 0, std::nullopt, 4));
  // A move by nothing is refused like the scale to 100 percent above, and so is a nid that names
  // no element. The final check shows that no refusal left a preview behind.
  EXPECT_FALSE(f.model.masterMovePreview({"1"}, 0, 0));
  EXPECT_FALSE(f.model.masterTransformPreview({"99"}, "rotate", 100, 100, 45, std::nullopt, 4));
  EXPECT_FALSE(f.model.hasPreview());
}

// A preview changes the same tree that saving reads and commands edit. Both have to work from the
// document as it was before the preview, and a command's own change must outlive the preview.
TEST(SkiaModelPreview, commands_and_saving_never_carry_or_lose_work_through_an_open_preview) {
  ModelFixture f(kTwoRects);
  ASSERT_TRUE(f.model.masterMovePreview({"1"}, 10, 0));
  // Saving writes the document, not the preview, which stays for its dialog.
  const std::string saved = *f.model.serializeMasterForSave();
  EXPECT_EQ(saved.find("matrix(1,0,0,1,10,0)"), std::string::npos);
  EXPECT_TRUE(f.model.hasPreview());

  ASSERT_TRUE(f.model.masterMovePreview({"1"}, 10, 0));
  // The command runs while the preview of element 1 is open. The preview must not become part of
  // the new step, nor may clearing it later roll back past the new shape.
  const std::optional<std::string> created = f.model.masterCreateShape("rect", std::nullopt, 0, 0, 5, 5);
  ASSERT_TRUE(created.has_value());
  // Clearing after the command must not undo the command.
  f.model.masterTransformClearPreview();
  EXPECT_NE(f.by_nid(*created), nullptr);
  EXPECT_FALSE(f.has("a", "transform"));
  EXPECT_EQ(f.model.undoLabel(), "Create rect");
  // A single undo removes the new shape, so the preview has put no step of its own on top of it.
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(f.by_nid(*created), nullptr);
}

// Each call below has nothing to apply: an unknown kind, a move by zero without a copy, and scales
// of 100 percent with no offset or turn. They report this with an empty list.
TEST(SkiaModelPreview, a_refused_command_leaves_no_open_transaction_and_no_step) {
  ModelFixture f(kTwoRects);
  const std::string before = *f.model.serializeMaster();
  EXPECT_TRUE(f.model.masterTransformCommit({"1"}, "twist", 50, 50, 0, std::nullopt, 4, false, std::nullopt).empty());
  EXPECT_TRUE(f.model.masterMoveSelection({"1"}, 0, 0, false, std::nullopt).empty());
  EXPECT_TRUE(f.model.masterTransformEach({"1"}, 100, 100, 0, 0, 0, false, true).empty());
  // A transaction left open by a refused command would not show in the text or the history, so the
  // scene is asked directly.
  EXPECT_FALSE(f.scene().in_transaction);
  EXPECT_FALSE(f.model.canUndo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

// The highest nid in the body is 4 and two rects share it. The first keeps 4 and the second gets
// 5. Unmarked elements follow in document order: the path in the definitions gets 6, the last rect
// 7. The path precedes the rects and still comes after the duplicate, so duplicates are settled
// first.
TEST(SkiaModelNids, seeding_makes_nids_unique_and_marks_addressable_elements) {
  ModelFixture f(
      "<g id=\"L1\" data-wexo-nid=\"1\"><title>Layer 1</title>"
      "<defs><linearGradient id=\"g1\" data-wexo-nid=\"2\"><stop id=\"s0\" data-wexo-nid=\"3\" offset=\"0\"/>"
      "<stop offset=\"0.5\"/></linearGradient><path id=\"dp\" d=\"M0 0\"/></defs>"
      "<rect id=\"r1\" data-wexo-nid=\"4\"/><rect id=\"r2\" data-wexo-nid=\"4\"/><rect id=\"r3\"/></g>");
  f.model.masterSeedUnmarkedNids();
  EXPECT_EQ(f.nid("r1"), "4");
  EXPECT_EQ(f.nid("r2"), "5");
  EXPECT_EQ(f.nid("dp"), "6");  // inside definitions, marked because it has an id
  EXPECT_EQ(f.nid("r3"), "7");
  const std::string text = *f.model.serializeMaster();
  EXPECT_NE(text.find("<stop offset=\"0.5\"/>"), std::string::npos);  // no id, inside definitions
  // Seeding is bookkeeping: it changes attributes, but the user gets no step to undo and no
  // unsaved change.
  EXPECT_FALSE(f.model.canUndo());
  EXPECT_FALSE(f.model.isDirty());
}

TEST(SkiaModelNids, element_ids_go_to_drawables_outside_definitions_but_not_to_tspans) {
  ModelFixture f("<g id=\"L1\"><title>Layer 1</title></g>");
  // Elements that arrive without ids after loading (loading names them).
  svgscene::Transaction tx = f.scene().begin("raw");
  svgscene::Node text = svgscene::make_container_element("text", {});
  text.children.push_back(svgscene::make_container_element("tspan", {}));
  text.children.push_back(svgscene::make_container_element("tspan", {}));
  // Index 9 is beyond the children the layer has, yet the node must land in the layer, as the text
  // checked below shows.
  tx.insert(f.node("L1")->id, 9, std::move(text));
  // This id is present but empty. It counts as an id, so the circle is not given another one.
  tx.insert(f.node("L1")->id, 9, svgscene::make_element("circle", {{"id", ""}}));
  svgscene::Node defs = svgscene::make_container_element("defs", {});
  defs.children.push_back(svgscene::make_element("path", {}));
  tx.insert(f.node("L1")->id, 9, std::move(defs));
  // Committed untracked, so that the last check on the history speaks for masterEnsureElementIds
  // and not for this setup.
  f.scene().commit_untracked(tx);

  // Only the text is named. The tspans, the circle with its empty id and the path inside the
  // definitions are passed over.
  EXPECT_EQ(f.model.masterEnsureElementIds(), 1);
  const std::string out = *f.model.serializeMaster();
  EXPECT_NE(out.find("<text id=\"svg_"), std::string::npos) << out;
  EXPECT_NE(out.find("<tspan></tspan><tspan></tspan>"), std::string::npos) << out;
  EXPECT_NE(out.find("<circle id=\"\"/>"), std::string::npos) << out;
  EXPECT_NE(out.find("<defs><path/></defs>"), std::string::npos) << out;
  // A second run finds nothing left to name, so the call can be repeated.
  EXPECT_EQ(f.model.masterEnsureElementIds(), 0);
  EXPECT_FALSE(f.model.canUndo());
}

TEST(SkiaModelScenes, text_commands_find_the_scene_holding_the_nids_and_a_closed_one_unbinds) {
  ModelFixture f(kTwoRects);
  // Nid 77 exists only in this scene, while nid 1 exists here and in the master, which tests both
  // the lookup and its order of preference.
  auto raster_text = std::make_shared<svgscene::Scene>(svgscene::parse_svg(
      svg_document("<text id=\"x\" data-wexo-nid=\"77\">hi</text><text id=\"y\" data-wexo-nid=\"1\">both</text>")));
  f.model.setDivuzTextScene(raster_text);
  EXPECT_EQ(f.model.wexoTextSceneForNids({"77"}), raster_text.get());
  // The master wins when both scenes hold the nid. Empty and unknown nids also lead to it.
  EXPECT_EQ(f.model.wexoTextSceneForNids({"1"}), f.model.masterScene());
  EXPECT_EQ(f.model.wexoTextSceneForNids({"", "404"}), f.model.masterScene());
  // A paint goes to the same scene, the master's own selection included.
  const auto raster_fill = [&](const char* id) {
    return svgscene::find_element_by_id(raster_text->root, id)->attr("fill");
  };
  ASSERT_TRUE(f.model.paint().setColor({"77"}, "fill", "#00ff00"));
  EXPECT_EQ(raster_fill("x"), "#00ff00");
  // The selection is set to the very nids that are painted, in the same order, to cover a paint
  // aimed at what is already selected.
  f.model.masterScene()->selection = f.model.masterNodeIdsForNids({"2", "1"});
  ASSERT_TRUE(f.model.paint().setColor({"2", "1"}, "fill", "#0000ff"));
  EXPECT_EQ(f.attr("a", "fill"), "#0000ff");
  EXPECT_EQ(f.attr("b", "fill"), "#0000ff");
  // This text shares nid 1 with a master rect. It has no fill, so the paint went to the master
  // alone.
  EXPECT_EQ(raster_fill("y"), "");
  // Painting an unknown nid fails, although the scene lookup falls back to the master for it.
  EXPECT_FALSE(f.model.paint().setColor({"404"}, "fill", "#0000ff"));
  // The test held the only owning pointer. The model does not keep the scene alive, so its pointer
  // becomes null and lookups return to the master.
  raster_text.reset();  // the raster document closes
  EXPECT_EQ(f.model.divuzTextScene(), nullptr);
  EXPECT_EQ(f.model.wexoTextSceneForNids({"77"}), f.model.masterScene());
  f.model.discardMaster();
  EXPECT_EQ(f.model.wexoTextSceneForNids({"77"}), nullptr);
}

TEST(SkiaModelScenes, selection_nids_node_ids_and_panel_json) {
  ModelFixture f(kTwoRects);
  EXPECT_EQ(f.model.selectedPanelJSON(false), "{\"has_selection\":false,\"multiselected\":0}");
  // Creating a shape also selects it, which the selection and the panel text below rely on.
  const std::optional<std::string> made = f.model.masterCreateShape("rect", std::nullopt, 1, 1, 2, 2);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(f.model.masterSelectionNids(), std::vector<std::string>{*made});
  EXPECT_NE(f.model.selectedPanelJSON(false)->find("\"has_selection\":true"), std::string::npos);
  // Empty and unknown nids are skipped, but a repeated one is kept, so four entries give two equal
  // node ids.
  const std::vector<std::uint64_t> ids = f.model.masterNodeIdsForNids({"2", "", "404", "2"});
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], f.node("b")->id);
  EXPECT_EQ(ids[1], ids[0]);
  EXPECT_TRUE(WexoSkiaModel::fontVariationAxes("").empty());
}

}  // namespace

namespace {

// The inputs are cut off, unclosed, circular or not markup at all. Loading has to accept each one,
// and the commands may then refuse or act, as long as undo leads back to a clean document.
TEST(SkiaModelDocument, damaged_documents_survive_every_command_and_undo) {
  std::string deep;
  // The groups are never closed. Their scales multiply to about 53 at the leaf (1.01 to the power
  // of 400), so both deep nesting and long transform chains are covered.
  for (int i = 0; i < 400; ++i) deep += "<g data-wexo-nid=\"d" + std::to_string(i) + "\" transform=\"scale(1.01)\">";
  deep += "<rect data-wexo-nid=\"leaf\" width=\"1\" height=\"1\"/>";
  const std::string inputs[] = {
      "<svg><g><title>L</title><rect data-wexo-nid='1' x='a' width='-5' transform='matrix(nan'",
      "<svg><g><title>L</title>" + deep,
      "<svg><g><title>L</title><path data-wexo-nid='1' d='M 1 2 L x'/><use data-wexo-nid='2' href='#u'/>"
      "<g id='u'><use href='#u'/></g><text data-wexo-nid='3' data-wexo-area-shape='#' data-wexo-area=','>t</text>"
      "<rect data-wexo-nid='4' clip-path='url(#' mask='url(#nothing)'/></g></svg>",
      "\x01\x02<<svg>>",
  };
  for (const std::string& input : inputs) {
    WexoSkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(input));
    // Seeding comes before the walk, so that elements without a nid can be reached by the commands
    // too.
    model.masterSeedUnmarkedNids();
    model.masterEnsureElementIds();
    std::vector<std::string> nids;
    // Walks with its own stack instead of recursion. The node pointers hold because nothing edits
    // the tree until the walk has ended.
    std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && !n->attr("data-wexo-nid").empty()) {
        nids.push_back(n->attr("data-wexo-nid"));
      }
      for (const svgscene::Node& child : n->children) stack.push_back(&child);
    }
    // The results are ignored on purpose, since a command may rightly refuse damaged input. The
    // same nids are passed throughout, whatever earlier commands did to the elements.
    model.masterNudgeSelection(nids, 1, 2);
    model.masterDuplicateSelection(nids);
    // The preview is left open, so that the commit after it has to deal with it.
    model.masterTransformPreview(nids, "rotate", 100, 100, 30, std::nullopt, 4);
    model.masterTransformCommit(nids, "scale", 50, 200, 0, std::nullopt, 4, true, std::nullopt);
    model.masterMoveSelection(nids, 3, 3, true, std::nullopt);
    model.masterTransformEach(nids, 90, 110, 1, 1, 15, true, false);
    model.masterCreateTextOnPathForNid(nids.empty() ? "" : nids.front(), std::nullopt);
    model.masterDeleteSelection(nids);
    // Ends when undo reports that no step is left, which puts the cursor back at the loaded state.
    while (model.undo()) {
    }
    EXPECT_FALSE(model.isDirty());
    EXPECT_TRUE(model.serializeMasterForSave().has_value());
    // Two runs in a row must give the same text, so writing the document may not alter it.
    EXPECT_EQ(*model.serializeMaster(), *model.serializeMaster());
  }
}

}  // namespace

}  // namespace skiabridge
