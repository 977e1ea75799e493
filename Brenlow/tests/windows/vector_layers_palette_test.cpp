// The vector Layers palette on a real window's master: rows and thumbnails
// in drawn pixels, clicks on eye, disclosure and target, the footer, the
// palette menu's rows and enabling, and Layer Options refusing a taken
// name in place.
#include "Brenlow/palettes/WexoLayersPaletteView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoLayerOptionsDialog.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/palettes/WexoLayersPaletteRow.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/visibility.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using Zone = WexoLayersPaletteRow::Zone;

// Runs the Layers palette on a small SVG drawing and checks that clicks, menu rows, drops and
// dialogs reach the drawing's model and come back as rows. The drawing paints Back first and Art
// over it, and the palette lists the topmost first, so layers()[0] starts out as Art. A test calls
// open() to load the drawing into a document and make that active, acts through rows or buttons,
// then refreshes and looks its rows up again. Layers are found by name, as in wexo-layer-Art, and
// objects by their element id.
const char* kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L2\"><title>Back</title><rect id=\"z\" width=\"200\" height=\"100\" fill=\"#00ff00\"/></g>"
    "<g id=\"L1\"><title>Art</title><rect id=\"a\" x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#ff0000\"/>"
    "<g id=\"g\"><rect id=\"b\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#0000ff\"/></g></g></svg>";

// The view is made in SetUp but the document only in open(), so a test can also look at the
// palette with no document active.
class VectorLayersPalette : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    view_ = std::make_unique<WexoLayersPaletteView>(*manager_);
    view_->resize(240, 300);
    view_->show();
    settle();
  }
  // The view goes before the document it shows, and both go before the base fixture takes down its
  // own part.
  void TearDown() override {
    view_.reset();
    controller_.reset();
    PaletteFixture::TearDown();
  }
  // The master is booted and the selection hook set before the document becomes active, so the
  // palette's first refresh already finds layers to list.
  void open() {
    controller_ = std::make_shared<WexoDocManager>();
    WexoSkiaEngine& engine = controller_->vector().native_engine();
    ASSERT_TRUE(engine.bootMaster(kDrawing));
    // No canvas: the selection goes straight to the master.
    engine.onApplySelectionNids = [this](const std::vector<std::string>& nids) {
      master().masterScene()->selection = master().masterNodeIdsForNids(nids);
    };
    controller_->tools().bind_layers_engine();
    manager_->setActiveDoc(controller_);
    refresh();
  }
  // The order matters: the view model reads the drawing first, pending events run next, and only
  // then does the view build its rows from the result.
  void refresh() {
    vm().refreshNow();
    settle();
    view_->rebuild();
  }
  WexoLayersVM& vm() { return *controller_->palettes().svg_layers_vm(); }
  // A missing id records a failure and returns null. Checks that expect a row to be absent ask
  // rowWithId directly instead.
  WexoLayersPaletteRow* row(const std::string& id) {
    auto* found = dynamic_cast<WexoLayersPaletteRow*>(view_->rowWithId(id));
    EXPECT_NE(found, nullptr) << id;
    return found;
  }
  // Clicks the centre of the zone as the row itself reports it, so the tests hold no pixel
  // positions. The rows are rebuilt afterwards, and tests look a row up again before using it
  // further.
  void click(WexoLayersPaletteRow* row, Zone zone, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(row, Qt::LeftButton, mods, row->zoneRect(zone).center());
    settle();
    view_->rebuild();
  }
  skiabridge::WexoSkiaModel& master() { return *controller_->vector().native_engine().native_model; }

  std::unique_ptr<WexoLayersPaletteView> view_;
  std::shared_ptr<WexoDocManager> controller_;
};

}  // namespace

// open() is left out on purpose here, so the palette has no document to list.
TEST_F(VectorLayersPalette, without_a_window_nothing_is_listed_and_the_footer_is_disabled) {
  EXPECT_TRUE(view_->model().layers().empty());
  EXPECT_EQ(view_->rowWithId("wexo-layer-Art"), nullptr);
  EXPECT_FALSE(view_->newButton()->isEnabled());
  EXPECT_FALSE(view_->deleteButton()->isEnabled());
}

