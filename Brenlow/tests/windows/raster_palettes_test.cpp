// The Layers, Channels, Paths and History palettes' models over real raster
// documents: the list selection the layer commands act on, debounced
// refreshes, windows that close under a palette, path deletes and History
// jumps.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFillStrokeDialogWidgets.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoPathDialogWidgets.h"
#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/models/window-controller/WexoSelectCommands.h"
#include "Brenlow/doc-manager/WexoChannelsVM.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoHistoryVM.h"
#include "Brenlow/doc-manager/WexoPathsVM.h"
#include "Brenlow/palettes/WexoChannelsPaletteView.h"
#include "Brenlow/palettes/WexoHistoryPaletteView.h"
#include "Brenlow/palettes/WexoDivuzLayersPaletteView.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoPathsPaletteView.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoDivuzChannelsListView.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/tiff_stamp.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Gives a test one 40 by 30 raster document that it can change directly through model() or through
// the palettes' models. The Channels, Paths and History models are shared by the whole process, so
// a binding left behind would reach the next test; the Layers model is reached through the
// document's own manager.
class RasterPalettes : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    controller_ = std::make_shared<WexoDocManager>();
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error))
        << error;
    // Runs the work queued while the document was made, so that it does not turn up in the middle
    // of a test as a change.
    platform::drain_main_queue();
  }
  void TearDown() override {
    // Order matters: the document goes first, the refresh then finds it gone and empties the rows,
    // and the binding is cleared last so that the next test starts with unbound palettes.
    controller_.reset();
    for (WexoRasterPaletteVM* vm : std::initializer_list<WexoRasterPaletteVM*>{
             &WexoChannelsVM::shared(), &WexoPathsVM::shared(), &WexoHistoryVM::shared()}) {
      vm->refreshNow();
      vm->doc.reset();
    }
    platform::drain_main_queue();
  }
  skiabridge::RasterSession& model() { return *controller_->raster().divuz_model(); }
  // Returns the new layer's id. A failure gives 0 and is reported with its error, but does not end
  // the test, since a helper that returns a value cannot use ASSERT.
  std::uint64_t add_layer(const std::string& name) {
    std::string error;
    const std::uint64_t id = model().layers().newLayer(name, "", -1, &error);
    EXPECT_NE(id, 0u) << error;
    return id;
  }

  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(RasterPalettes, layer_commands_take_the_list_selection_only_when_it_holds_the_layer) {
  WexoDivuzLayersVM& vm = controller_->palettes().divuz_layers();
  const std::uint64_t a = add_layer("A");
  const std::uint64_t b = add_layer("B");
  vm.refreshNow();
  // The Background came with the document and not from add_layer(), so its id has to be looked up
  // by its flag.
  std::uint64_t background = 0;
  for (const auto& row : vm.rows()) {
    if (row.isBackground) background = row.layerId;
  }
  ASSERT_NE(background, 0u);
  // Expected ids run top first: B was added after A, so selecting both gives B, then A. A layer
  // asked for from outside the selection gives itself alone. With the flag off the Background
  // drops out, which leaves A in the fifth case; in the last case nothing would be left, so the
  // asked layer comes back.
  struct Case {
    const char* what;
    std::set<std::uint64_t> selected;
    std::uint64_t asked;
    bool includeBackground;
    std::vector<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"two layers and the Background, Background left out", {a, b, background}, a, false, {b, a}},
      {"two layers and the Background, Background kept", {a, b, background}, a, true, {b, a, background}},
      {"a layer outside the selection", {a, background}, b, true, {b}},
      {"one selected layer gives the asked one", {a}, b, true, {b}},
      {"the Background alone with the flag off gives the asked one", {background, a}, background, false, {a}},
      {"only the Background selected besides itself", {background}, background, false, {background}},
  };
  for (const Case& c : cases) {
    vm.selectedIds.set(c.selected);
    EXPECT_EQ(vm.selectedRows(c.asked, c.includeBackground), c.expected) << c.what;
  }
}

TEST_F(RasterPalettes, select_all_layers_then_delete_removes_every_selected_layer_in_one_step) {
  WexoDivuzLayersVM& vm = controller_->palettes().divuz_layers();
  add_layer("A");
  add_layer("B");
  add_layer("C");
  vm.refreshNow();
  const std::int64_t steps = model().undoCursor();
  // Goes through the Select menu's command instead of the palette's model, to show that both work
  // on the same selection.
  controller_->roads().raster_command_roads().selectCommands().allLayers();
  EXPECT_EQ(vm.selectedIds().size(), 3u);
  EXPECT_TRUE(vm.hasMultipleSelection());
  // The document's memo of its state must agree with the list: three layers, with the Background
  // not counted.
  EXPECT_EQ(controller_->document().doc_state_memo().current().selectedLayerCount, 3);
  // The target is the active layer, and as it is part of the selection the delete takes the other
  // selected layers along. The Background stays, so one layer is left and the undo cursor moves by
  // one, not by three.
  vm.deleteTarget(model().layers().activeLayerId());
  EXPECT_EQ(model().layerCount(), 1);
  EXPECT_EQ(model().undoCursor(), steps + 1);
  vm.refreshNow();
  EXPECT_EQ(vm.selectedIds().size(), 1u) << "the next rebuild keeps only the layers that are left";
}

