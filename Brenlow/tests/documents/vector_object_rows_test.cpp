// The Object menu rows of a vector window run one engine step each, are
// enabled only when they can act, and present the refusal sentences.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/vector_menus.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/vector_menu_rows_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "vector-engine/geometry/element_references.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Drives rows of the Object menu against small SVG documents opened in a document window, then
// judges them by the undo stack, the scene and the messages shown. The usual path is to open a
// document, set a selection, ask WexoMenuBuilder::validate_item whether a row is on, perform the
// row and let the event loop run before reading the result. Two tests go round the menu: the
// refusals call WexoVectorObjectRoads::run directly, and the blend count is read through the
// shared user defaults. Selections have to be in place before a row is validated or performed,
// because both act on the state of the window at that moment.
const char* kShapes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"20\" y=\"20\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
    "</g></svg>";

class VectorObjectRows : public VectorMenuRowsFixture {
 protected:
  Document* open(const char* text) { return open_svg(text, "shapes.svg"); }
};

// Checks the rows in two passes over one document: first with nothing selected, then with two
// shapes selected, performing a row, counting its undo steps and undoing it before the next case.
TEST_F(VectorObjectRows, each_row_is_one_step_and_off_without_a_selection) {
  Document* document = open(kShapes);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  WexoMenuBuilder builder;
  const auto enabled = [&](const WexoMenuBarItem& item) { return WexoMenuBuilder::validate_item(item, window); };

  // Nothing selected: the selection rows are off, Show All and Unlock All on.
  for (const char* action : {"x_bring_to_front", "x_group", "x_ungroup", "x_convert_to_path", "x_hide_selection",
                             "x_lock_selection", "x_compound_make", "x_mask_make", "x_blend_make", "x_object_join"})
    EXPECT_FALSE(enabled(row(action))) << action;
  EXPECT_TRUE(enabled(row("x_show_all")));
  EXPECT_TRUE(enabled(row("x_unlock_all")));

  struct Case {
    const char* action;
    const char* variant;
    const char* label;  // the undo step the row makes
  };
  // A null label means that the case checks the number of steps but not the name. The pathfinder
  // row needs its variant as well, since its action ends in a colon and "unite" picks the
  // operation.
  const Case cases[] = {
      {"x_bring_to_front", "", nullptr}, {"x_send_to_back", "", nullptr},   {"x_group", "", nullptr},
      {"x_compound_make", "", nullptr},  {"x_blend_make", "", "Make Blend"}, {"x_pathfinder:", "unite", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Selecting again in each pass matters, because the previous row and its undo may have left
    // another selection behind.
    select(document, 2);
    ASSERT_TRUE(enabled(row(c.action, c.variant)));
    // The cursor is read afresh for each case, so the check is relative: a row that makes no step
    // leaves it at before, and one that makes two steps gives before + 2; both fail.
    const auto before = master.undoCursor();
    builder.perform_item(row(c.action, c.variant), window);
    run_events_for(50ms);
    ASSERT_EQ(master.undoCursor(), before + 1) << "one step";
    // The cursor before the row is also the index of the step it adds: with a cursor of 0 the new
    // label is at index 0 and the cursor moves on to 1.
    if (c.label) EXPECT_EQ(master.undoStackLabels().at(static_cast<std::size_t>(before)), c.label);
    EXPECT_TRUE(shown_messages().empty());
    // Undoing puts the two rectangles back, so that the next case does not work on a group,
    // compound or blend left by this one.
    document->doc_gui->raster().divuz_undo();
    run_events_for(50ms);
  }
}

// Smooth takes a selected path (as the window's selection description
// names it) and rounds its corners in one step.
TEST_F(VectorObjectRows, smooth_rounds_a_selected_path_in_one_step) {
  Document* document = open(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
      "<g id=\"L1\"><title>Layer 1</title>"
      "<path id=\"p\" d=\"M10 80 L50 10 L90 80 L130 10\" fill=\"none\" stroke=\"#000000\"/>"
      "<rect id=\"r\" x=\"150\" y=\"10\" width=\"20\" height=\"20\"/>"
      "</g></svg>");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  WexoMenuBuilder builder;
  // Selects one element by its place in the master's select-all list, here 0 for the path and 1
  // for the rectangle. The selection is set twice, as node ids in the scene and as nids in the
  // engine's panel, and the two must name the same element. An index past the end throws from
  // at().
  const auto select_one = [&](std::size_t index) {
    const std::vector<std::string> nids = master.masterSelectAllNids(std::nullopt);
    master.masterScene()->selection = master.masterNodeIdsForNids({nids.at(index)});
    document->doc_gui->vector().native_engine().selectedPanel({nids.at(index)});
    run_events_for(20ms);
  };
  EXPECT_FALSE(WexoMenuBuilder::validate_item(row("x_smooth_path"), window)) << "nothing selected";
  select_one(1);
  EXPECT_FALSE(WexoMenuBuilder::validate_item(row("x_smooth_path"), window)) << "a rectangle is no path";
  select_one(0);
  ASSERT_TRUE(WexoMenuBuilder::validate_item(row("x_smooth_path"), window));
  // If the engine gives no text, both reads become empty strings, and the comparison further down
  // fails instead of passing by accident.
  const std::string before = document->doc_gui->vector().native_engine().js_get_svg_string_a().value_or("");
  builder.perform_item(row("x_smooth_path"), window);
  run_events_for(50ms);
  // Comparing the whole list, not just its last label, also proves that selecting elements added
  // no step of its own.
  EXPECT_EQ(master.undoStackLabels(), std::vector<std::string>{"Smooth"});
  const std::string after = document->doc_gui->vector().native_engine().js_get_svg_string_a().value_or("");
  EXPECT_NE(after, before);
  EXPECT_TRUE(shown_messages().empty());
}

// While a path's points are edited, Join, Smooth and Reorient Path act on
// the selected anchors, each on only when it can, as one step each; the
// Select rows take the edited path as their reference and end the editing.
TEST_F(VectorObjectRows, path_rows_act_on_the_anchors_being_edited) {
  // Path p has three anchors, numbered from 0: (10,80), (50,10) and (90,80), so 0 and 2 are its
  // open ends. Path q shares its black stroke and the rectangle has no stroke, which the Same
  // Stroke check at the end relies on.
  Document* document = open(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
      "<g id=\"L1\"><title>Layer 1</title>"
      "<path id=\"p\" d=\"M10 80 L50 10 L90 80\" fill=\"none\" stroke=\"#000000\"/>"
      "<path id=\"q\" d=\"M110 80 L150 10\" fill=\"none\" stroke=\"#000000\"/>"
      "<rect id=\"r\" x=\"160\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
      "</g></svg>");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  skiabridge::WexoSkiaView& canvas = *document->doc_gui->canvas();
  WexoMenuBuilder builder;
  const auto enabled = [&](const WexoMenuBarItem& item) { return WexoMenuBuilder::validate_item(item, window); };
  // Reads the path data from the scene on every call, so each check sees the latest edit and not a
  // copy taken earlier.
  const auto d = [&] { return svgscene::find_element_by_id(master.masterScene()->root, "p")->attr("d"); };
  const WexoMenuBarItem same_stroke = row("x_select_advanced:", "stroke");
  for (const char* action : {"x_object_join", "x_smooth_path", "x_reorient_path"}) EXPECT_FALSE(enabled(row(action)));
  EXPECT_FALSE(enabled(same_stroke)) << "nothing selected, nothing edited";

  canvas.setActiveTool("directselect");
  skiabridge::PathEditGesture* edit = canvas.toolAs<skiabridge::CanvasTool>()->pathEditing();
  ASSERT_NE(edit, nullptr);
  // Goes from element id to nid to node id, because the edit gesture is entered with a node id
  // while the test knows the path by its id in the SVG text.
  const std::vector<std::uint64_t> node =
      master.masterNodeIdsForNids(master.visibility().nidsForElementIds({"p"}));
  ASSERT_EQ(node.size(), 1u);
  ASSERT_TRUE(edit->enterOn(node.front()));
  // Waits longer than the availability debounce, so that a delayed update set off by entering the
  // path is over before the rows are checked.
  run_events_for(WexoDocManager::kAvailabilityDebounce + 60ms);
  // Held by reference: writing peSelected below changes the live editing session, just as the rows
  // will see it.
  skiabridge::PathEditSession& session = edit->session();

  struct Case {
    std::vector<std::int32_t> anchors;
    bool join, smooth, reorient;
  };
  // The path is open: only two open ends join, nothing reorients.
  for (const Case& c : {Case{{}, false, false, false}, Case{{1}, false, true, false}, Case{{0, 1}, false, true, false},
                        Case{{0, 2}, true, true, false}, Case{{0, 1, 2}, false, true, false}}) {
    // No events run between this write and the checks, so validation has to read the anchors from
    // the session itself. With {0, 2} all of the ends are chosen and Join is on; with {0, 1, 2}
    // the middle anchor is included and Join is off, while Smooth needs just one anchor.
    session.peSelected = c.anchors;
    SCOPED_TRACE(c.anchors.size());
    EXPECT_EQ(enabled(row("x_object_join")), c.join);
    EXPECT_EQ(enabled(row("x_smooth_path")), c.smooth);
    EXPECT_EQ(enabled(row("x_reorient_path")), c.reorient);
  }
  EXPECT_TRUE(enabled(same_stroke)) << "the edited path is the reference";

  session.peSelected = {1};
  builder.perform_item(row("x_smooth_path"), window);
  ASSERT_EQ(master.undoStackLabels(), std::vector<std::string>{"Smooth"});
  // The path starts with M and L commands alone, so a C can come only from the smoothing.
  EXPECT_NE(d().find('C'), std::string::npos) << d();
  session.peSelected = {0, 2};
  // Kept to compare with after the undo: Join must go back to the smoothed open path, not to the
  // original corners.
  const std::string smoothed = d();
  builder.perform_item(row("x_object_join"), window);
  ASSERT_EQ(master.undoStackLabels(), (std::vector<std::string>{"Smooth", "Join Paths"}));
  EXPECT_NE(d().find_first_of("Zz"), std::string::npos) << "the ends closed: " << d();
  document->doc_gui->raster().divuz_undo();
  run_events_for(20ms);
  EXPECT_EQ(d(), smoothed) << "one undo step opens it again";
  document->doc_gui->raster().divuz_redo();
  run_events_for(20ms);
  // Undo and redo must leave point editing active, as the steps below still write to the same
  // session; going on without it would test nothing.
  ASSERT_TRUE(canvas.pathEditState().active);

  // Closed now: a selected anchor other than the start reorients it.
  session.peSelected = {1};
  ASSERT_TRUE(enabled(row("x_reorient_path")));
  builder.perform_item(row("x_reorient_path"), window);
  EXPECT_EQ(master.undoStackLabels().back(), "Reorient path");
  // The three steps are Smooth, Join Paths and Reorient path; the undo and redo in between added
  // none.
  EXPECT_EQ(master.undoStackLabels().size(), 3u);
  // Editing points leaves the object selection empty, so the Same Stroke row that follows can take
  // its reference from nothing but the edited path.
  EXPECT_TRUE(master.masterSelectionNids().empty());

  // Select ▸ Same Stroke Color from the edited path selects both black strokes.
  builder.perform_item(same_stroke, window);
  run_events_for(20ms);
  EXPECT_FALSE(canvas.pathEditState().active) << "a selection ends point editing";
  // The two are p and q, the reference path itself being included.
  EXPECT_EQ(master.masterSelectionNids().size(), 2u);
  EXPECT_TRUE(shown_messages().empty());
}

// Shows the range of the count: a missing, zero or negative value gives 8, values from 1 to 256
// are used as they are, and larger ones are cut to 256, so 1000 becomes 256.
TEST_F(VectorObjectRows, blend_steps_follow_the_stored_count) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  struct Case {
    std::optional<std::int64_t> stored;
    std::int64_t steps;
  };
  for (const Case& c : {Case{std::nullopt, 8}, {0, 8}, {-4, 8}, {1, 1}, {256, 256}, {1000, 256}}) {
    if (c.stored) {
      defaults.set("wexo_blend_steps", *c.stored);
    } else {
      defaults.remove("wexo_blend_steps");
    }
    // An EXPECT and not an ASSERT, so that a failing case still reaches the removal below; the
    // defaults are shared, and a value left there could change the blends of later tests.
    EXPECT_EQ(WexoVectorObjectRoads::blendSteps(), c.steps);
  }
  defaults.remove("wexo_blend_steps");
}

