// The Swatches palette beside a booted vector window: an opened document
// stays unedited while its library loads, the palette lists it, and a click
// on a row paints the selection in one titled step; the use counts it shows
// follow the document.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoSwatchesPaletteView.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "Brenlow/views/WexoSwatchesListHost.h"
#include "Brenlow/views/WexoSwatchesListView.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {
namespace {

// Small SVG documents go in through the fixture, shown() brings up the palette, and the tests
// drive it with synthetic mouse events, command strings, bar buttons and direct calls on the
// model. Results are read back from the view's rows, the swatches model, the engine's undo labels
// and the scene itself. Work that arrives through the event loop needs a settle() or a timed wait
// before it is checked. The fill #336699 below is also searched for among the loaded swatches, so
// the two must change together.
constexpr const char* kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
    "<rect id=\"box\" x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#336699\"/></svg>";

// Two different fills, neither of them the Cyan that the counts test applies: undoing that paint
// must bring Cyan's count back to 0, not to 1.
constexpr const char* kTwoBoxes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
    "<rect id=\"box\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#336699\"/>"
    "<rect id=\"tile\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"#996633\"/></svg>";

class SwatchesPalette : public VectorPaletteFixture {
 protected:
  // The panel is looked up only after the event loop has settled. A null result means that there
  // is no panel, that it has no child of that object name, or that the child is of another class,
  // so callers assert on it before use.
  WexoSwatchesPaletteView* shown() {
    manager_->showPalette("Swatches");
    settle();
    WexoPalettePanel* panel = manager_->panel("Swatches");
    if (!panel) return nullptr;
    return dynamic_cast<WexoSwatchesPaletteView*>(panel->findChild<QWidget*>("WexoSwatchesPaletteView"));
  }
};

TEST_F(SwatchesPalette, an_opened_document_loads_its_library_unedited_and_a_click_paints) {
  open_vector_document(kArt, "art.svg");
  settle();
  WexoSwatchesVM& vm = *controller().palettes().svg_swatches_vm();
  ASSERT_TRUE(vm.load_completed()) << "the boot loads the window's library";
  // Both the edited flag and the undo stack are checked, because loading the library could leave a
  // trace in one without the other.
  EXPECT_FALSE(document_->isDocumentEdited()) << "the load's upkeep leaves the document clean";
  EXPECT_TRUE(controller().vector().skia_engine()->undoStackLabels().empty());

  WexoSwatchesPaletteView* view = shown();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->isEnabled());
  const std::vector<WexoSwatchRowItem>& rows = view->listHost().list().items();
  ASSERT_EQ(rows.size(), vm.swatches().size());
  const auto redSwatch = std::find_if(vm.swatches().begin(), vm.swatches().end(),
                                     [](const WexoSwatch& s) { return s.name == "Red"; });
  ASSERT_NE(redSwatch, vm.swatches().end());
  // Rows are matched by swatch id, since a label may hold more than the name; that is also why the
  // label is only checked for its beginning.
  const auto red = std::find_if(rows.begin(), rows.end(),
                                [&](const WexoSwatchRowItem& r) { return r.swatchId == redSwatch->id; });
  ASSERT_NE(red, rows.end());
  EXPECT_TRUE(red->label.starts_with("Red"));
  // The hex goes through swatchHexKey first, so the comparison is made on the key form and not on
  // the swatch's spelling of the colour.
  const auto own = std::find_if(vm.swatches().begin(), vm.swatches().end(),
                                [](const WexoSwatch& s) { return swatchHexKey(s.hex) == "#336699"; });
  EXPECT_NE(own, vm.swatches().end()) << "the document's colour has its swatch";