TEST_F(RasterPalettes, grouping_from_the_list_leaves_the_background_out_and_reordering_keeps_it_below) {
  WexoDivuzLayersVM& vm = controller_->palettes().divuz_layers();
  const std::uint64_t a = add_layer("A");
  const std::uint64_t b = add_layer("B");
  vm.refreshNow();
  vm.selectAllLayers();
  // Selecting all layers leaves the Background out, so its id is put into the set by hand;
  // otherwise the group command would have nothing to leave out.
  std::set<std::uint64_t> all = vm.selectedIds();
  for (const auto& row : vm.rows()) all.insert(row.layerId);
  vm.selectedIds.set(all);
  vm.groupSelected(a);
  vm.refreshNow();
  // The group, its two members directly below it, and the Background at the bottom.
  ASSERT_EQ(vm.rows().size(), 4u);
  EXPECT_EQ(vm.rows()[0].kind, 2);
  EXPECT_EQ(vm.rows()[1].parentId, vm.rows()[0].layerId);
  EXPECT_EQ(vm.rows()[2].parentId, vm.rows()[0].layerId);
  EXPECT_TRUE(vm.rows()[3].isBackground);
  // Closing the group changes what listRowData() shows, here the group and the Background. The
  // second toggle opens it again for the reordering that follows.
  vm.toggleCollapsed(vm.rows()[0].layerId);
  EXPECT_EQ(vm.listRowData().size(), 2u) << "a closed group hides its members";
  vm.toggleCollapsed(vm.rows()[0].layerId);
  // B lies above A to begin with; moving A onto B's place puts it first inside the group, at row
  // 1. The Background is no valid place to drop a layer.
  vm.reorder(a, b);
  vm.refreshNow();
  EXPECT_EQ(vm.rows()[1].layerId, a);
  EXPECT_FALSE(vm.canReorder(a, vm.rows()[3].layerId));
}

TEST_F(RasterPalettes, opacity_visibility_and_names_go_through_as_one_step_each) {
  WexoDivuzLayersVM& vm = controller_->palettes().divuz_layers();
  const std::uint64_t a = add_layer("A");
  vm.refreshNow();
  const std::int64_t start = model().undoCursor();
  struct Case {
    std::int64_t percent;
    int opacity;
  };
  // Percentages are held to 0 to 100 and scaled to 0 to 255: 150 becomes 100 and gives 255, -5
  // becomes 0, and 50 gives 127.5, which rounds to 128.
  for (const Case c : {Case{150, 255}, Case{-5, 0}, Case{50, 128}}) {
    vm.setOpacityPercent(c.percent, a);
    vm.refreshNow();
    EXPECT_EQ(vm.row(a)->opacity, c.opacity) << c.percent;
  }
  const std::int64_t after_opacity = model().undoCursor();
  vm.setOpacityPercent(50, a);
  EXPECT_EQ(model().undoCursor(), after_opacity) << "an unchanged opacity makes no step";
  // The name is stored without the blanks around it, and a name of nothing but blanks is dropped
  // without a step, so "Sky" stays.
  vm.rename(a, "  Sky\t");
  vm.rename(a, "   ");
  vm.setVisible(false, a);
  vm.refreshNow();
  EXPECT_EQ(vm.row(a)->name, "Sky");
  EXPECT_FALSE(vm.row(a)->visible);
  // 150 met a layer at 255 already: two opacity steps, the name, the eye.
  EXPECT_EQ(model().undoCursor(), start + 4);
}

TEST_F(RasterPalettes, a_burst_of_changes_gives_one_refresh_after_the_last) {
  // Time stands still except in advance(), which lets the test place changes inside and outside
  // the palettes' refresh delay without real waiting.
  platform::ManualTimerClock clock;
  WexoChannelsVM& channels = WexoChannelsVM::shared();
  WexoHistoryVM& history = WexoHistoryVM::shared();
  channels.setDoc(controller_);
  history.setDoc(controller_);
  const std::uint64_t tick = channels.contentTick();
  std::string error;
  // Ten changes come 30 ms apart, and each starts the delay afresh. The drain delivers the change
  // notice before the clock moves; without it the delay would not yet be running.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(model().channelsAndMasks().newAlphaChannel("", &error)) << error;
    platform::drain_main_queue();
    clock.advance(30ms);
  }
  EXPECT_EQ(channels.contentTick(), tick) << "no refresh while changes keep coming";
  EXPECT_TRUE(history.rows().size() < 11u);
  // The loop ended with 30 ms after the last change, so this makes 60 ms of quiet, enough for the
  // one refresh. The 200 ms after it show that no second refresh was waiting.
  clock.advance(30ms);
  EXPECT_EQ(channels.contentTick(), tick + 1);
  clock.advance(200ms);
  EXPECT_EQ(channels.contentTick(), tick + 1);
  // History has a row for the opening state and one for each step up to the cursor, hence the 1
  // added.
  EXPECT_EQ(history.rows().size(), static_cast<std::size_t>(model().undoCursor() + 1));
  std::size_t alpha = 0;
  for (const auto& row : channels.rows()) alpha += row.isAlpha ? 1 : 0;
  EXPECT_EQ(alpha, 10u);
}

TEST_F(RasterPalettes, a_change_in_another_window_leaves_a_bound_palette_alone) {
  auto other = std::make_shared<WexoDocManager>();
  std::string error;
  ASSERT_TRUE(other->raster().ensure_divuz_model().files().newDocumentWithWidth(10, 10, 72, 3, 1, 0xFFFFFF, &error));
  WexoPathsVM& paths = WexoPathsVM::shared();
  paths.setDoc(controller_);
  // A bound palette ignores news of another document. Once the binding is cleared, the same call
  // makes the palette take that document, so both halves differ in the binding alone.
  paths.documentDidChange(other);
  EXPECT_EQ(paths.boundDoc(), controller_);
  paths.doc.reset();
  paths.documentDidChange(other);
  EXPECT_EQ(paths.boundDoc(), other) << "an unbound palette adopts the window that changed";
}