TEST_F(VectorObjectRows, refusals_present_their_sentences) {
  Document* document = open(kShapes);
  ASSERT_NE(document, nullptr);
  WexoVectorObjectRoads& roads = document->doc_gui->roads().vector_object_roads();
  struct Case {
    const char* action;
    std::size_t selected;
    const char* sentence;
  };
  const Case cases[] = {
      {"x_blend_make", 1, "Blend: select at least two shapes or paths to blend between."},
      {"x_blend_release", 1, "Release Blend: select a blend to release."},
      {"x_crop_marks_make", 0, "Crop Marks: select the artwork the marks should frame."},
      {"x_crop_marks_release", 0, "Release Crop Marks: this document has no crop marks."},
  };
  for (const Case& c : cases) {
    select(document, c.selected);
    // Runs the action without asking validate_item first, so the refusal is reached even where the
    // menu would keep the row off.
    roads.run(c.action, "");
    run_events_for(30ms);
    // Each pass expects a list with its own sentence alone, so an earlier message that is still
    // listed, or a second one for the same refusal, fails the case.
    EXPECT_EQ(shown_messages(), std::vector<std::string>{c.sentence}) << c.action;
  }
  EXPECT_TRUE(document->doc_gui->vector().skia_model()->undoStackLabels().empty()) << "a refusal makes no step";
}