TEST_F(VectorLayersPalette, rows_draw_their_thumbnails_and_follow_clicks) {
  open();
  WexoLayersPaletteRow* art = row("wexo-layer-Art");
  ASSERT_TRUE(art);
  ASSERT_TRUE(row("wexo-layer-Back"));
  // The layer's thumbnail is red over the whole page: its box's centre.
  const QImage picture = art->grab().toImage();
  const QRect disclosure = art->zoneRect(Zone::disclosure);
  // The probe lies 5 + 13 = 18 pixels right of the disclosure zone at half the row's height. With
  // a disclosure ending at x = 40 it reads x = 58.
  const QPoint thumb(disclosure.right() + 5 + 13, art->height() / 2);
  // Zone rectangles are in logical pixels but the grabbed image is in device pixels. At a ratio of
  // 2 the point (58, 12) is read at (116, 24).
  const QColor seen = picture.pixelColor(thumb * picture.devicePixelRatio());
  EXPECT_GT(seen.red(), 200) << seen.name().toStdString();
  EXPECT_LT(seen.green(), 60);

  // Art may start open or closed. Closing it first makes the disclosure click below a sure step
  // from closed to open.
  if (vm().expanded().count("Art")) vm().toggleExpanded("Art");
  view_->rebuild();
  art = row("wexo-layer-Art");
  EXPECT_FALSE(view_->rowWithId("a"));  // collapsed
  click(art, Zone::disclosure);
  EXPECT_TRUE(vm().expanded().count("Art"));
  ASSERT_TRUE(row("a"));
  EXPECT_EQ(row("a")->zoneTip(Zone::target), "Select <rect> (\u21e7-click to add to the selection)");
  // Groups keep their open state in a set of their own, by element id, while layers are kept in
  // expanded() by name. The click is skipped if g is open already, as it would close it.
  if (!vm().expanded_objects().count("g")) click(row("g"), Zone::disclosure);
  ASSERT_TRUE(row("b"));

  // The target zone selects the object. The selection travels through the hook set in open() to
  // the master, where exactly one nid must arrive.
  click(row("b"), Zone::target);
  EXPECT_EQ(master().masterSelectionNids().size(), 1u);
  EXPECT_EQ(vm().footerTarget(), WexoLayersVM::FooterTarget::object);

  // Hiding the layer also takes the eye away from its objects: the row of a says why and no longer
  // accepts the click. The second click on the layer's eye brings it back.
  click(row("wexo-layer-Art"), Zone::eye);
  EXPECT_FALSE(vm().layers()[0].visible);
  EXPECT_EQ(row("a")->zoneTip(Zone::eye), "Hidden with its parent");
  EXPECT_FALSE(row("a")->zoneEnabled(Zone::eye));
  click(row("wexo-layer-Art"), Zone::eye);
  EXPECT_TRUE(vm().layers()[0].visible);

  // Clicking the row makes Back current and moves the footer's target off the object selected
  // above, so the up button moves the whole layer and Back ends at index 0.
  click(row("wexo-layer-Back"), Zone::row);
  EXPECT_EQ(vm().currentLayer()->name, "Back");
  view_->upButton()->click();  // the footer target is the layer now
  refresh();
  EXPECT_EQ(vm().layers()[0].name, "Back");
}

TEST_F(VectorLayersPalette, the_menu_lists_its_rows_and_enables_them_by_the_layers) {
  open();
  QMenu menu;
  view_->addOptionsMenuRows(menu);
  QStringList titles;
  int separators = 0;
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) {
      ++separators;
    } else {
      titles << a->text();
    }
  }
  // The total counts separators, but titles leaves them out, so the indices below count real rows
  // only.
  EXPECT_EQ(titles.size() + separators, 28);
  EXPECT_EQ(titles[2], QString::fromUtf8("Duplicate \"Art\""));
  EXPECT_EQ(titles[4], QString::fromUtf8("Options for \"Art\"\u2026"));
  EXPECT_EQ(titles[13], QStringLiteral("Hide All Layers"));
  // A title that is not in the menu fails the test by name. Without that, a renamed row would
  // return false and pass as a disabled one.
  auto enabled = [&](const char* title) {
    for (QAction* a : menu.actions()) {
      if (a->text() == QString::fromUtf8(title)) return a->isEnabled();
    }
    ADD_FAILURE() << title;
    return false;
  };
  EXPECT_TRUE(enabled("Delete \"Art\""));
  EXPECT_TRUE(enabled("Merge Selected"));
  EXPECT_FALSE(enabled("Locate Object"));
  EXPECT_FALSE(enabled("Unlock All Layers"));
  EXPECT_FALSE(enabled("New Sublayer\u2026"));
  EXPECT_FALSE(enabled("Template"));

  // Flattening goes through the menu's own action, so its wiring is tested along with its effect
  // of leaving one layer.
  for (QAction* a : menu.actions()) {
    if (a->text() == QStringLiteral("Flatten Artwork")) a->trigger();
  }
  refresh();
  ASSERT_EQ(vm().layers().size(), 1u);
  // The first menu was filled while there were two layers, so a new one is needed to see the rows
  // for a single layer.
  QMenu single;
  view_->addOptionsMenuRows(single);
  for (QAction* a : single.actions()) {
    // Delete is matched by its start because the row's title carries the layer's name.
    if (a->text().startsWith("Delete ") || a->text() == "Flatten Artwork" || a->text() == "Reverse Order" ||
        a->text() == "Merge Selected") {
      EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
  }
  // The footer's delete button stays enabled with one layer left, unlike the menu's Delete row.
  EXPECT_TRUE(view_->deleteButton()->isEnabled());
}

