// The menu bar of a document window as it opens: which rows are enabled,
// how switches are titled and checked, in vector windows with nothing
// selected, shapes, a text, a group or a path whose points are edited, and
// in RGB and Indexed raster windows; and what the View switches do.

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <limits>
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
#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoSelectCriteriaRoad.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoViewSwitchRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/tools/wexo_tool.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include <QImage>
#include <QString>
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Two separate shapes with the same fill: two operands for the rows that need them, and a match
// for selecting by fill colour.
const char* kShapes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"50\" y=\"20\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "</g></svg>";

// A single text, so rows for text can be told from rows that accept any object, and rows that need
// two shapes stay off.
const char* kText =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<text id=\"t\" x=\"10\" y=\"50\" font-size=\"20\">Words</text>"
    "</g></svg>";
// The layer holds one object, the group, and the group holds two shapes. This separates rows that
// count selected objects from rows that look inside a group.
const char* kGroup =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title><g id=\"pair\">"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"50\" y=\"20\" width=\"20\" height=\"20\" fill=\"#00ff00\"/>"
    "</g></g></svg>";
// One closed square. Closed means it has no open ends, which matters for Join once its points are
// edited.
const char* kPath =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<path id=\"p\" d=\"M10 10 L60 10 L60 60 L10 60 Z\" fill=\"#0000ff\"/>"
    "</g></svg>";

// Each test opens its windows with a menu bar built for them. The View switches live in user
// defaults and static variables shared by the process, so both ends of a test put them back to
// their unset state.
class MenuValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    // Makes a builder only if the process has none yet; the next line relies on the new one having
    // become the current one.
    if (!WexoMenuBuilder::current()) builder_ = std::make_unique<WexoMenuBuilder>();
    WexoMenuBuilder::current()->build_main_menu();
    // Removed, not set to a value: the tests also check what a switch does before anything has
    // been stored for it.
    for (const char* key : kKeys) platform::UserDefaults::shared().remove(key);
    // This switch is a static variable and not a stored key, so the loop above does not reach it.
    WexoDocManager::bounding_box_hidden = false;
  }
  void TearDown() override {
    for (const char* key : kKeys) platform::UserDefaults::shared().remove(key);
    WexoAutoRecovery::shared().reset();
    // The documents go while the menu builder still exists; a builder owned by the fixture is
    // destroyed only after this function, together with the members.
    delegate_.reset();
    run_events_for(20ms);
    WexoQuitReview::reset();
  }

  // The menu bar is installed here, so open_row can walk the window at once. A document that
  // failed to open comes back as null, for the test to assert on.
  Document* open(const char* name, const char* svg = kShapes) {
    const std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(platform::write_file_atomically(path, svg));
    Document* document = open_booted_document(delegate_->doc_controller, path);
    if (document) WexoMenuBuilder::current()->install_menu_bar(window(document));
    return document;
  }

  static QMainWindow* window(Document* document) { return document->windowController(); }

  // Selects every object of the page as the canvas would, so the window's
  // selection description follows.
  static void select_all(Document* document) {
    // Selection is kept in two places here: the scene's selection, which commands work on, and the
    // description the window gets through the native engine. Both have to be set from the same
    // ids, or rows and commands would see different selections.
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    const std::vector<std::string> nids = master.masterSelectAllNids(std::nullopt);
    master.masterScene()->selection = master.masterNodeIdsForNids(nids);
    document->doc_gui->vector().native_engine().selectedPanel(nids);
    // Row availability is worked out after a pause, so the wait is that pause plus 60 ms for the
    // work itself. Without it a test would read the state from before the selection.
    run_events_for(WexoDocManager::kAvailabilityDebounce + 60ms);
  }

  // The row at `path` of the window's menu bar, its menus opened on the way.
  static QAction* open_row(Document* document, const std::vector<std::string>& path) {
    // Begins with the titles of the menu bar; each title found replaces this list by the rows of
    // its own menu, one level for each part of the path.
    QList<QAction*> actions = window(document)->menuBar()->actions();
    QAction* found = nullptr;
    for (const std::string& title : path) {
      // Cleared for each level, so a title missing further down cannot return the menu found above
      // it.
      found = nullptr;
      for (QAction* a : actions) {
        // A second holder of a chord shows it after a tab.
        if (a->text().replace("&&", "&").section('\t', 0, 0).toStdString() == title) found = a;
      }
      // A missing title gives null without failing the test. Some tests use that to show that a
      // row has changed its title.
      if (!found) return nullptr;
      if (QMenu* menu = found->menu()) {
        // Nothing pops up in a test, so the signal Qt sends before showing a menu is sent by hand;
        // rows are brought up to date on it. The list is read afterwards because the rows may be
        // changed by then.
        emit menu->aboutToShow();
        actions = menu->actions();
      }
    }
    // The row is as fresh as this opening. To see the effect of a command, a test has to call
    // open_row again.
    return found;
  }

  // The stored switches these tests flip or depend on. A test that flips another stored switch
  // needs its key here, or the value stays behind for later tests.
  static constexpr const char* kKeys[] = {"wexo_show_grid", "wexo_snap_grid", "wexo_snap_point", "wexo_smart_guides",
                                          "wexo_hide_guides", "wexo_hide_edges", "WexoDisplayPerformance",
                                          "wexo_show_transparency"};
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  // Stays empty when a builder was already current; that one is used but not owned.
  std::unique_ptr<WexoMenuBuilder> builder_;
};