// Subdivide is on only for what it splits (paths and shapes other than
// lines); Reset Bounding Box, in Object ▸ Transform, only for a rotated or
// skewed shape. Each makes one step.
TEST_F(VectorObjectRows, subdivide_and_reset_bounding_box_are_on_only_for_what_they_change) {
  // The menu is kept in a named variable because the iterator below points into it and is used
  // after the search.
  const std::vector<WexoMenuBarItem> object_menu = vector_object_menu();
  const auto transform = std::find_if(object_menu.begin(), object_menu.end(),
                                      [](const WexoMenuBarItem& i) { return i.title == "Transform"; });
  // Stops the test here if there is no Transform submenu, since the next check dereferences the
  // iterator.
  ASSERT_NE(transform, object_menu.end());
  EXPECT_TRUE(std::any_of(transform->children.begin(), transform->children.end(), [](const WexoMenuBarItem& i) {
    return i.title == "Reset Bounding Box" && i.action == "x_reset_bounding_box";
  }));

  Document* document = open(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
      "<g id=\"L1\"><title>Layer 1</title>"
      "<path id=\"path\" d=\"M10 10 L50 10\" stroke=\"#000000\"/>"
      "<line id=\"line\" x1=\"10\" y1=\"50\" x2=\"60\" y2=\"50\" stroke=\"#000000\"/>"
      "<text id=\"words\" x=\"10\" y=\"90\">Hi</text>"
      "<rect id=\"turned\" x=\"100\" y=\"10\" width=\"30\" height=\"20\" transform=\"rotate(30 115 20)\"/>"
      "<rect id=\"square\" x=\"140\" y=\"10\" width=\"20\" height=\"20\"/>"
      "<g id=\"group\"><rect x=\"150\" y=\"60\" width=\"10\" height=\"10\"/></g>"
      "</g></svg>");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  const auto enabled = [&](const char* action) { return WexoMenuBuilder::validate_item(row(action), window); };
  struct Case {
    std::vector<std::string> selected;
    bool subdivide;
    bool reset;
  };
  // The group is off although it holds a rectangle, so the selected element itself is judged and
  // not its children. In the last case one path among a line and a text is enough to turn
  // Subdivide on. The turned rectangle rotates about its own centre: 100 + 30/2 = 115 and 10 +
  // 20/2 = 20.
  const Case cases[] = {
      {{}, false, false},
      {{"path"}, true, false},
      {{"line"}, false, false},
      {{"words"}, false, false},
      {{"group"}, false, false},
      {{"square"}, true, false},
      {{"turned"}, true, true},
      {{"line", "words", "path"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected.empty() ? std::string("nothing") : c.selected.front() + " …");
    select_ids(document, c.selected);
    EXPECT_EQ(enabled("x_subdivide_path"), c.subdivide);
    EXPECT_EQ(enabled("x_reset_bounding_box"), c.reset);
  }

  WexoMenuBuilder builder;
  select_ids(document, {"turned"});
  builder.perform_item(row("x_reset_bounding_box"), window);
  run_events_for(50ms);
  select_ids(document, {"path"});
  builder.perform_item(row("x_subdivide_path"), window);
  run_events_for(50ms);
  // The labels are compared in the order the rows ran, so this also shows that none of the
  // selections made above left a step.
  EXPECT_EQ(document->doc_gui->vector().skia_model()->undoStackLabels(),
            (std::vector<std::string>{"Reset Bounding Box", "Subdivide"}));
  EXPECT_TRUE(shown_messages().empty());
}

}  // namespace
}  // namespace brenlow