  // Copies, because redSwatch points into the model's list, and the selection and click that
  // follow may change that list.
  const std::string redId = redSwatch->id;
  const std::string redHex = redSwatch->hex;
  select({"box"});
  // The selection's paint rebuilt the rows: look the row up again.
  const std::vector<WexoSwatchRowItem>& now = view->listHost().list().items();
  // The distance from begin() is the item's index. A missing row would give the row count, one
  // past the last valid index.
  const std::int64_t index = std::find_if(now.begin(), now.end(), [&](const WexoSwatchRowItem& r) {
                               return r.swatchId == redId;
                             }) - now.begin();
  WexoSwatchesListView& list = view->listHost().list();
  // An item's index is not used as a cell index directly: slotForItem translates it first. The
  // centre of that cell's hit rectangle is where the click lands.
  const WexoListRect at = list.layout().cells.at(static_cast<std::size_t>(list.layout().slotForItem(index))).hit;
  const QPointF centre(at.x + at.w / 2, at.y + at.h / 2);
  QMouseEvent press(QEvent::MouseButtonPress, centre, list.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Qt reports the buttons still held after an event, so the left button is in the press's set but
  // no longer in the release's.
  QMouseEvent release(QEvent::MouseButtonRelease, centre, list.mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // sendEvent delivers at once and straight to the list, so both events have been handled before
  // settle() runs whatever they queued.
  QApplication::sendEvent(&list, &press);
  QApplication::sendEvent(&list, &release);
  settle();
  EXPECT_EQ(view->palette().selectedID, redId);
  const std::vector<std::string> steps = controller().vector().skia_engine()->undoStackLabels();
  // Stops the test here, since back() on an empty vector is undefined.
  ASSERT_FALSE(steps.empty()) << "the click painted nothing";
  EXPECT_EQ(steps.back(), "Fill Color");
  const svgscene::Scene& scene = *master().masterScene();
  const std::vector<std::string> nids = master().visibility().nidsForElementIds({"box"});
  // The element id is turned into nids and these into master node ids before the scene can be
  // searched. The fill is compared as plain text, so it has to match the swatch's hex in letter
  // case too.
  EXPECT_EQ(scene.find(master().masterNodeIdsForNids(nids).at(0))->attr("fill"), redHex);
  EXPECT_TRUE(document_->isDocumentEdited());
}

TEST_F(SwatchesPalette, menus_and_the_button_bar_run_their_commands_as_titled_steps) {
  open_vector_document(kArt, "art.svg");
  settle();
  WexoSwatchesPaletteView* view = shown();
  ASSERT_TRUE(view);
  QMenu menu;
  view->addOptionsMenuRows(menu);
  std::vector<std::string> titles;
  for (QAction* a : menu.actions()) {
    // Disabled rows get the suffix " (off)", so one string comparison checks both that a command
    // is listed and whether it can be chosen.
    if (!a->isSeparator()) titles.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
  }
  EXPECT_EQ(titles.front(), "New Swatch\u2026");
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Sort by Name"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Merge Swatches (off)"), titles.end());
  EXPECT_TRUE(view->palette().selectedID) << "the paint rule highlights a swatch";
  view->palette().selectSingle(controller().palettes().svg_swatches_vm()->swatches().at(0).id);
  // The selection was written straight into the palette's state, so the view is rebuilt before its
  // button is read.
  view->rebuild();
  EXPECT_FALSE(view->barButton(2)->isEnabled()) << "None alone is nothing to delete";

  WexoSkiaEngine& engine = *controller().vector().skia_engine();
  view->runCommand("sort-name");
  settle();
  // The steps below only add to the stack.
  ASSERT_FALSE(engine.undoStackLabels().empty()) << "sorting recorded no step";
  EXPECT_EQ(engine.undoStackLabels().back(), "Sort by Name");
  view->runCommand("view-2");
  EXPECT_EQ(view->viewMode(), 2);
  // The mode is checked twice, on the view and on the list inside it, to show that the command
  // reached both.
  EXPECT_EQ(view->listHost().list().mode(), 2);

  // Read after the sort, so position 1 is the entry that follows None in the new order. The id is
  // copied because the next commands change the list.
  const std::string first = controller().palettes().svg_swatches_vm()->swatches().at(1).id;
  view->palette().selectSingle(first);
  view->rebuild();
  EXPECT_TRUE(view->barButton(2)->isEnabled());
  view->runCommand("duplicate");
  settle();
  EXPECT_EQ(engine.undoStackLabels().back(), "Duplicate Swatch");
  // Duplicating moves the selection to the copy while the original stays at position 1, so its
  // name plus " copy" is the expected name. The delete below relies on that selection.
  EXPECT_EQ(view->palette().selectedSwatch()->name,
            controller().palettes().svg_swatches_vm()->swatches().at(1).name + " copy");
  // click() does nothing on a disabled button, so this step depends on the enabled state checked
  // above.
  view->barButton(2)->click();
  settle();
  EXPECT_EQ(engine.undoStackLabels().back(), "Delete Swatch") << "the button deletes the copy in one step";

