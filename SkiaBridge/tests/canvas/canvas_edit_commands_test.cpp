// The canvas's Edit commands: undo and redo past an open pen path, undo on
// its own scene, the clipboard commands' routes and what enables and titles
// their menu rows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/pasteboard_types.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "platform/main_queue.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

using Host = testing::CanvasTestHost;

// Checks where the canvas's edit commands go and how their menu rows are enabled and titled. undo
// and redo serve an open pen path first and otherwise call the window's document blocks, while
// doUndo and doRedo step the scene's own history. Clipboard actions reach onEditorAction unless a
// bound raster document's block reports that it ran them. The vector tests that need a scene share
// a fixture which replaces the general pasteboard and must put it back for the tests that follow.
constexpr const char* kDoc =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<g id='layer1' data-wexo-layer='1'><title>Layer 1</title>"
    "<rect data-wexo-nid='1' x='10' y='10' width='30' height='20' fill='red'/>"
    "<circle data-wexo-nid='2' cx='150' cy='50' r='20' fill='blue'/></g></svg>";

// A vector canvas on a master, the general pasteboard replaced by a fake,
// and every block a window would set counting what reached it.
struct EditCanvas {
  Host host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  // Read by the member initialiser, before the constructor body installs the fake, so this holds
  // the board that was there before.
  std::shared_ptr<WexoPasteboard> savedBoard = SelectionJob::generalPasteboard();
  std::shared_ptr<testing::FakePasteboard> board = std::make_shared<testing::FakePasteboard>();
  // The document blocks only count. In this fixture undo() and redo() therefore leave the scene's
  // history alone; tests that want a real step call doUndo() and doRedo().
  int documentUndos = 0;
  int documentRedos = 0;
  std::vector<std::string> editorActions;
  // One entry for each selection report, holding the nids it named.
  std::vector<std::vector<std::string>> reports;

  EditCanvas() {
    SelectionJob::setGeneralPasteboard(board);
    model.loadMasterSVG(kDoc);
    view->onDocumentUndo = [this] { ++documentUndos; };
    view->onDocumentRedo = [this] { ++documentRedos; };
    view->onEditorAction = [this](const std::string& action) { editorActions.push_back(action); };
    view->onNativeSelectionChanged = [this](const std::vector<std::string>& nids) { reports.push_back(nids); };
    view->setMasterModel(&model);
    view->setFitZoom(1);
    platform::drain_main_queue();
  }
  ~EditCanvas() {
    // Detaches the master while the model member is still alive, since the view was handed a plain
    // pointer to it.
    view->setMasterModel(nullptr);
    SelectionJob::setGeneralPasteboard(savedBoard);
  }
  bool enabled(std::string_view action) const { return view->editCommands().validateMenuItem(action).enabled; }
  // A row without a title gives "-", which keeps "no title" apart from an empty one.
  std::string title(std::string_view action) const { return view->editCommands().validateMenuItem(action).title.value_or("-"); }
};

}  // namespace