// A canvas tool that stands for a path whose points are being edited.
class PointEditingSession : public skiabridge::CanvasTool {
 public:
  // The report is fixed for the life of the session, so the canvas sees the same selected anchors
  // however often it asks.
  PointEditingSession(skiabridge::ToolRoles canvas, skiabridge::PathEditReport report)
      : CanvasTool(canvas), report_(report) {}
  skiabridge::PathEditReport pathEdit() const override { return report_; }

 private:
  skiabridge::PathEditReport report_;
};

TEST_F(MenuValidation, rows_are_enabled_by_the_window_and_its_selection) {
  // All seven windows open as drawings; two are given a raster document further down.
  Document* none = open("none.svg");
  Document* selected = open("selected.svg");
  Document* text = open("text.svg", kText);
  Document* group = open("group.svg", kGroup);
  Document* editing = open("editing.svg", kPath);
  Document* raster = open("raster.svg");
  Document* indexed = open("indexed.svg");
  ASSERT_TRUE(none && selected && text && group && editing && raster && indexed);
  // The first window is left out on purpose, and the raster ones have a layer instead of objects.
  for (Document* document : {selected, text, group, editing}) select_all(document);
  std::string error;
  // The call for the other raster window differs only in its fourth number: 3 here for the RGB
  // window, 2 there for the Indexed one.
  ASSERT_TRUE(raster->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(10, 10, 72, 3, 0, 0, &error))
      << error;
  ASSERT_TRUE(indexed->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(10, 10, 72, 2, 0, 0, &error))
      << error;
  // Gives the windows time to take up their new raster documents before any row is read.
  run_events_for(50ms);

  // A path selected and not point-edited: Smooth acts on the path; the
  // anchor rows are off.
  EXPECT_TRUE(open_row(editing, {"Object", "Path", "Smooth"})->isEnabled());
  // Has to be read before the session below begins: in the table, which is checked during the
  // session, Join is off for this same window.
  EXPECT_TRUE(open_row(editing, {"Object", "Path", "Join"})->isEnabled());
  // Two anchors of the path selected in point editing.
  skiabridge::WexoSkiaView& canvas = *editing->doc_gui->canvas();
  // From here until another tool is chosen, this window answers as one with points being edited.
  canvas.beginToolSession(std::make_shared<PointEditingSession>(canvas, skiabridge::PathEditReport{true, 2, 1}));

  // The order fixes the columns of the table, the names and the window list. kWindows comes last
  // and is therefore the number of windows.
  enum Window { kNone, kSelected, kText, kGroup, kEditing, kRaster, kIndexed, kWindows };
  struct Case {
    std::vector<std::string> path;
    // By window, in `Window` order.
    std::array<bool, kWindows> enabled;
  };
  constexpr bool T = true, F = false;
  // Each row reads across the seven windows. Ungroup, for instance, is on in the fourth column
  // alone, for the window whose selection is a group, and Color Table in the last alone, for the
  // Indexed picture. A new row needs a value in every column: an array filled too short would take
  // false for the rest.
  const Case cases[] = {
      {{"Object", "Group"}, {F, T, T, T, T, F, F}},
      {{"Object", "Ungroup"}, {F, F, F, T, F, F, F}},
      // A raster window's only layer is its Background, which does not move.
      {{"Object", "Arrange", "Send to Back"}, {F, T, T, T, T, F, F}},
      {{"Object", "Show All"}, {T, T, T, T, T, F, F}},
      {{"Object", "Compound Paths", "Make"}, {F, T, T, T, T, F, F}},
      {{"Object", "Blend", "Make"}, {F, T, F, F, F, F, F}},
      {{"Object", "Blend", "Release"}, {F, F, F, F, F, F, F}},
      // A group's two shapes are the Pathfinder's two operands.
      {{"Object", "Pathfinder", "Unite"}, {F, T, F, T, F, F, F}},
      {{"Object", "Pathfinder", "Divide"}, {F, T, F, T, F, F, F}},
      // Without a selected blend the count is for blends made later.
      {{"Object", "Blend", "Blend Options…"}, {T, T, T, T, T, F, F}},
      {{"Object", "Expand…"}, {F, T, T, T, T, F, F}},
      // While points are edited Join needs two open ends it can connect
      // (this stand-in session has none); Smooth, Average, Reorient Path and
      // Round Selected Corners act on the selected anchors.
      {{"Object", "Path", "Join"}, {F, T, T, T, F, F, F}},
      {{"Object", "Path", "Smooth"}, {F, F, F, F, T, F, F}},
      {{"Object", "Path", "Average…"}, {F, F, F, F, T, F, F}},
      {{"Object", "Path", "Reorient Path"}, {F, F, F, F, T, F, F}},
      {{"Object", "Path", "Round Selected Corners…"}, {F, F, F, F, T, F, F}},
      {{"Object", "Path", "Convert to Path"}, {F, T, T, T, T, F, F}},
      {{"Type", "Fit Headline"}, {F, F, F, F, F, F, F}},
      {{"Type", "Create Outlines"}, {F, F, T, F, F, F, F}},
      // Match Font reads the lettering of a raster picture.
      {{"Type", "Match Font…"}, {F, F, F, F, F, T, T}},
      {{"Edit", "Select", "Same Fill Color"}, {F, T, T, T, T, F, F}},
      {{"Edit", "Select", "Masks"}, {T, T, T, T, T, F, F}},
      {{"Edit", "Select", "Select Again"}, {F, F, F, F, F, F, F}},
      {{"Mode", "Color Table"}, {F, F, F, F, F, F, T}},
      {{"View", "Outline"}, {T, T, T, T, T, T, T}},
      {{"View", "200%"}, {T, T, T, T, T, T, T}},
      {{"View", "Print Size"}, {T, T, T, T, T, T, T}},
      {{"View", "Fit Layer(s) In Window"}, {T, T, T, T, T, F, F}},
      {{"View", "Show Grid"}, {T, T, T, T, T, T, T}},
      {{"View", "Smart Guides"}, {T, T, T, T, T, T, T}},
      // A palette row is on only where its palette is built.
      {{"Window", "Transparency"}, {T, T, T, T, T, T, T}},
      {{"Window", "Links"}, {T, T, T, T, T, T, T}},
      {{"Window", "Colors"}, {T, T, T, T, T, T, T}},
      {{"Window", "Stroke"}, {T, T, T, T, T, T, T}},
      {{"Window", "Swatches"}, {T, T, T, T, T, T, T}},
      {{"Window", "Brushes"}, {T, T, T, T, T, T, T}},
  };
  const char* const names[kWindows] = {"vector, nothing selected", "vector, shapes selected", "vector, text selected",
                                       "vector, group selected",   "vector, point editing",   "raster RGB",
                                       "raster Indexed"};
  Document* const windows[kWindows] = {none, selected, text, group, editing, raster, indexed};
  for (const Case& c : cases) {
    std::string where;
    for (const std::string& part : c.path) where += (where.empty() ? "" : " > ") + part;
    SCOPED_TRACE(where);
    for (int k = 0; k < kWindows; ++k) {
      // Opening the menus again for each window has the rows checked against that window's state
      // at this moment.
      QAction* row = open_row(windows[k], c.path);
      // Fatal, because the next line uses the pointer; a renamed row ends the test here with the
      // name of the window.
      ASSERT_NE(row, nullptr) << names[k];
      EXPECT_EQ(row->isEnabled(), c.enabled[k]) << names[k];
    }
  }
  // The point-edit rows have their commands: none waits for a later version.
  for (const char* title : {"Join", "Smooth", "Reorient Path"}) {
    // The tooltip tells apart two reasons for a grey row: no command behind it, or nothing to act
    // on now. Join is off in this window and must still not carry the first kind.
    EXPECT_FALSE(open_row(editing, {"Object", "Path", title})->toolTip().startsWith("Not available yet")) << title;
  }
  EXPECT_FALSE(open_row(selected, {"Object", "Path", "Join"})->toolTip().startsWith("Not available yet"));
  // Choosing another tool ends the session.
  canvas.setActiveTool("directselect");
  EXPECT_FALSE(canvas.pathEditState().active);
  // Smooth was on for the selected anchors; with the session over it has to be on again for the
  // selected path as a whole.
  EXPECT_TRUE(open_row(editing, {"Object", "Path", "Smooth"})->isEnabled());

  // A vector window's Edit menu shows its own rows, not the raster ones greyed.
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"Edit", "Copy Merged"}, {"Edit", "Fill…"}, {"Edit", "Free Transform"}}) {
    QAction* vector_row = open_row(selected, path);
    QAction* raster_row = open_row(raster, path);
    ASSERT_TRUE(vector_row && raster_row) << path.back();
    // Hidden, not merely off, so checking isEnabled would not be enough.
    EXPECT_FALSE(vector_row->isVisible()) << path.back();
    EXPECT_TRUE(raster_row->isVisible()) << path.back();
  }
  // The other direction: a row that belongs to drawings does show.
  EXPECT_TRUE(open_row(selected, {"Edit", "Paste In Front"})->isVisible());
  // Reorient Path and Drop Shadow are off for want of a selection, not of a command.
  for (const std::vector<std::string>& path : {std::vector<std::string>{"Object", "Path", "Reorient Path"},
                                               {"Effect", "Stylize", "Drop Shadow…"}}) {
    QAction* row = open_row(none, path);
    ASSERT_NE(row, nullptr) << path.back();
    EXPECT_FALSE(row->isEnabled()) << path.back();
    EXPECT_FALSE(row->toolTip().startsWith("Not available yet")) << path.back();
  }
}

