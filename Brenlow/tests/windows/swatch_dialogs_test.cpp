// The swatch dialogs beside a booted vector window: one at a time in the
// modal host, Swatch Options previewing without a step and committing one,
// Tint Swatch Options on Escape and Return, and New Swatch making the
// swatch it describes in one step.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

#include <algorithm>
#include <string>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoSwatchModalHost.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoSwatchesPaletteView.h"
#include "Brenlow/palettes/swatches/WexoNewSwatchDialog.h"
#include "Brenlow/palettes/swatches/WexoSwatchOptionsView.h"
#include "Brenlow/palettes/swatches/WexoTintOptionsView.h"
#include "Brenlow/palettes/swatches/swatch_modal_presenters.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "Brenlow/views/WexoSwatchesListHost.h"
#include "Brenlow/views/WexoSwatchesListView.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"

namespace brenlow {
namespace {

// The id "box" and the fill #336699 are relied on below: boxFill() looks the element up by that
// id, and the first test finds its swatch by that colour.
constexpr const char* kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
    "<rect id=\"box\" x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#336699\"/></svg>";

// The dialogs' views carry no meta-object, so they are found by name.
template <typename View>
View* find(QWidget* window) {
  // findChildren searches the whole tree below the window, so a nested view is found too. The
  // first child that casts is returned, and null means there is none.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (auto* view = dynamic_cast<View*>(child)) return view;
  }
  return nullptr;
}

// Each test sets a hook that receives the dialog's window, works its controls and ends by
// cancelling or confirming it. The test then opens the dialog, settles, and compares the undo
// labels and the swatches with what it noted before.
class SwatchDialogs : public VectorPaletteFixture {
 protected:
  void TearDown() override {
    // The hook lives outside the fixture and its lambdas capture test locals by reference. Left in
    // place, it could run in a later test with dangling references.
    swatchModalShownForTesting() = nullptr;
    VectorPaletteFixture::TearDown();
  }
  // Returns null when the panel or its view is missing, so callers assert on the result before
  // using it.
  WexoSwatchesPaletteView* shown() {
    manager_->showPalette("Swatches");
    settle();
    WexoPalettePanel* panel = manager_->panel("Swatches");
    if (!panel) return nullptr;
    return dynamic_cast<WexoSwatchesPaletteView*>(panel->findChild<QWidget*>("WexoSwatchesPaletteView"));
  }
  WexoSwatchesVM& vm() { return *controller().palettes().svg_swatches_vm(); }
  WexoSkiaEngine& engine() { return *controller().vector().skia_engine(); }
  // Returns a copy of the first swatch with that name. It does not follow later edits, so call it
  // again after a change.
  std::optional<WexoSwatch> named(const std::string& name) {
    for (const WexoSwatch& s : vm().swatches()) {
      if (s.name == name) return s;
    }
    return std::nullopt;
  }
  std::string boxFill() {
    const std::vector<std::string> nids = master().visibility().nidsForElementIds({"box"});
    // The element id is turned into nids, then into master node ids, and the fill is read from the
    // scene node. The box must exist, since at(0) throws on an empty list.
    return master().masterScene()->find(master().masterNodeIdsForNids(nids).at(0))->attr("fill");
  }
  // Serializes the whole document, so comparing two results covers the swatches and the art
  // together. A failed serialization reads as an empty string.
  std::string saved() { return master().serializeMasterForSave().value_or(""); }
  // Double-clicks the row of swatch `id` in the palette's list.
  void doubleClickRow(WexoSwatchesPaletteView& view, const std::string& id) {
    WexoSwatchesListView& list = view.listHost().list();
    const std::vector<WexoSwatchRowItem>& rows = list.items();
    // The swatch must be in the list: for an unknown id this index is the row count, which names
    // no row.
    const std::int64_t index =
        std::find_if(rows.begin(), rows.end(), [&](const WexoSwatchRowItem& r) { return r.swatchId == id; }) -
        rows.begin();
    // Items and layout cells are numbered separately, so slotForItem() translates the item index
    // before the cell is looked up.
    const WexoListRect at = list.layout().cells.at(static_cast<std::size_t>(list.layout().slotForItem(index))).hit;
    const QPointF centre(at.x + at.w / 2, at.y + at.h / 2);
    // This is the order Qt delivers for a real double-click: the second press arrives as
    // MouseButtonDblClick, so the view first sees an ordinary click.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      const bool down = type != QEvent::MouseButtonRelease;
      // The buttons argument is the state after the event, so a release reports no button held.
      QMouseEvent event(type, centre, list.mapToGlobal(centre), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(&list, &event);
    }
  }
};

TEST_F(SwatchDialogs, swatch_options_preview_cancel_untouched_and_ok_as_one_step) {
  open_vector_document(kArt, "art.svg");
  settle();
  WexoSwatchesPaletteView* view = shown();
  ASSERT_TRUE(view);
  // Found by colour because the test does not assume the swatch's name. It is a copy, so it stays
  // usable while the dialog edits the list.
  const std::optional<WexoSwatch> own = [&]() -> std::optional<WexoSwatch> {
    for (const WexoSwatch& s : vm().swatches()) {
      if (swatchHexKey(s.hex) == "#336699") return s;
    }
    return std::nullopt;
  }();
  ASSERT_TRUE(own) << "the document's colour has its swatch";
  const std::string before = saved();
  // The tests compare against this count and not zero, so steps already recorded do not matter.
  const std::size_t steps = engine().undoStackLabels().size();

  int shownCount = 0;
  swatchModalShownForTesting() = [&](QWidget* window) {
    ++shownCount;
    EXPECT_EQ(window->windowTitle().toStdString(), "Swatch Options");
    EXPECT_GE(window->width(), 360);
    EXPECT_GE(window->height(), 200);
    // A second request only brings this one forward.
    presentSwatchOptions(*own, vm());
    EXPECT_EQ(swatchModalWindow(), window);
    auto* options = find<WexoSwatchOptionsView>(window);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->nameField().text().toStdString(), own->name);
    EXPECT_FALSE(options->cmykBox().isChecked()) << "an RGB swatch";
    options->picker().model().commitHex("00FF00");
    // Read before the dialog ends, so the preview has already reached the scene node, while the
    // checks after settle() show it left no step behind.
    EXPECT_EQ(boxFill(), "#00FF00") << "the colour previews in the art";
    options->picker().model().cancel();
  };
  doubleClickRow(*view, own->id);
  settle();
  EXPECT_EQ(shownCount, 1) << "a double-click opens the swatch's options, once";
  EXPECT_EQ(swatchModalWindow(), nullptr);
  EXPECT_EQ(engine().undoStackLabels().size(), steps) << "Cancel records no step";
  EXPECT_EQ(saved(), before) << "Cancel leaves the document untouched";

