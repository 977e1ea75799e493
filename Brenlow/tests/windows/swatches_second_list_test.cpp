// The Swatches palette's second list beside a booted vector window: it
// replaces the drawn list while "WexoSwatchesSwiftUI" is on, a click on a
// row paints the selection, and a dropped swatch id moves that swatch as
// one step, but not while the find field holds a query.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <string>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoSwatchesPaletteView.h"
#include "Brenlow/palettes/swatches/WexoSwatchesSecondListView.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "Brenlow/views/WexoSwatchesListHost.h"
#include "platform/user_defaults.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"

namespace brenlow {
namespace {

// One document is taken through a single long test: shown() turns the default on and opens the
// palette, then a click, a refused drop, an accepted drop, a context menu and the grid view follow
// in turn. Each stage starts from the state the last one left, so their order matters. The helpers
// read ids and positions from the swatches model, while the widgets come from the second list. The
// undo labels tell whether an action became a step.
constexpr const char* kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
    "<rect id=\"box\" x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#336699\"/></svg>";

class SwatchesSecondList : public VectorPaletteFixture {
 protected:
  // The default is set before the palette is opened, so its first layout already uses the second
  // list. Returns null when the panel or the view inside it cannot be found.
  WexoSwatchesPaletteView* shown() {
    manager_->defaults().set("WexoSwatchesSwiftUI", true);
    manager_->showPalette("Swatches");
    settle();
    WexoPalettePanel* panel = manager_->panel("Swatches");
    if (!panel) return nullptr;
    return dynamic_cast<WexoSwatchesPaletteView*>(panel->findChild<QWidget*>("WexoSwatchesPaletteView"));
  }
  // An unknown name gives an empty string, which the test rules out before it uses the id.
  std::string idNamed(const std::string& name) {
    const std::vector<WexoSwatch>& list = controller().palettes().svg_swatches_vm()->swatches();
    const auto at = std::find_if(list.begin(), list.end(), [&](const WexoSwatch& s) { return s.name == name; });
    return at == list.end() ? std::string() : at->id;
  }
  // An id that is not in the list gives the list's size, one past the last position.
  std::int64_t positionOf(const std::string& id) {
    const std::vector<WexoSwatch>& list = controller().palettes().svg_swatches_vm()->swatches();
    return std::find_if(list.begin(), list.end(), [&](const WexoSwatch& s) { return s.id == id; }) - list.begin();
  }
  // Plays a drag's entry and its drop at the widget's centre without starting a real drag. The
  // text carried is the swatch id. The mime data lives on this stack frame, which is enough
  // because sendEvent returns only after the event is handled.
  static void drop(QWidget& on, const std::string& text) {
    QMimeData mime;
    mime.setText(QString::fromStdString(text));
    const QPointF at(on.width() / 2.0, on.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The entry goes first, as it does in a real drag, where a widget gets its chance to accept
    // before the drop.
    QApplication::sendEvent(&on, &enter);
    QDropEvent dropped(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&on, &dropped);
  }
};

TEST_F(SwatchesSecondList, rows_click_and_drops_move_swatches_unless_filtered) {
  open_vector_document(kArt, "art.svg");
  settle();
  WexoSwatchesPaletteView* view = shown();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->secondList().isHidden()) << "the default turns the second list on";
  EXPECT_TRUE(view->listHost().isHidden());
  select({"box"});
  const std::string red = idNamed("Red");
  const std::string blue = idNamed("Blue");
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(blue.empty());

  QWidget* row = view->secondList().widgetFor(red);
  ASSERT_TRUE(row);
  const QPointF centre(row->width() / 2.0, row->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, centre, row->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, row->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(row, &press);
  QApplication::sendEvent(row, &release);
  settle();
  WexoSkiaEngine& engine = *controller().vector().skia_engine();
  EXPECT_EQ(view->palette().selectedID, red);
  ASSERT_FALSE(engine.undoStackLabels().empty());
  EXPECT_EQ(engine.undoStackLabels().back(), "Fill Color");

  // The baseline for the refused drop: a count that has not grown shows that no step was recorded.
  const std::size_t steps = engine.undoStackLabels().size();
  // The find row is hidden while the text stays set, so the refusal must come from the query
  // itself and not from the row being visible.
  view->palette().showFind = false;
  view->palette().findText = "re";
  // The widget is fetched again before each use, since a rebuild may have replaced the one held
  // before.
  row = view->secondList().widgetFor(red);
  ASSERT_TRUE(row);
  drop(*row, blue);
  settle();
  EXPECT_EQ(engine.undoStackLabels().size(), steps) << "a query refuses the drop, even with the find row hidden";

  view->palette().findText.clear();
  view->rebuild();
  row = view->secondList().widgetFor(red);
  ASSERT_TRUE(row);
  drop(*row, blue);
  settle();
  // With Red at position 5, Blue must now be at 4. A Blue lost from the list would take the list's
  // size as its position, and Red could not be one past that.
  EXPECT_EQ(positionOf(blue) + 1, positionOf(red)) << "the dropped swatch lands before the row's";
  EXPECT_EQ(engine.undoStackLabels().back(), "Move Swatch");

  // Meta-click (Control-click elsewhere) is a right press and opens the swatch's menu.
  QWidget* blueRow = view->secondList().widgetFor(blue);
  ASSERT_TRUE(blueRow);
  const QPointF middle(blueRow->width() / 2.0, blueRow->height() / 2.0);
  QMouseEvent metaPress(QEvent::MouseButtonPress, middle, blueRow->mapToGlobal(middle), Qt::LeftButton,
                        Qt::LeftButton, Qt::MetaModifier);
  // Only the press is sent, so the selection and the menu have to follow from it alone. The call
  // must also return with the menu still open for the checks below.
  QApplication::sendEvent(blueRow, &metaPress);
  EXPECT_EQ(view->palette().selectedID, blue);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_TRUE(qobject_cast<QMenu*>(popup)) << "the swatch's context menu is open";
  EXPECT_FALSE(qobject_cast<QMenu*>(popup)->actions().isEmpty());
  // An open popup takes mouse and keyboard input, so it is closed before the test goes on.
  popup->close();
  settle();

  view->runCommand("view-2");
  settle();
  QWidget* grid = view->secondList().widgetFor(red);
  ASSERT_TRUE(grid);
  // In this mode widgetFor gives the same widget for both ids, so a widget no longer stands for
  // one swatch.
  EXPECT_EQ(grid, view->secondList().widgetFor(blue)) << "one grid holds a section's chips";
  EXPECT_GE(grid->height(), 28);

  manager_->defaults().set("WexoSwatchesSwiftUI", false);
  // The same view changes lists on a rebuild, without the palette being closed and opened again.
  view->rebuild();
  EXPECT_TRUE(view->secondList().isHidden());
  EXPECT_FALSE(view->listHost().isHidden());
}

}  // namespace
}  // namespace brenlow