// Titles, check marks and stored values have to agree, and a change made in one window has to be
// seen from the other. Rows are looked up again after each trigger, since a title may have
// changed.
TEST_F(MenuValidation, switches_flip_every_window_and_show_their_state) {
  Document* first = open("first.svg");
  Document* second = open("second.svg");
  ASSERT_TRUE(first && second);
  platform::UserDefaults& defaults = platform::UserDefaults::shared();

  // Fresh: smart guides and point snapping on, grid snapping off.
  EXPECT_TRUE(open_row(first, {"View", "Smart Guides"})->isChecked());
  EXPECT_TRUE(open_row(first, {"View", "Snap To Point"})->isChecked());
  EXPECT_FALSE(open_row(first, {"View", "Snap To Grid"})->isChecked());
  open_row(first, {"View", "Snap To Point"})->trigger();
  // Read as JSON because a key never stored has to be told from one stored as false. The switch
  // counts as on while unset, so its first flip must store false and not true.
  EXPECT_EQ(defaults.get_json("wexo_snap_point"), false) << "the first flip of an unset switch stores off";
  open_row(first, {"View", "Snap To Point"})->trigger();
  // The second flip stores true; it does not go back to having no value.
  EXPECT_EQ(defaults.get_json("wexo_snap_point"), true);

  // Show Grid from one window retitles the row in both.
  open_row(first, {"View", "Show Grid"})->trigger();
  EXPECT_TRUE(defaults.get_bool("wexo_show_grid", false));
  EXPECT_NE(open_row(second, {"View", "Hide Grid"}), nullptr);
  // The row is renamed in place, so the old title can no longer be found, even in the window where
  // nothing was clicked.
  EXPECT_EQ(open_row(second, {"View", "Show Grid"}), nullptr);

  open_row(first, {"View", "Guides", "Hide Guides"})->trigger();
  EXPECT_NE(open_row(first, {"View", "Guides", "Show Guides"}), nullptr);
  open_row(first, {"View", "Hide Bounding Box"})->trigger();
  // Kept in the static variable, which is why the other window shows the new title as well.
  EXPECT_TRUE(WexoDocManager::bounding_box_hidden);
  EXPECT_NE(open_row(second, {"View", "Show Bounding Box"}), nullptr);
  // Puts the static variable back to its starting value.
  open_row(first, {"View", "Show Bounding Box"})->trigger();

  // Outline is each window's own.
  open_row(first, {"View", "Outline"})->trigger();
  EXPECT_TRUE(first->doc_gui->view().is_wireframe());
  // The switches above are shared, but this one lives in the view of a window: the second must
  // keep its preview.
  EXPECT_FALSE(second->doc_gui->view().is_wireframe());
  EXPECT_NE(open_row(first, {"View", "Preview"}), nullptr);
  open_row(first, {"View", "Preview"})->trigger();
  EXPECT_FALSE(first->doc_gui->view().is_wireframe());

  // Display Performance: one row checked, the stored one (absent: Typical).
  EXPECT_TRUE(open_row(first, {"View", "Display Performance", "Typical Display (256 px)"})->isChecked());
  // Triggered in the first window and read in the second, because the choice is stored once for
  // the application. The rows behave as a group: the old choice must lose its mark when the new
  // one gets it.
  open_row(first, {"View", "Display Performance", "Fast Display (256 px)"})->trigger();
  EXPECT_EQ(defaults.get_string("WexoDisplayPerformance", ""), "fast");
  EXPECT_TRUE(open_row(second, {"View", "Display Performance", "Fast Display (256 px)"})->isChecked());
  EXPECT_FALSE(open_row(second, {"View", "Display Performance", "Typical Display (256 px)"})->isChecked());
}