  view->runCommand("select-unused");
  settle();
  settle();
  // isHidden() tells whether this widget itself was hidden, whatever the visibility of its
  // parents.
  EXPECT_FALSE(view->statusLine().isHidden());
  EXPECT_TRUE(view->statusLine().text().endsWith("unused swatches selected."));
  EXPECT_TRUE(view->palette().multi_pinned);
}

TEST_F(SwatchesPalette, the_shown_counts_follow_undo_redo_and_edits_made_elsewhere) {
  open_vector_document(kTwoBoxes, "boxes.svg");
  settle();
  WexoSwatchesVM& vm = *controller().palettes().svg_swatches_vm();
  WexoSwatchesPaletteView* view = shown();
  ASSERT_TRUE(view);
  const auto cyan = std::find_if(vm.swatches().begin(), vm.swatches().end(),
                                 [](const WexoSwatch& s) { return s.name == "Cyan"; });
  ASSERT_NE(cyan, vm.swatches().end());
  // A copy, so that the lambda and the later steps do not hold an iterator into a list the model
  // may rebuild.
  const WexoSwatch swatch = *cyan;
  auto shownUses = [&]() -> std::int64_t {
    const std::vector<WexoSwatchRowItem>& rows = view->listHost().list().items();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const WexoSwatchRowItem& r) { return r.swatchId == swatch.id; });
    // The value -1 marks a missing row and keeps it apart from a listed swatch with 0 uses, which
    // the undo step waits for.
    return row == rows.end() ? -1 : row->usage;
  };
  select({"box", "tile"});
  vm.applySwatch(swatch, WexoSwatchesVM::Target::fill, 100);
  // The counts arrive a few turns after the change; a loaded run needs more
  // than one settle for them.
  run_events_until([&] { return shownUses() == 2; }, std::chrono::milliseconds(3000));
  ASSERT_EQ(shownUses(), 2);

  ASSERT_TRUE(controller().document().main_skia_view());
  skiabridge::WexoSkiaView& canvas = controller().document().main_skia_view()->canvas();
  WexoSkiaEngine& engine = *controller().vector().skia_engine();
  struct Step {
    const char* what;
    std::function<void()> run;
    std::int64_t uses;
  };
  // The order matters, as each step starts from the state the last one left: both boxes are Cyan
  // (2), undo restores their own fills (0), redo paints them again (2), deleting one leaves the
  // other (1), and undoing that brings it back (2).
  const std::vector<Step> steps = {
      {"Edit > Undo", [&] { canvas.editCommands().undo(); }, 0},
      {"Edit > Redo", [&] { canvas.editCommands().redo(); }, 2},
      {"a deletion", [&] { select({"box"}); engine.deleteSelection(); }, 1},
      {"its undo", [&] { canvas.editCommands().undo(); }, 2},
  };
  for (const Step& step : steps) {
    step.run();
    // The wait ends as soon as the count fits, or after three seconds. The check that follows then
    // reports the count actually shown along with the step's name.
    run_events_until([&] { return shownUses() == step.uses; }, std::chrono::milliseconds(3000));
    EXPECT_EQ(shownUses(), step.uses) << step.what;
  }
}

TEST_F(SwatchesPalette, without_a_document_it_dims) {
  WexoSwatchesPaletteView* view = shown();
  ASSERT_TRUE(view);
  // The view is still created without a document; it is only disabled.
  EXPECT_FALSE(view->isEnabled());
  view->showStatus("Saved");
  EXPECT_FALSE(view->statusLine().isHidden());
  // An empty text hides the status line again, so there is no separate call for clearing it.
  view->showStatus("");
  EXPECT_TRUE(view->statusLine().isHidden());
}

}  // namespace
}  // namespace brenlow