TEST_F(RasterPalettes, a_closed_window_leaves_the_palettes_empty) {
  std::string error;
  ASSERT_TRUE(model().channelsAndMasks().newAlphaChannel("", &error));
  ASSERT_FALSE(model().pathsJob().createPathWithData("M0,0 L10,10 L0,10 Z", "saved", "Edge", "New Path").empty());
  WexoChannelsVM::shared().setDoc(controller_);
  WexoPathsVM::shared().setDoc(controller_);
  WexoHistoryVM::shared().setDoc(controller_);
  ASSERT_FALSE(WexoChannelsVM::shared().rows().empty());
  ASSERT_FALSE(WexoPathsVM::shared().rows().empty());
  ASSERT_FALSE(WexoHistoryVM::shared().rows().empty());
  // Drops the fixture's reference to the document. A palette model that kept it alive would go on
  // listing its rows after the refresh below, so this also checks that binding takes no ownership.
  controller_.reset();
  for (WexoRasterPaletteVM* vm : std::initializer_list<WexoRasterPaletteVM*>{
           &WexoChannelsVM::shared(), &WexoPathsVM::shared(), &WexoHistoryVM::shared()}) {
    vm->refreshNow();
  }
  EXPECT_TRUE(WexoChannelsVM::shared().rows().empty());
  EXPECT_FALSE(WexoChannelsVM::shared().isDivuz());
  EXPECT_TRUE(WexoPathsVM::shared().rows().empty());
  EXPECT_TRUE(WexoPathsVM::shared().selectedIds().empty());
  EXPECT_TRUE(WexoHistoryVM::shared().rows().empty());
  // Without a document the index falls back to 0 although there is no row 0 to point at, so
  // callers have to look at the rows first.
  EXPECT_EQ(WexoHistoryVM::shared().currentIndex(), 0);
}

TEST_F(RasterPalettes, channels_footer_delete_takes_the_targeted_else_the_last_alpha_channel) {
  std::string error;
  ASSERT_TRUE(model().channelsAndMasks().newAlphaChannel("First", &error));
  ASSERT_TRUE(model().channelsAndMasks().newAlphaChannel("Second", &error));
  ASSERT_TRUE(model().channelsAndMasks().newAlphaChannel("Third", &error));
  WexoChannelsVM& vm = WexoChannelsVM::shared();
  vm.setDoc(controller_);
  // Reads the rows afresh at each call, because every delete replaces them.
  auto alpha_names = [&] {
    std::vector<std::string> names;
    for (const auto& row : vm.rows()) {
      if (row.isAlpha) names.push_back(row.name);
    }
    return names;
  };
  // selectRow() takes a row number and not a name, and the colour channels are listed too, so the
  // number of "First" is looked up.
  std::int64_t first = -1;
  for (const auto& row : vm.rows()) {
    if (row.name == "First") first = row.row;
  }
  vm.selectRow(first);
  vm.deleteFooterTarget();
  EXPECT_EQ(alpha_names(), (std::vector<std::string>{"Second", "Third"}));
  // Row -1 clears the target. The footer's delete then falls back to the last alpha channel,
  // "Third", and "Second" remains.
  vm.selectRow(-1);
  vm.deleteFooterTarget();
  EXPECT_EQ(alpha_names(), (std::vector<std::string>{"Second"}));
}