TEST(CanvasEditCommands, menu_rows_are_enabled_by_selection_pasteboard_and_scene) {
  struct Case {
    const char* name;
    bool select;
    std::map<std::string, std::string> board;
    // Follows the select column in each row below: these three actions depend on the selection and
    // not on the pasteboard.
    bool copyCutDelete;
    bool paste;
    bool svg;  // SVG text among what pastes
  };
  const std::string own = kSvgElementsMime;
  // Content matters as well as type. "<g/>" pastes under the canvas's own type but not as
  // image/svg+xml, which needs "<svg" in it, and an empty entry of the own type does not count.
  // PNG, TIFF and PDF enable paste without counting as SVG; JPEG alone enables nothing.
  const Case cases[] = {
      {"nothing selected, empty board", false, {}, false, false, false},
      {"a selection", true, {}, true, false, false},
      {"own elements", false, {{own, "<g/>"}}, false, true, true},
      {"own type empty", false, {{own, ""}}, false, false, false},
      {"svg image type", false, {{"image/svg+xml", "<svg/>"}}, false, true, true},
      {"svg type without <svg", false, {{"image/svg+xml", "<g/>"}}, false, false, false},
      {"plain text with <svg", true, {{"text/plain", "x <svg/>"}}, true, true, true},
      {"plain text without it", false, {{"text/plain", "<rect/>"}}, false, false, false},
      {"png", false, {{"image/png", "\x89PNG"}}, false, true, false},
      {"tiff", false, {{"image/tiff", "II*"}}, false, true, false},
      {"pdf", false, {{"application/pdf", "%PDF"}}, false, true, false},
      {"jpeg only", false, {{"image/jpeg", "\xff\xd8"}}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditCanvas f;
    f.board->put_foreign(c.board);
    if (c.select) f.view->applySelectionNids({"1"});
    EXPECT_EQ(f.enabled("copy:"), c.copyCutDelete);
    EXPECT_EQ(f.enabled("cut:"), c.copyCutDelete);
    EXPECT_EQ(f.enabled("delete:"), c.copyCutDelete);
    EXPECT_EQ(f.enabled("paste:"), c.paste);
    EXPECT_EQ(f.view->editCommands().wexoPasteboardHasSVG(), c.svg);
    // Holds although this fresh scene has no steps yet: with a scene present, an empty history
    // does not disable the row.
    EXPECT_TRUE(f.enabled("undo:")) << "the window decides whether an undo happens";
    EXPECT_TRUE(f.enabled("redo:"));
    EXPECT_TRUE(f.enabled("x_zoom_fit"));
    EXPECT_TRUE(f.enabled("x_some_other_row"));
    EXPECT_FALSE(f.view->editCommands().validateMenuItem("copy:").title) << "clipboard rows keep their titles";
  }
}

TEST(CanvasEditCommands, without_a_scene_every_edit_row_but_others_is_disabled) {
  Host host;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  // No model is set on this view, so there is no scene for the commands to act on.
  for (const char* action : {"undo:", "redo:", "cut:", "copy:", "paste:", "delete:", "x_zoom_in", "x_zoom_out",
                             "x_zoom_fit", "x_actual_size"}) {
    EXPECT_FALSE(view->editCommands().validateMenuItem(action).enabled) << action;
  }
  // An action the canvas does not know stays enabled even without a scene.
  EXPECT_TRUE(view->editCommands().validateMenuItem("x_some_other_row").enabled);
  // A disabled undo row still gets its plain title.
  EXPECT_EQ(view->editCommands().validateMenuItem("undo:").title, "Undo");
}

TEST(CanvasEditCommands, undo_and_redo_rows_carry_the_scene_steps_labels) {
  EditCanvas f;
  EXPECT_EQ(f.title("undo:"), "Undo") << "an empty history";
  EXPECT_EQ(f.title("redo:"), "Redo");
  // The attribute edit needs a selection to act on, and it supplies the one step in the history.
  f.view->selectionHost().menuSelectAll();
  f.view->selectionHost().applyNativeSetAttr("opacity", "0.5", "0.5");
  // Kept now, because after the undo the same label has to appear on the redo row instead.
  const std::string label = f.model.undoLabel();
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(f.title("undo:"), "Undo " + label);
  EXPECT_EQ(f.title("redo:"), "Redo");
  f.view->editCommands().doUndo();
  EXPECT_EQ(f.title("undo:"), "Undo");
  EXPECT_EQ(f.title("redo:"), "Redo " + label);
}

TEST(CanvasEditCommands, undo_inside_an_open_pen_path_takes_anchors_back_before_the_document) {
  EditCanvas f;
  WexoSkiaView& v = *f.view;
  v.setActiveTool("path");
  // Holding the shared pointer keeps the tool alive for the reference taken from it below.
  const std::shared_ptr<CanvasTool> tool = v.tool();
  // The cast is unchecked and relies on "path" having just made the pen the active tool.
  PenTool& pen = static_cast<PenTool&>(*tool);
  // A press and release at the same point sets one anchor, so the two clicks leave two.
  v.pointerDown({10, 10});
  v.pointerUp({10, 10});
  v.pointerDown({60, 10});
  v.pointerUp({60, 10});
  ASSERT_EQ(pen.anchors().size(), 2u);
  v.editCommands().redo();
  EXPECT_EQ(f.documentRedos, 0) << "redo is refused while anchors remain";
  EXPECT_EQ(pen.anchors().size(), 2u);
  // The first undo goes from two anchors to one and the path stays open; the second removes the
  // last anchor and ends it. Neither reaches the document block.
  v.editCommands().undo();
  EXPECT_EQ(pen.anchors().size(), 1u);
  EXPECT_TRUE(pen.active());
  v.editCommands().undo();
  EXPECT_FALSE(pen.active()) << "the last anchor ends the path";
  EXPECT_EQ(f.documentUndos, 0);
  // With no path open, both commands now go through to the window.
  v.editCommands().undo();
  v.editCommands().redo();
  EXPECT_EQ(f.documentUndos, 1) << "a third undo reaches the document";
  EXPECT_EQ(f.documentRedos, 1);
}

TEST(CanvasEditCommands, undo_and_redo_on_the_scene_restore_its_selection_and_report_it) {
  EditCanvas f;
  WexoSkiaView& v = *f.view;
  svgscene::Scene& scene = *f.model.masterScene();
  v.editCommands().doUndo();
  v.editCommands().doRedo();
  // position counts the steps applied: 0 here, 1 after the edit, 0 again after the undo and 1
  // after the redo.
  EXPECT_EQ(scene.position, 0u) << "nothing to undo or redo does nothing";
  v.applySelectionNids({"1"});
  v.selectionHost().applyNativeSetAttr("opacity", "0.5", "0.5");
  platform::drain_main_queue();
  // The scene's own id for the rect, saved because the selection moves to the circle next.
  // selection() holds these ids, whereas the reports carry nids.
  const std::uint64_t rect = v.selection().at(0);
  // Selecting the other object makes the restored selection visible; with the rect still selected,
  // the check after the undo would prove nothing.
  v.applySelectionNids({"2"});
  // Drops the reports made by the selections above, so that what follows comes from the undo.
  f.reports.clear();
  v.editCommands().doUndo();
  EXPECT_EQ(scene.position, 0u);
  // The rect had no opacity before the edit, and a missing attribute reads as an empty string.
  EXPECT_EQ(scene.find(rect)->attr("opacity"), "");
  EXPECT_EQ(v.selection(), std::vector<std::uint64_t>{rect}) << "undo restores the step's selection";
  ASSERT_FALSE(f.reports.empty());
  EXPECT_EQ(f.reports.back(), std::vector<std::string>{"1"});
  v.editCommands().doRedo();
  EXPECT_EQ(scene.position, 1u);
  EXPECT_EQ(scene.find(rect)->attr("opacity"), "0.5");
  // Already at the end of the history, so a further redo must leave the position at 1.
  v.editCommands().doRedo();
  EXPECT_EQ(scene.position, 1u);
}

TEST(CanvasEditCommands, clipboard_commands_go_to_the_window_without_a_raster_document) {
  EditCanvas f;
  int rasterCalls = 0;
  // Would claim any action as done, so a wrong call here would show twice: in the count and as an
  // action missing from editorActions.
  f.view->onDivuzEditAction = [&](const std::string&) { return ++rasterCalls > 0; };
  for (const char* action : {"copy", "cut", "paste", "delete"}) f.view->editCommands().editCommand(action);
  EXPECT_EQ(f.editorActions, (std::vector<std::string>{"copy", "cut", "paste", "delete"}));
  EXPECT_EQ(rasterCalls, 0) << "no raster document is bound";
  EXPECT_FALSE(f.view->editCommands().divuzEditValidate("copy"));
}

TEST(CanvasEditCommands, a_raster_document_answers_its_own_edit_rows_and_history) {
  platform::mark_main_thread();
  Host host;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  model->bindToSkiaView(view);
  std::vector<std::string> editorActions;
  view->onEditorAction = [&](const std::string& action) { editorActions.push_back(action); };

  // Unlike a vector scene with an empty history, a raster document without a history block has its
  // undo row disabled.
  EXPECT_FALSE(view->editCommands().validateMenuItem("undo:").enabled) << "no history block: disabled";
  EXPECT_EQ(view->editCommands().validateMenuItem("undo:").title, "Undo");
  std::vector<std::string> ran;
  view->onDivuzEditAction = [&](const std::string& action) {
    ran.push_back(action);
    // Reports "delete" as not run, which is what sends it on to onEditorAction below.
    return action != "delete";
  };
  view->onDivuzEditValidate = [](const std::string& action) { return action == "paste"; };
  // The argument is true for the redo row, so this enables undo only.
  view->onDivuzHistoryValidate = [](bool redo) { return !redo; };
  // The empty label for redo leaves that row with the bare title "Redo", without a trailing space.
  view->onDivuzHistoryLabel = [](bool redo) { return redo ? std::string() : std::string("Brush"); };

  EXPECT_TRUE(view->editCommands().validateMenuItem("paste:").enabled);
  EXPECT_FALSE(view->editCommands().validateMenuItem("copy:").enabled);
  EXPECT_FALSE(view->editCommands().validateMenuItem("delete:").enabled);
  EXPECT_TRUE(view->editCommands().validateMenuItem("undo:").enabled);
  EXPECT_EQ(view->editCommands().validateMenuItem("undo:").title, "Undo Brush");
  EXPECT_FALSE(view->editCommands().validateMenuItem("redo:").enabled);
  EXPECT_EQ(view->editCommands().validateMenuItem("redo:").title, "Redo");

  view->editCommands().editCommand("copy");
  view->editCommands().editCommand("delete");
  // The block was asked about both actions; only the one it declined also appears in
  // editorActions.
  EXPECT_EQ(ran, (std::vector<std::string>{"copy", "delete"}));
  EXPECT_EQ(editorActions, std::vector<std::string>{"delete"}) << "a raster action that did not run falls through";
  // Ends the binding while the view and the model both still exist.
  model->unbindFromSkiaView();
}

}  // namespace skiabridge