TEST_F(VectorLayersPalette, locate_object_opens_the_groups_around_the_selection) {
  open();
  // b lies inside g, which lies inside Art, so locating it has to open one layer and one group.
  vm().selected_ids.set({"b"});
  view_->locateObject();
  EXPECT_TRUE(vm().expanded().count("Art"));
  EXPECT_TRUE(vm().expanded_objects().count("g"));
  // The new rows may come on a later turn of the event loop, so the test waits for b for up to 5
  // seconds.
  run_events_until([&] { return view_->rowWithId("b") != nullptr; }, std::chrono::seconds(5));
  EXPECT_TRUE(view_->rowWithId("b"));
}

TEST_F(VectorLayersPalette, layer_options_refuse_a_taken_name_in_place_and_rename_on_ok) {
  open();
  // Open layers are remembered by name. Opening Art here lets the last check show that the state
  // follows the rename to Front.
  vm().insertExpanded("Art");
  const std::string colour_name = layerColorName(vm().layers()[0].color);
  bool refused = false;
  // The hook outlives this call and its lambda refers to the test's locals, so it is set back to
  // null before the test ends.
  WexoModalDialogSession::on_shown_for_testing() = [&](WexoAuxDialogWindow* window, WexoModalDialogSession*) {
    // The dialog is worked from a timer 30 ms after it is shown, when the call that opened it may
    // still be on the stack.
    QTimer::singleShot(30, [&, window] {
      WexoLayerOptionsView* options = nullptr;
      for (QWidget* child : window->findChildren<QWidget*>()) {
        if (auto* found = dynamic_cast<WexoLayerOptionsView*>(child)) options = found;
      }
      ASSERT_TRUE(options);
      EXPECT_EQ(options->colorMenu()->currentText().toStdString(), colour_name);
      options->nameField()->setText("Back");
      // Both signs of the refusal are read while the taken name is still in the field: OK disabled
      // and the message visible.
      refused = !options->okButton()->isEnabled() && options->refusal()->isVisible();
      options->okButton()->click();  // refused: the dialog stays
      options->nameField()->setText("Front");
      // A combo box emits activated only for a user's choice, not when code sets the index, so the
      // signal is sent by hand. Entry 1 is the colour checked below as #E03B3B.
      emit options->colorMenu()->activated(1);
      options->showBox()->setChecked(false);
      options->okButton()->click();
    });
  };
  view_->openLayerOptions(vm().layers()[0]);
  run_events_until([&] { return !vm().layers().empty() && vm().layers()[0].name == "Front"; }, 3000ms);
  WexoModalDialogSession::on_shown_for_testing() = nullptr;
  EXPECT_TRUE(refused);
  ASSERT_EQ(vm().layers()[0].name, "Front");
  EXPECT_FALSE(vm().layers()[0].visible);
  EXPECT_EQ(vm().layers()[0].color, "#E03B3B");
  EXPECT_TRUE(vm().expanded().count("Front"));
}

}  // namespace brenlow

namespace brenlow {

TEST_F(VectorLayersPalette, text_dropped_from_outside_the_palette_moves_nothing) {
  open();
  vm().insertExpanded("Art");
  view_->rebuild();
  WexoLayersPaletteRow* g = row("g");
  ASSERT_TRUE(g);
  QMimeData data;
  // The text is the id of a real object, so the drop cannot be turned down merely for naming
  // something unknown.
  data.setText("a");
  QDropEvent drop(QPointF(20, 5), Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(g, &drop);
  settle();
  EXPECT_FALSE(drop.isAccepted());
  ASSERT_EQ(vm().layers()[0].name, "Art");
  std::vector<std::string> order;
  for (const WexoLayerObject& object : vm().layers()[0].objects) order.push_back(object.id);
  // g is painted after a and is therefore listed first, and the refused drop must leave it so.
  EXPECT_EQ(order, (std::vector<std::string>{"g", "a"}));
}

TEST_F(VectorLayersPalette, make_clipping_mask_reaches_the_window_and_raster_colours_swap_there) {
  open();
  // Element ids become nids and those become scene node ids, the form the scene's selection holds.
  master().masterScene()->selection = master().masterNodeIdsForNids(master().visibility().nidsForElementIds({"a", "g"}));
  QMenu menu;
  view_->addOptionsMenuRows(menu);
  for (QAction* a : menu.actions()) {
    if (a->text() == QStringLiteral("Make Clipping Mask")) a->trigger();
  }
  settle();
  // A master that cannot be serialized gives an empty text, which fails the search as well.
  EXPECT_NE(master().serializeMaster().value_or("").find("clip-path"), std::string::npos);

  SVGInfoPanelVM& paint = *controller_->palettes().svg_info_panel_sui_vm();
  paint.fillHex.set("#112233");
  paint.strokeHex.set("");
  // The swap acts on the info panel's paint: the fill's #112233 must arrive in the stroke.
  controller_->tools().swapColors();
  EXPECT_EQ(paint.fillHex(), "#ffffff");
  EXPECT_EQ(paint.strokeHex(), "#112233");
  controller_->tools().defaultColors();
  EXPECT_EQ(paint.fillHex(), "#000000");
  EXPECT_EQ(paint.strokeHex(), "#ffffff");
}

}  // namespace brenlow