TEST_F(RasterPalettes, paths_delete_picks_the_next_row_and_a_refused_delete_keeps_the_active_path) {
  WexoPathsVM& vm = WexoPathsVM::shared();
  for (const char* name : {"P1", "P2", "P3", "P4"}) {
    ASSERT_FALSE(model().pathsJob().createPathWithData("M0,0 L10,10 L0,10 Z", "saved", name, "New Path").empty());
  }
  vm.setDoc(controller_);
  ASSERT_EQ(vm.rows().size(), 4u);
  // The ids are copied in list order, as the rows themselves change with the deletes further down.
  std::vector<std::string> ids;
  for (const auto& row : vm.rows()) ids.push_back(row.pathId);
  struct Case {
    const char* what;
    std::vector<std::string> deleting;
    std::optional<std::string> next;
  };
  // The choice is the first remaining row after the last deleted one, and if there is none, the
  // nearest remaining row before it. Deleting the first and third of four gives the fourth,
  // although the second remains too; deleting the last two gives the second.
  const Case cases[] = {
      {"a middle row gives the row after it", {ids[1]}, ids[2]},
      {"the last row gives the nearest one before it", {ids[3]}, ids[2]},
      {"a run gives the first survivor after the last deleted", {ids[0], ids[2]}, ids[3]},
      {"the end run gives the survivor before it", {ids[2], ids[3]}, ids[1]},
      {"deleting all gives none", ids, std::nullopt},
      {"deleting nothing listed gives none", {"missing"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(vm.nextActiveId(c.deleting), c.next) << c.what;

  // P2 is deleted while active, so by the same rule P3, the row after it, must become the active
  // path.
  vm.select(vm.rows()[1]);
  vm.deleteCurrent();
  ASSERT_EQ(vm.rows().size(), 3u);
  EXPECT_EQ(model().pathsJob().activePathId(), ids[2]);

  // A row whose path went away meanwhile: the model refuses, the palette says so.
  const auto stale = vm.rows()[0];
  ASSERT_TRUE(model().pathsJob().deletePath(stale.pathId));
  // Emptied beforehand so that the single entry counted below can come from nothing but the
  // refused delete.
  WexoErrorWindow::shared().clear_all();
  vm.deleteRow(stale);
  platform::drain_main_queue();
  EXPECT_EQ(model().pathsJob().activePathId(), ids[2]) << "the active path stays after a refused delete";
  ASSERT_EQ(WexoErrorWindow::shared().log().entry_count(), 1u);
  EXPECT_NE(WexoErrorWindow::shared().log().last_entry().find("Delete Path: the path could not be deleted"),
            std::string::npos);
}

// The dialog in the window's one auxiliary slot, once it shows `Widget`.
template <class Widget>
Widget* aux_widget(WexoDocManager& controller) {
  // A dialog object may still sit in the slot after it has closed, so a closed dialog gives null
  // just like an empty slot. Null is also the answer when the slot holds a dialog of another type,
  // which the tests use to tell which one is open.
  if (!controller.dialogs().aux_dialog() || controller.dialogs().aux_dialog()->didClose() ||
      !controller.dialogs().aux_dialog()->window())
    return nullptr;
  // The dialog widgets carry no meta-object of their own: find them by type.
  for (QWidget* child : controller.dialogs().aux_dialog()->window()->findChildren<QWidget*>()) {
    if (auto* widget = dynamic_cast<Widget*>(child)) return widget;
  }
  return nullptr;
}

TEST_F(RasterPalettes, path_dialogs_take_the_one_dialog_slot_and_their_ok_closes_it_then_runs_the_command) {
  WexoPathsVM& vm = WexoPathsVM::shared();
  ASSERT_FALSE(model().pathsJob().createPathWithData("M2,2 L30,2 L30,20 L2,20 Z", "saved", "Box", "New Path").empty());
  vm.setDoc(controller_);
  ASSERT_EQ(vm.rows().size(), 1u);
  // Kept as a copy, since the commands below change the document and the palette then builds new
  // rows.
  const WexoPathsVM::Row box = vm.rows()[0];
  // The dialog starts from the stored opacity, and the store is shared by the tests of this
  // process, so a known value is set first.
  platform::UserDefaults::shared().set(WexoPathFillDialogValues::kOpacityKey, 100);

  vm.showFillPath(box);
  auto* fill = aux_widget<WexoPathFillDialogWidget>(*controller_);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->opacityField()->text(), "100");
  EXPECT_EQ(fill->usePicker()->count(), 6) << "Content-Aware is not offered";
  // A second dialog is asked for while the first is open. The same Fill widget must still be
  // there, and no Stroke dialog may have been made beside it.
  vm.showStrokePath(box);
  EXPECT_EQ(aux_widget<WexoPathFillDialogWidget>(*controller_), fill) << "the open dialog only comes forward";
  EXPECT_FALSE(aux_widget<WexoPathStrokeDialogWidget>(*controller_));

  const std::int64_t steps = model().undoCursor();
  fill->opacityField()->setText("50");  // typed, never left: OK still takes it
  fill->okButton()->click();
  // The click queues work that closes the dialog and runs the fill, so the results can be checked
  // just after the drain. From here on the pointer to the fill dialog must not be used again.
  platform::drain_main_queue();
  EXPECT_FALSE(aux_widget<WexoPathFillDialogWidget>(*controller_)) << "OK closed the dialog";
  EXPECT_EQ(model().undoCursor(), steps + 1);
  EXPECT_EQ(model().historyLabels().back(), "Fill Path");
  // The typed opacity is stored as the next starting value, which means OK read the field's text
  // although the field had not lost the focus.
  EXPECT_EQ(platform::UserDefaults::shared().get_double(WexoPathFillDialogValues::kOpacityKey, 0), 50);

  // Clipping Path: the saved paths by name; OK sets, None clears.
  vm.showClippingPath();
  auto* clipping = aux_widget<WexoPathClippingDialogWidget>(*controller_);
  ASSERT_TRUE(clipping);
  ASSERT_EQ(clipping->pathPicker()->count(), 1);
  EXPECT_EQ(clipping->pathPicker()->currentText(), "Box");
  EXPECT_TRUE(clipping->okButton()->isEnabled());
  clipping->flatnessField()->setText("2");
  clipping->okButton()->click();
  platform::drain_main_queue();
  EXPECT_EQ(model().pathsJob().clippingPathName(), "Box");
  EXPECT_DOUBLE_EQ(model().pathsJob().clippingFlatness(), 2);
  vm.showClippingPath();
  // The earlier dialog was closed by its OK, so the new one has to be fetched. It starts from the
  // flatness kept in the document, the 2 entered before.
  clipping = aux_widget<WexoPathClippingDialogWidget>(*controller_);
  ASSERT_TRUE(clipping);
  EXPECT_EQ(clipping->flatnessField()->text(), "2");
  clipping->noneButton()->click();
  platform::drain_main_queue();
  EXPECT_EQ(model().pathsJob().clippingPathName(), "");

  // Save Path offers "Path 1" for the work path, whatever names exist.
  ASSERT_FALSE(model().pathsJob().createPathWithData("M1,1 L9,9", "work", "", "Make Work Path").empty());
  vm.refreshNow();
  // Copied out of the list for the same reason as the saved path above; the optional stays empty
  // if the work path is not listed, which the check after the loop catches.
  std::optional<WexoPathsVM::Row> work;
  for (const auto& row : vm.rows()) {
    if (row.isWorkPath) work = row;
  }
  ASSERT_TRUE(work);
  vm.showSavePath(*work);
  auto* save = aux_widget<WexoPathNameDialogWidget>(*controller_);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->nameField()->text(), "Path 1");
  // An empty name turns OK off, so a path cannot be saved without a name from this dialog.
  save->nameField()->setText("");
  EXPECT_FALSE(save->okButton()->isEnabled());
  save->nameField()->setText("Outline");
  save->okButton()->click();
  platform::drain_main_queue();
  std::vector<std::string> names;
  for (const auto& row : vm.rows()) names.push_back(row.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "Outline"), names.end());

  // Make Work Path without a selection: the refusal names the command.
  WexoErrorWindow::shared().clear_all();
  vm.showMakeWorkPath();
  auto* tolerance = aux_widget<WexoPathToleranceDialogWidget>(*controller_);
  ASSERT_TRUE(tolerance);
  // The value itself is acceptable; what makes the command fail is that the document has no
  // selection to turn into a path.
  tolerance->toleranceField()->setText("25");
  tolerance->okButton()->click();
  platform::drain_main_queue();
  ASSERT_EQ(WexoErrorWindow::shared().log().entry_count(), 1u);
  EXPECT_NE(WexoErrorWindow::shared().log().last_entry().find("Make Work Path: "), std::string::npos)
      << WexoErrorWindow::shared().log().last_entry();
  // Empties the dialog slot while the document still exists, and lets queued work finish before
  // teardown.
  controller_->dialogs().close_aux_dialog();
  platform::drain_main_queue();
}