// Each View switch of one window reaches the other window's canvas, and
// its second press takes both back.
TEST_F(MenuValidation, a_switch_in_one_window_changes_the_canvas_of_every_window) {
  // The test above looks at titles and stored values; here the options of each canvas are read,
  // since a row can show a switch that never reached the drawing surface.
  Document* first = open("first.svg");
  Document* second = open("second.svg");
  ASSERT_TRUE(first && second);
  using Options = skiabridge::WexoCanvasViewOptions;
  struct Case {
    // Two paths, because some rows are renamed by the first press: Show Grid has to be looked up
    // as Hide Grid for the second. Rows that only change their check mark have the same path
    // twice.
    std::vector<std::string> row, row_after;
    std::function<bool(const skiabridge::WexoSkiaView&)> shown;
    // The value before the first press, true for switches that start on. The press must give the
    // opposite.
    bool fresh;
  };
  // Turns an option field into a function that reads it from a view. The field is captured by
  // value because the returned function is used after this call has ended.
  const auto option = [](bool Options::*field) {
    return [field](const skiabridge::WexoSkiaView& view) { return view.options().values().*field; };
  };
  const Case cases[] = {
      {{"View", "Show Grid"}, {"View", "Hide Grid"}, option(&Options::grid_visible), false},
      {{"View", "Guides", "Hide Guides"}, {"View", "Guides", "Show Guides"}, option(&Options::guides_hidden), false},
      {{"View", "Smart Guides"}, {"View", "Smart Guides"}, option(&Options::smart_guides), true},
      {{"View", "Snap To Point"}, {"View", "Snap To Point"}, option(&Options::snap_to_point), true},
      {{"View", "Hide Bounding Box"}, {"View", "Show Bounding Box"}, option(&Options::bounding_box_hidden), false},
      {{"View", "Snap To Grid"},
       {"View", "Snap To Grid"},
       [](const skiabridge::WexoSkiaView& view) { return view.snapConfig().enabled; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.back());
    // Checked at the start of each case, so a switch left over from the one before shows up here
    // and not as a confusing later failure.
    for (Document* document : {first, second}) EXPECT_EQ(c.shown(*document->doc_gui->canvas()), c.fresh);
    QAction* row = open_row(first, c.row);
    ASSERT_NE(row, nullptr);
    row->trigger();
    for (Document* document : {first, second}) EXPECT_EQ(c.shown(*document->doc_gui->canvas()), !c.fresh);
    // The second press comes from the other window on purpose: it must undo the first even though
    // it was not made where the switch was flipped.
    QAction* back = open_row(second, c.row_after);
    ASSERT_NE(back, nullptr);
    back->trigger();
    for (Document* document : {first, second}) EXPECT_EQ(c.shown(*document->doc_gui->canvas()), c.fresh);
  }
  // The transparency grid has no row: the canvas's Control-T switches it.
  skiabridge::WexoSkiaView& canvas = *first->doc_gui->canvas();
  // The callback is called directly below, so the test stops here if the window has not set it.
  ASSERT_TRUE(canvas.onWindowAction);
  for (const bool shown : {true, false}) {
    EXPECT_TRUE(canvas.onWindowAction("x_toggle_show_transparency"));
    // The fallback is the opposite of what is expected, so a key that was never written fails the
    // check instead of passing by its default.
    EXPECT_EQ(platform::UserDefaults::shared().get_bool("wexo_show_transparency", !shown), shown);
    for (Document* document : {first, second})
      EXPECT_EQ(document->doc_gui->canvas()->options().values().transparency_visible, shown);
  }
}

TEST_F(MenuValidation, print_size_and_zoom_rows_set_the_canvas_zoom) {
  struct Case {
    // Dots per inch of the document. Print size shows 72 of them for each inch: 300 gives 72 / 300
    // = 24 %, and 72 gives 100 %.
    double dpi;
    // Nothing stands for a resolution that gives no usable zoom: zero, negative or infinite.
    std::optional<double> percent;
  };
  for (const Case& c : {Case{300, 24}, {72, 100}, {0, std::nullopt}, {-5, std::nullopt},
                        {std::numeric_limits<double>::infinity(), std::nullopt}}) {
    EXPECT_EQ(WexoViewSwitchRoads::printSizePercent(c.dpi), c.percent) << c.dpi;
  }
  Document* document = open("zoom.svg");
  ASSERT_NE(document, nullptr);
  open_row(document, {"View", "200%"})->trigger();
  // The zoom is read only after the event loop has had a moment to carry it out.
  run_events_for(30ms);
  EXPECT_NEAR(document->doc_gui->canvas()->navigation().zoomPercent(), 200, 0.01);
}

TEST_F(MenuValidation, select_again_repeats_the_last_criterion_that_selected) {
  Document* document = open("criteria.svg");
  ASSERT_NE(document, nullptr);
  WexoSelectCriteriaRoad& road = document->doc_gui->roads().select_criteria();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // Repeating fails without a criterion to repeat, and the failed attempt must not count as one.
  EXPECT_FALSE(road.select("again")) << "nothing ran yet";
  EXPECT_FALSE(road.againAvailable());
  // Nothing is selected, so there is no fill to compare with. The next line shows that a criterion
  // which selected nothing is not remembered either.
  EXPECT_FALSE(road.select("fill")) << "no reference object";
  EXPECT_FALSE(road.againAvailable());

  std::vector<std::string> nids = master.masterSelectAllNids(std::nullopt);
  ASSERT_EQ(nids.size(), 2u);
  // One of the two red shapes serves as the reference; the criterion has to find the other.
  master.masterScene()->selection = master.masterNodeIdsForNids({nids[0]});
  ASSERT_TRUE(road.select("fill"));
  EXPECT_EQ(master.masterSelectionNids().size(), 2u) << "both rects share the red fill";
  EXPECT_EQ(road.lastKind(), "fill");
  // Back to one object, the other shape this time, so that the repeat has something to do: the
  // selection must grow from one to two again.
  master.masterScene()->selection = master.masterNodeIdsForNids({nids[1]});
  EXPECT_TRUE(open_row(document, {"Edit", "Select", "Select Again"})->isEnabled());
  open_row(document, {"Edit", "Select", "Select Again"})->trigger();
  EXPECT_EQ(master.masterSelectionNids().size(), 2u);
  // The remembered criterion stays "fill" and does not turn into "again", so it can be repeated
  // any number of times.
  EXPECT_EQ(road.lastKind(), "fill");
}

// Edit Original opens the selected image's own linked file, and only a
// picture: a program or a desktop entry named by a link is never started.
// Help ▸ Tools chooses a tool and checks the current one; a raster window
// shows only the tools that work on its picture, and no row chooses while
// text is being typed.
TEST_F(MenuValidation, help_tools_rows_choose_the_tool_the_window_can_use) {
  Document* vector = open("tools.svg");
  Document* raster = open("tools-raster.svg");
  ASSERT_TRUE(vector && raster);
  std::string error;
  // Turns the second window into an RGB picture; the first stays a drawing for comparison.
  ASSERT_TRUE(raster->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(10, 10, 72, 3, 0, 0, &error))
      << error;
  run_events_for(50ms);

  QAction* scissors = open_row(vector, {"Help", "Tools", "Scissors"});
  ASSERT_NE(scissors, nullptr);
  EXPECT_TRUE(scissors->isEnabled());
  // Read before the trigger, so the check mark found afterwards is known to come from choosing the
  // tool.
  EXPECT_FALSE(scissors->isChecked());
  scissors->trigger();
  EXPECT_EQ(vector->doc_gui->palettes().current_tool(), wexo_tool::tool_scissor);
  EXPECT_TRUE(open_row(vector, {"Help", "Tools", "Scissors"})->isChecked());
  // One tool is current at a time, so the mark must not also appear on another row.
  EXPECT_FALSE(open_row(vector, {"Help", "Tools", "Selection"})->isChecked());

  // This state is shared by the whole application. It has to be set back to false here, or tool
  // rows would stay off for the tests that follow.
  sharedTextEditState().is_text_editing.set(true);
  EXPECT_FALSE(open_row(vector, {"Help", "Tools", "Selection"})->isEnabled()) << "while typing";
  sharedTextEditState().is_text_editing.set(false);
  EXPECT_TRUE(open_row(vector, {"Help", "Tools", "Selection"})->isEnabled());

  // A vector-only tool is not offered to a raster picture; a raster one is.
  QAction* raster_scissors = open_row(raster, {"Help", "Tools", "Scissors"});
  ASSERT_NE(raster_scissors, nullptr);
  // Both are checked: the row is out of sight and also cannot be chosen while hidden.
  EXPECT_FALSE(raster_scissors->isVisible());
  EXPECT_FALSE(raster_scissors->isEnabled());
  QAction* brush = open_row(raster, {"Help", "Tools", "Paintbrush"});
  ASSERT_NE(brush, nullptr);
  EXPECT_TRUE(brush->isVisible());
  EXPECT_TRUE(brush->isEnabled());
  brush->trigger();
  EXPECT_EQ(raster->doc_gui->palettes().current_tool(), wexo_tool::tool_paintbrush);
  // Tool rows sort themselves by window in both directions: the brush that the picture offers is
  // hidden in the drawing.
  EXPECT_FALSE(open_row(vector, {"Help", "Tools", "Paintbrush"})->isVisible());
}

TEST_F(MenuValidation, edit_original_opens_only_a_linked_picture) {
  Document* document = open("linked.svg");
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  // Connects the list of links to its document by hand. The pointer is weak, so the list does not
  // keep the document alive.
  controller.palettes().svg_links_vm()->doc = controller.weak_from_this();
  // A real image file, made by Qt, since the road has to recognise it as a picture before it opens
  // it.
  ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString((dir_ / "photo.png").string())));
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "tool.sh", "#!/bin/sh\necho hi\n"));
  // Made executable, so that the refusal cannot be explained by a file that would not have run
  // anyway.
  std::filesystem::permissions(dir_ / "tool.sh", std::filesystem::perms::owner_all);
  // Shares its base name with the picture; only the extension and the content differ.
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "photo.desktop", "[Desktop Entry]\nType=Application\nExec=true\n"));
  std::vector<std::string> opened, alerts;
  // Stands in for the desktop: the file name is noted and nothing is started. Both hooks refer to
  // local variables, so they have to be removed before the test returns.
  WexoLinkDesktop::open = [&](const std::filesystem::path& file) {
    opened.push_back(file.filename().string());
    return true;
  };
  WexoLinkDesktop::alert = [&](const std::string&, const std::string& text) { alerts.push_back(text); };

  // Describes a selected image to the window without selecting one on the canvas. The id is what
  // ties it to an entry in the list of links.
  const auto select_image = [&](const char* id) {
    SVGSelectedPanel panel;
    panel.has_selection = true;
    panel.tagName = "image";
    SVGElement element;
    element.tag = "image";
    // The attributes are optional and empty at first, so they must be created before the id can be
    // set.
    element.attributes = SVGAttributes{};
    element.attributes->id = id;
    panel.svgElement = element;
    controller.palettes().svg_info_panel_sui_vm()->set_svg_panel(panel);
  };
  const auto link = [](const char* id, const std::string& path, bool linked, bool missing) {
    WexoLinkItem item;
    item.id = id;
    item.link = path;
    item.linked = linked;
    item.missing = missing;
    return item;
  };
  // One entry for each situation: a picture, two files that are not pictures, an embedded image
  // without a file, and a link whose file is gone. The id "unknown", tried below, has no entry at
  // all.
  controller.palettes().svg_links_vm()->links.set({link("photo", (dir_ / "photo.png").string(), true, false),
                                                   link("program", (dir_ / "tool.sh").string(), true, false),
                                                   link("entry", (dir_ / "photo.desktop").string(), true, false),
                                                   link("embedded", "", false, false),
                                                   link("gone", (dir_ / "gone.png").string(), true, true)});
  struct Case {
    const char* id;
    // The row is on whenever the link has a file that is present. What kind of file it is gets
    // decided only when the command runs, so the program and the desktop entry have the row on and
    // still open nothing.
    bool enabled;
    const char* opens;  // nullptr: nothing is opened
  };
  for (const Case& c : {Case{"photo", true, "photo.png"}, {"program", true, nullptr}, {"entry", true, nullptr},
                        {"embedded", false, nullptr}, {"gone", false, nullptr}, {"unknown", false, nullptr}}) {
    SCOPED_TRACE(c.id);
    select_image(c.id);
    // Emptied for each case, while the alerts are collected over the whole loop and counted at the
    // end.
    opened.clear();
    QAction* row = open_row(document, {"Edit", "Edit Original"});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->isEnabled(), c.enabled);
    // Called directly and not through the row, so the command also has to hold its own where the
    // row is off.
    controller.roads().vector_edit_roads().editOriginal();
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.opens} : std::vector<std::string>{});
  }
  // The program and the desktop entry are refused aloud; run anyway, the
  // missing link says it is missing.
  ASSERT_EQ(alerts.size(), 3u);
  // The alerts come in the order of the cases: program, desktop entry, then the missing file. The
  // picture, the embedded image and the unknown id add none, so the positions are fixed.
  EXPECT_EQ(alerts[0].rfind("The linked file is not a picture", 0), 0u) << alerts[0];
  EXPECT_EQ(alerts[1].rfind("The linked file is not a picture", 0), 0u) << alerts[1];
  // The prefix ends at the colon; what comes after it is left open here.
  EXPECT_EQ(alerts[2].rfind("The original file could not be found:", 0), 0u) << alerts[2];
  // Takes both hooks away before the vectors they write to go out of scope.
  WexoLinkDesktop::reset();
}

}  // namespace
}  // namespace brenlow