  swatchModalShownForTesting() = [&](QWidget* window) {
    auto* options = find<WexoSwatchOptionsView>(window);
    ASSERT_TRUE(options);
    // Name, colour model and colour all change before ok(), so the single new step checked below
    // has to cover the three of them.
    options->nameField().setText("Teal");
    options->cmykBox().setChecked(true);
    options->picker().model().commitHex("008080");
    options->picker().model().ok();
  };
  view->runCommand("options", own->id);
  settle();
  // An assertion that stops the test, because back() on an empty list is undefined.
  ASSERT_EQ(engine().undoStackLabels().size(), steps + 1);
  EXPECT_EQ(engine().undoStackLabels().back(), "Swatch Options");
  const std::optional<WexoSwatch> teal = named("Teal");
  ASSERT_TRUE(teal);
  EXPECT_EQ(teal->hex, "#008080");
  EXPECT_TRUE(teal->isCMYK());
  EXPECT_EQ(swatchHexKey(boxFill()), "#008080");
  ASSERT_TRUE(engine().js_menu_undo());
  // One undo has to bring back the name, the model, the colour and the box's fill, since the whole
  // saved text is compared.
  EXPECT_EQ(saved(), before);
}

TEST_F(SwatchDialogs, tint_options_answer_escape_and_return) {
  open_vector_document(kArt, "art.svg");
  settle();
  WexoSwatchesPaletteView* view = shown();
  ASSERT_TRUE(view);
  // The art does not define this tint, so the test needs it among the swatches the window already
  // offers.
  const std::optional<WexoSwatch> tint = named("Yellow 50%");
  ASSERT_TRUE(tint && tint->isTint());
  const std::size_t steps = engine().undoStackLabels().size();
  std::string title;
  swatchModalShownForTesting() = [&](QWidget* window) {
    title = window->windowTitle().toStdString();
    auto* options = find<WexoTintOptionsView>(window);
    ASSERT_TRUE(options);
    options->slider().setValue(40);
    EXPECT_EQ(options->nameLine().text().toStdString(), "Yellow 40%") << "the name follows the slider";
    // The cancel is called directly and no key event is sent. The cast holds only while the modal
    // host shows its content in a WexoAuxDialogWindow.
    static_cast<WexoAuxDialogWindow*>(window)->cancel_operation();
  };
  view->runCommand("options", tint->id);
  settle();
  EXPECT_EQ(title, "Tint Swatch Options");
  EXPECT_EQ(engine().undoStackLabels().size(), steps);
  // Looked up afresh by the old name, so this shows that neither the name nor the percent took the
  // slider's 40.
  EXPECT_EQ(named("Yellow 50%")->tintPercent, 50);

  swatchModalShownForTesting() = [&](QWidget* window) {
    find<WexoTintOptionsView>(window)->setPercent(30);
    static_cast<WexoAuxDialogWindow*>(window)->confirm();
  };
  view->runCommand("options", tint->id);
  settle();
  ASSERT_EQ(engine().undoStackLabels().size(), steps + 1);
  EXPECT_EQ(engine().undoStackLabels().back(), "Tint Swatch Options");
  EXPECT_TRUE(named("Yellow 30%"));
}