// Takes a picture of the document after each of five steps, then jumps about in the history and
// compares. The entry states[k] belongs to undo cursor base + k, where base is the cursor before
// the first step, so each step must move the cursor by exactly one for the two to stay in line.
TEST_F(RasterPalettes, a_history_jump_to_a_state_equals_the_document_after_that_step) {
  std::vector<std::vector<std::uint8_t>> states;
  auto snapshot = [&] {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(model().files().encodeTIFF(&bytes, &error)) << error;
    // The date stamp is taken out because two encodings of the same state made at different
    // moments would differ in it.
    states.push_back(korvi::testing::without_tiff_date_time(bytes));
  };
  std::string error;
  const std::int64_t base = model().undoCursor();
  snapshot();
  const std::uint64_t a = add_layer("A");
  snapshot();
  ASSERT_TRUE(model().selection().selectRect({5, 5, 20, 10}, 0, 0, false, &error)) << error;
  snapshot();
  ASSERT_TRUE(model().selection().selectionToAlphaChannel("", &error)) << error;
  snapshot();
  ASSERT_TRUE(model().layers().setLayerOpacity(a, 90, &error)) << error;
  snapshot();
  ASSERT_TRUE(model().layers().renameLayer(a, "Sky", &error)) << error;
  snapshot();
  WexoHistoryVM& vm = WexoHistoryVM::shared();
  vm.setDoc(controller_);
  ASSERT_EQ(vm.currentIndex(), base + 5);
  // The order mixes jumps back and forward over several steps, such as 0 to 5 and 5 to 1, so a
  // jump that moved by one step or in one direction would be caught.
  for (std::int64_t k : {2, 0, 5, 1, 4, 3}) {
    // Row 0 is the opening state, so the row for cursor base + k has that same index.
    vm.jumpTo(vm.rows()[static_cast<std::size_t>(base + k)]);
    platform::drain_main_queue();
    vm.refreshNow();
    EXPECT_EQ(vm.currentIndex(), base + k);
    std::vector<std::uint8_t> now;
    ASSERT_TRUE(model().files().encodeTIFF(&now, &error)) << error;
    EXPECT_TRUE(korvi::testing::without_tiff_date_time(now) == states[static_cast<std::size_t>(k)]) << "state " << k;
    // The opening state plus base + 5 steps. Jumping back must not cut the list; the steps after
    // the current one stay and are marked as future.
    EXPECT_EQ(vm.rows().size(), static_cast<std::size_t>(base + 6)) << "later steps stay listed";
    for (const WexoHistoryRow& row : vm.rows()) EXPECT_EQ(row.isFuture, row.index > base + k);
  }
}

// A new document manager has no raster model until one is asked for. Reading its history or
// stepping through it must leave it that way and must not start the vector engine as a side
// effect.
TEST_F(RasterPalettes, history_of_a_vector_window_makes_no_engine) {
  auto vector = std::make_shared<WexoDocManager>();
  WexoHistoryVM& vm = WexoHistoryVM::shared();
  vm.setDoc(vector);
  EXPECT_TRUE(vm.rows().empty());
  vm.stepBackward();
  // The list is empty, so a row is made up by hand to show that a jump to a step the document does
  // not have is harmless to it.
  vm.jumpTo(WexoHistoryRow{1, "x", false, false, true});
  EXPECT_EQ(vector->vector().skia_engine(), nullptr);
}

// Works on plain values, without a document. Row 0 carries the document's name and label i belongs
// to row i + 1. With the cursor at 1, "Brush" is current and the two rows after it lie in the
// future. An empty label is replaced by its step number, "Step 2", while a single space counts as
// a label and stays.
TEST(HistoryRows, rows_mark_the_current_state_and_name_unlabelled_steps) {
  const std::vector<WexoHistoryRow> rows = WexoHistoryVM::buildRows("Photo", {"Brush", "", " "}, 1);
  const std::vector<WexoHistoryRow> expected = {
      {0, "Photo", true, false, false},
      {1, "Brush", false, true, false},
      {2, "Step 2", false, false, true},
      {3, " ", false, false, true},
  };
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace brenlow

namespace brenlow {
namespace {

// Tests with real windows and palette panels, for what the models alone cannot show: which window
// a palette is bound to, what its list draws and what its menus offer. The shared palette models
// are unbound at the end of each test by hand.
class RasterPaletteWindows : public PaletteFixture {
 protected:
  // The palette views carry no meta-object of their own: find them by type.
  template <class View>
  View* view_in(const char* palette) {
    // Returns the first view of the asked type inside the panel, or null if there is none, so
    // callers check the result before using it.
    for (QWidget* child : manager_->panel(palette)->findChildren<QWidget*>()) {
      if (auto* view = dynamic_cast<View*>(child)) return view;
    }
    return nullptr;
  }
  Document* raster_window(QRect geometry) {
    Document* doc = open_document(geometry);
    std::string error;
    EXPECT_TRUE(
        doc->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(30, 20, 72, 3, 1, 0xFFFFFF, &error))
        << error;
    // Lets the events raised by the new window and its document run before the test goes on.
    settle();
    return doc;
  }
};

TEST_F(RasterPaletteWindows, a_toggle_binds_its_palette_to_the_sending_window_and_the_list_shows_its_rows) {
  Document* first = raster_window(QRect(100, 100, 400, 300));
  Document* second = raster_window(QRect(300, 150, 400, 300));
  std::string error;
  ASSERT_TRUE(second->doc_gui->raster().divuz_model()->channelsAndMasks().newAlphaChannel("Sky", &error)) << error;
  // Binds the palette to the first window on purpose, so that the toggle sent from the second one
  // has to move the binding for the checks to hold.
  WexoChannelsVM::shared().setDoc(first->doc_gui);
  second->doc_gui->palettes().toggle_palette("Channels");
  settle();
  EXPECT_EQ(WexoChannelsVM::shared().boundDoc(), second->doc_gui);
  EXPECT_EQ(manager_->activeDoc(), second->doc_gui);
  ASSERT_TRUE(manager_->isPaletteVisible("Channels"));
  auto* view = view_in<WexoChannelsPaletteView>("Channels");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->list()->rows().size(), WexoChannelsVM::shared().rows().size());
  EXPECT_EQ(view->list()->rows().back().name, "Sky");
  // No channel was picked, but the footer's delete falls back to the last alpha channel, and "Sky"
  // is one.
  EXPECT_TRUE(view->deleteButton()->isEnabled());
  EXPECT_FALSE(view->saveButton()->isEnabled()) << "no selection to save";

  second->doc_gui->palettes().toggle_palette("History");
  settle();
  auto* history = view_in<WexoHistoryPaletteView>("History");
  ASSERT_TRUE(history);
  EXPECT_EQ(history->list()->count(), static_cast<int>(second->doc_gui->raster().divuz_model()->undoCursor() + 1));
  // The second toggle of a visible palette hides it. The binding stays on the window, which is why
  // it is cleared by hand at the end.
  second->doc_gui->palettes().toggle_palette("Channels");
  EXPECT_FALSE(manager_->isPaletteVisible("Channels"));
  EXPECT_EQ(WexoChannelsVM::shared().boundDoc(), second->doc_gui) << "hiding leaves the binding";
  WexoChannelsVM::shared().doc.reset();
  WexoHistoryVM::shared().doc.reset();
}

// A row keeps its picture while its epoch stays: after Convert Mode the
// composite row is Gray and must be drawn again, as after its undo.
TEST_F(RasterPaletteWindows, the_channel_rows_are_drawn_again_after_a_mode_change_and_its_undo) {
  Document* window = raster_window(QRect(100, 100, 400, 300));
  window->doc_gui->palettes().toggle_palette("Channels");
  settle();
  auto* view = view_in<WexoChannelsPaletteView>("Channels");
  ASSERT_TRUE(view);
  // The palette refreshes a few turns after a change.
  const auto rows_become = [&](std::size_t count) {
    // Waits on a condition and not for a fixed time. The count is read again after the wait, so
    // that running out of the three seconds gives false instead of passing unnoticed.
    run_events_until([&] { return view->list()->rows().size() == count; }, std::chrono::seconds(3));
    return view->list()->rows().size() == count;
  };
  // The composite and its three colour channels; in Gray a single row is left. The row counts thus
  // tell when the palette has caught up with the mode change and with its undo.
  ASSERT_TRUE(rows_become(4));
  const std::uint64_t rgb = view->list()->rows().front().contentEpoch;
  std::string error;
  ASSERT_TRUE(window->doc_gui->raster().divuz_model()->modes().convertToMode(1, {}, &error)) << error;
  ASSERT_TRUE(rows_become(1));
  EXPECT_EQ(view->list()->rows().front().name, "Gray");
  const std::uint64_t gray = view->list()->rows().front().contentEpoch;
  EXPECT_NE(gray, rgb) << "the Gray row would keep the RGB picture";
  ASSERT_TRUE(window->doc_gui->raster().divuz_model()->undo());
  ASSERT_TRUE(rows_become(4));
  // The undo brings the RGB rows back, and the top one must again differ from the Gray row's
  // epoch, or it would go on showing the Gray picture.
  EXPECT_NE(view->list()->rows().front().contentEpoch, gray);
  window->doc_gui->palettes().toggle_palette("Channels");
  WexoChannelsVM::shared().doc.reset();
}

WexoPaletteChromeView* chrome_of(QWidget* panel) {
  if (!panel) return nullptr;
  // The panel is tested itself first, because findChildren() looks at descendants and leaves out
  // the widget it is called on.
  if (auto* chrome = dynamic_cast<WexoPaletteChromeView*>(panel)) return chrome;
  for (QWidget* child : panel->findChildren<QWidget*>()) {
    if (auto* chrome = dynamic_cast<WexoPaletteChromeView*>(child)) return chrome;
  }
  return nullptr;
}

// The rows a palette put at the head of its frame's options menu, the
// frame's own after them; "—" for a divider, "(off)" after a disabled row.
std::vector<std::string> options_rows(WexoRasterPaletteHost& view, const char* palette, WexoPaletteManager& manager) {
  // The rows depend on the state of the document, so they are brought up to date first; otherwise
  // the list would show what was enabled at an earlier moment.
  view.refreshOptionsMenu();
  std::vector<std::string> out;
  QWidget* panel = manager.panel(palette);
  WexoPaletteChromeView* chrome = chrome_of(panel);
  if (!chrome || !chrome->options_menu()) return out;
  for (QAction* a : chrome->options_menu()->actions()) {
    if (a->isSeparator()) {
      out.push_back("—");
    } else {
      out.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
    }
  }
  return out;
}

// Finds a row by its exact title, or gives null. The menu is refreshed on the way, and a refresh
// replaces the palette's rows, so the returned action is meant to be triggered at once and not
// kept. A title that changes with the selection, such as "Delete Layer" and "Delete Layers", must
// be asked for in its present form.
QAction* options_row(WexoRasterPaletteHost& view, const char* palette, WexoPaletteManager& manager,
                     const std::string& title) {
  options_rows(view, palette, manager);
  WexoPaletteChromeView* chrome = chrome_of(manager.panel(palette));
  for (QAction* a : chrome->options_menu()->actions()) {
    if (a->text().toStdString() == title) return a;
  }
  return nullptr;
}

// Goes through the palettes in turn on one document, so the parts depend on each other: the path
// made in the Paths part and the selection loaded from it are still there when the Channels and
// Layers menus are read.
TEST_F(RasterPaletteWindows, each_palette_heads_its_options_menu_with_its_own_rows_enabled_for_the_moment) {
  Document* doc = raster_window(QRect(100, 100, 400, 300));
  // Holds the document for the whole test, as the session reference taken from it below is valid
  // just as long as the document lives.
  std::shared_ptr<WexoDocManager> window = doc->doc_gui;
  skiabridge::RasterSession& m = *window->raster().divuz_model();

  window->palettes().toggle_palette("History");
  settle();
  auto* history = view_in<WexoHistoryPaletteView>("History");
  ASSERT_TRUE(history);
  // Right after creation there is nothing to step back or forward to, so both rows are off. Just
  // the first four rows are compared; the frame's further rows may follow.
  const std::vector<std::string> at_start = options_rows(*history, "History", *manager_);
  EXPECT_EQ(std::vector<std::string>(at_start.begin(), at_start.begin() + 4),
            (std::vector<std::string>{"Step Backward (off)", "Step Forward (off)", "—", "Close History"}));
  std::string error;
  ASSERT_TRUE(m.tonal().invertActiveLayer(&error)) << error;
  // The refresh makes the new step known at once instead of after the palette's delay, so that
  // Step Backward is enabled when it is triggered.
  WexoHistoryVM::shared().refreshNow();
  options_row(*history, "History", *manager_, "Step Backward")->trigger();
  EXPECT_EQ(m.undoCursor(), 0);
  WexoHistoryVM::shared().refreshNow();
  EXPECT_EQ(options_rows(*history, "History", *manager_)[1], "Step Forward");
  // Reads the menu once more without any change in between. Had the palette put its rows in a
  // second time, "Close History" would now be there twice.
  const std::vector<std::string> again = options_rows(*history, "History", *manager_);
  EXPECT_EQ(std::count(again.begin(), again.end(), "Close History"), 1) << "rows are replaced, not added again";

  window->palettes().toggle_palette("Paths");
  settle();
  auto* paths = view_in<WexoPathsPaletteView>("Paths");
  ASSERT_TRUE(paths);
  // Without a path, just making one is possible. The whole menu is compared here, so the frame's
  // own rows at the end are covered as well.
  EXPECT_EQ(options_rows(*paths, "Paths", *manager_),
            (std::vector<std::string>{"New Path", "Save Path\u2026 (off)", "Duplicate Path (off)", "Delete Path (off)",
                                      "—", "Make Work Path\u2026 (off)", "Make Selection\u2026 (off)", "—",
                                      "Fill Path\u2026 (off)", "Stroke Path\u2026 (off)", "—",
                                      "Clipping Path\u2026 (off)", "—", "Close Paths", "—",
                                      "Reset All Palettes\u2026"}));
  options_row(*paths, "Paths", *manager_, "New Path")->trigger();
  ASSERT_EQ(WexoPathsVM::shared().rows().size(), 1u);
  const std::vector<std::string> with_path = options_rows(*paths, "Paths", *manager_);
  EXPECT_EQ(with_path[1], "Save Path\u2026") << "the new path is active";
  EXPECT_EQ(with_path[11], "Clipping Path\u2026");
  // Opens the dialog in the window's single slot, which is then emptied so that it does not stand
  // in the way of later dialogs.
  options_row(*paths, "Paths", *manager_, "Clipping Path\u2026")->trigger();
  EXPECT_TRUE(aux_widget<WexoPathClippingDialogWidget>(*window));
  window->dialogs().close_aux_dialog();
  settle();

  // Ctrl-click on a thumbnail loads that path as a selection; on the name
  // it only toggles the row.
  ASSERT_FALSE(m.pathsJob().createPathWithData("M2,2 L30,2 L30,20 L2,20 Z", "saved", "Box", "New Path").empty());
  WexoPathsVM::shared().refreshNow();
  settle();
  auto* path_list = paths->findChild<QListWidget*>();
  ASSERT_TRUE(path_list && path_list->count() >= 2);
  // The new path is listed last, so the last item is "Box". Its rectangle is in the viewport's
  // coordinates, which is where the clicks are sent.
  const QRect box_rect = path_list->visualItemRect(path_list->item(path_list->count() - 1));
  ASSERT_FALSE(m.selection().hasSelection());
  // Four pixels in from the right edge lies on the name part of the row; the second click, 12
  // pixels in from the left, lands on the thumbnail. The same modifier is used for both, so the
  // place alone makes the difference.
  QTest::mouseClick(path_list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    QPoint(box_rect.right() - 4, box_rect.center().y()));
  EXPECT_FALSE(m.selection().hasSelection()) << "Ctrl-click on the name is no load";
  QTest::mouseClick(path_list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    QPoint(box_rect.left() + 12, box_rect.center().y()));
  EXPECT_TRUE(m.selection().hasSelection());
  EXPECT_EQ(m.historyLabels().back(), "Make Selection");

  window->palettes().toggle_palette("Channels");
  settle();
  auto* channels = view_in<WexoChannelsPaletteView>("Channels");
  ASSERT_TRUE(channels);
  const std::vector<std::string> channel_rows = options_rows(*channels, "Channels", *manager_);
  EXPECT_EQ(std::vector<std::string>(channel_rows.begin(), channel_rows.begin() + 9),
            (std::vector<std::string>{"New Channel", "New Depth Map\u2026", "Duplicate Channel (off)",
                                      "Delete Channel (off)", "—", "Channel Options\u2026 (off)", "—",
                                      "Split Channels", "Merge Channels\u2026 (off)"}))
      << "a flat document splits; one Grayscale document of its size is too few to merge";

  window->palettes().toggle_palette("Layers");
  settle();
  auto* layers = view_in<WexoDivuzLayersPaletteView>("Layers");
  ASSERT_TRUE(layers);
  // With the Background this makes three layers, which Merge Down, Merge Visible and Flatten Image
  // need in order to be enabled.
  for (const char* name : {"A", "B"}) ASSERT_NE(m.layers().newLayer(name, "", -1, &error), 0u) << error;
  window->palettes().divuz_layers().refreshNow();
  const std::vector<std::string> layer_rows = options_rows(*layers, "Layers", *manager_);
  EXPECT_EQ(std::vector<std::string>(layer_rows.begin(), layer_rows.begin() + 21),
            (std::vector<std::string>{"New Layer\u2026", "Duplicate Layer", "Duplicate All Layers", "Delete Layer",
                                      "Delete Hidden Layers (off)", "Select All Layers", "—",
                                      "Layer Properties\u2026", "Replace Image\u2026 (off)", "—", "Merge Down",
                                      "Merge Visible", "Flatten Image", "—", "New Depth Map\u2026", "—",
                                      "Small Thumbnails", "Medium Thumbnails", "Large Thumbnails", "—",
                                      "Close Layers"}));
  options_row(*layers, "Layers", *manager_, "Select All Layers")->trigger();
  // With more than one layer selected the row's title turns plural, while its place in the menu,
  // index 3, stays.
  EXPECT_EQ(options_rows(*layers, "Layers", *manager_)[3], "Delete Layers");
  const int count = m.layerCount();
  options_row(*layers, "Layers", *manager_, "Duplicate All Layers")->trigger();
  EXPECT_GT(m.layerCount(), count);
  // The row menu is the clicked row's: for a plain layer without a style
  // the style rows are off until a style is copied.
  const std::uint64_t a_id =
      WexoDivuzLayersVM::Row(*std::find_if(window->palettes().divuz_layers().rows().begin(),
                                           window->palettes().divuz_layers().rows().end(),
                                           [](const WexoDivuzLayersVM::Row& r) { return r.name == "A"; }))
          .layerId;
  // "A" is part of the selection made by Select All Layers, so its menu speaks of several layers:
  // "Delete Layers", "Merge Layers" and "Group Layers".
  QMenu* row_menu = layers->contextMenuForLayer(a_id);
  ASSERT_TRUE(row_menu);
  std::vector<std::string> row_titles;
  for (QAction* item : row_menu->actions())
    row_titles.push_back(item->isSeparator() ? "—"
                                             : item->text().toStdString() + (item->isEnabled() ? "" : " (off)"));
  EXPECT_EQ(std::vector<std::string>(row_titles.begin(), row_titles.begin() + 23),
            (std::vector<std::string>{"Duplicate Layer", "Duplicate All Layers", "Delete Layers",
                                      "Delete Hidden Layers (off)", "Select All Layers", "—",
                                      "Layer Properties\u2026", "Replace Image\u2026 (off)", "—", "Merge Layers",
                                      "Merge Visible", "Flatten Image", "Group Layers", "Create Clipping Mask", "—",
                                      "Copy Layer Style (off)", "Paste Layer Style (off)", "Clear Layer Style (off)",
                                      "—", "Background From Layer", "Add Layer Mask (Reveal All)", "—",
                                      "New Depth Map\u2026"}));
  EXPECT_EQ(layers->contextMenuForLayer(0), nullptr) << "no row, no menu";
  layers->fillEffectsMenu();
  // Makes sure the entries exist before two of them are read by their index.
  ASSERT_GE(layers->effectsMenu()->actions().size(), 12);
  EXPECT_EQ(layers->effectsMenu()->actions()[0]->text(), "Blending Options\u2026");
  EXPECT_EQ(layers->effectsMenu()->actions()[10]->text(), "Drop Shadow\u2026");
  layers->fillAdjustmentMenu();
  // The adjustment rows whose road is built are on; Invert adds its layer at once.
  const QList<QAction*> adjustments = layers->adjustmentMenu()->actions();
  ASSERT_GE(adjustments.size(), 9);
  EXPECT_TRUE(adjustments[0]->isEnabled()) << "Levels";
  EXPECT_TRUE(adjustments[3]->isEnabled()) << "HSL Curves makes its layer through its palette";
  EXPECT_TRUE(adjustments[7]->isEnabled()) << "Color Balance opens its dialog";
  // The title is checked before the trigger, so a changed order of the menu stops the test here
  // instead of running another command.
  ASSERT_EQ(adjustments[5]->text(), "Invert");
  const int before = m.layerCount();
  adjustments[5]->trigger();
  // The document has the new layer at once; the refresh is for the list, which is asked for that
  // layer's row below.
  window->palettes().divuz_layers().refreshNow();
  EXPECT_EQ(m.layerCount(), before + 1);
  EXPECT_EQ(m.adjustments().adjustmentLayerKind(m.layers().activeLayerId()), "invert");
  const WexoDivuzLayersVM::Row* made = window->palettes().divuz_layers().row(m.layers().activeLayerId());
  ASSERT_TRUE(made) << "the list shows the new layer";
  EXPECT_EQ(made->name, "Invert 1");
  // Leaves the shared models unbound, as the next test expects to find them.
  WexoPathsVM::shared().doc.reset();
  WexoChannelsVM::shared().doc.reset();
  WexoHistoryVM::shared().doc.reset();
}

}  // namespace
}  // namespace brenlow