TEST_F(SwatchDialogs, new_swatch_starts_at_the_paint_and_adds_what_it_describes) {
  open_vector_document(kArt, "art.svg");
  settle();
  WexoSwatchesPaletteView* view = shown();
  ASSERT_TRUE(view);
  select({"box"});
  // Gives the selected box a known fill, which the dialog is expected to pick up as its starting
  // liveHex.
  controller().palettes().svg_info_panel_sui_vm()->fillHex.set("#336699");
  settle();
  const std::size_t count = vm().swatches().size();
  const std::size_t steps = engine().undoStackLabels().size();

  swatchModalShownForTesting() = [&](QWidget* window) {
    EXPECT_EQ(window->windowTitle().toStdString(), "New Swatch");
    auto* dialog = find<WexoNewSwatchDialog>(window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->model().liveHex, "#336699");
    // Focus may be settled by events still in the queue, so they are run before the focus widget
    // is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), dialog->nameField()) << "the name field takes the keyboard";
    // Changes the model first, so that Cancel has something to discard.
    dialog->model().model = WexoNewSwatchModel::cmyk;
    dialog->picker()->model().cancel();
  };
  view->runCommand("new-swatch");
  settle();
  EXPECT_EQ(vm().swatches().size(), count) << "Cancel adds nothing";
  EXPECT_EQ(engine().undoStackLabels().size(), steps);

  swatchModalShownForTesting() = [&](QWidget* window) {
    auto* dialog = find<WexoNewSwatchDialog>(window);
    ASSERT_TRUE(dialog);
    dialog->chooseModel(WexoNewSwatchModel::rgb);
    // The suggested name spells out the bytes of the hex: 33 is 51, 66 is 102 and 99 is 153.
    EXPECT_EQ(dialog->nameField()->text().toStdString(), "R=51 G=102 B=153 #336699");
    dialog->picker()->model().ok();
  };
  view->runCommand("new-swatch");
  settle();
  ASSERT_EQ(vm().swatches().size(), count + 1);
  // A plain swatch goes to the end of the list, unlike the tint further down, which goes right
  // after its base.
  EXPECT_EQ(vm().swatches().back().name, "R=51 G=102 B=153 #336699");
  EXPECT_EQ(view->palette().selectedID, vm().swatches().back().id);
  ASSERT_EQ(engine().undoStackLabels().size(), steps + 1) << "the swatch is written once";
  EXPECT_EQ(engine().undoStackLabels().back(), "New Swatch");

  swatchModalShownForTesting() = [&](QWidget* window) {
    auto* dialog = find<WexoNewSwatchDialog>(window);
    ASSERT_TRUE(dialog);
    dialog->chooseModel(WexoNewSwatchModel::tint);
    // The slider is checked only after the tint model is chosen, and before it is dereferenced
    // below.
    ASSERT_TRUE(dialog->tintSlider());
    const int red = dialog->tintBaseMenu()->findText("Red");
    // findText() gives -1 when there is no such entry, and setting that index would clear the
    // choice.
    ASSERT_GE(red, 0);
    dialog->tintBaseMenu()->setCurrentIndex(red);
    dialog->tintSlider()->setValue(40);
    EXPECT_EQ(dialog->tintPreviewName()->text().toStdString(), "Red 40%");
    static_cast<WexoAuxDialogWindow*>(window)->confirm();
  };
  view->runCommand("new-swatch");
  settle();
  // The iterators are compared and stepped below, so nothing may change the swatch list between
  // these lines.
  const auto base = std::find_if(vm().swatches().begin(), vm().swatches().end(),
                                 [](const WexoSwatch& s) { return s.name == "Red"; });
  ASSERT_NE(base + 1, vm().swatches().end());
  EXPECT_EQ((base + 1)->name, "Red 40%");
  EXPECT_EQ((base + 1)->parentId, base->id);
  EXPECT_EQ(engine().undoStackLabels().back(), "New Tint Swatch");
}

}  // namespace
}  // namespace brenlow
