// A window's Filter menu roads, driven through their own interface: the
// facts the filters check, the raster tools by name, the command types made
// once, and the gallery's share of the window's one floating dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/warps/WexoLiquifyDialog.h"
#include "Brenlow/dialogs/warps/WexoPinWarpDialog.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

// Every test gets its own controller with no document open, and reaches the filter roads through
// it as the window does.
class FilterRoads : public ::testing::Test {
 protected:
  // The Qt application has to exist before the controller is made. The drain runs whatever an
  // earlier test left on the main queue, so that it cannot land in this one.
  void SetUp() override {
    ensure_qt_test_application();
    platform::drain_main_queue();
    // The facts are memoised per input event; these tests start outside one.
    WexoInputEvent::end();
    controller_ = std::make_shared<WexoDocManager>();
    // Default settings take the place of the usual source, so the results do not hang on what is
    // stored on the machine.
    controller_->view().set_settings_source([] { return utilities::CRSettings{}; });
  }
  // The dialog is closed while its controller still lives, then the controller is released, and
  // the last drain runs what either step queued.
  void TearDown() override {
    controller_->dialogs().close_aux_dialog();
    controller_.reset();
    platform::drain_main_queue();
  }
  // Asked for anew on each call. The reference belongs to the controller and must not be kept past
  // TearDown.
  WexoFilterRoads& roads() { return controller_->roads().filter_roads(); }

  std::shared_ptr<WexoDocManager> controller_;
};

// Starts with no document, then makes one in each of three modes on the same window, and expects
// the facts to change with it each time.
TEST_F(FilterRoads, raster_tools_and_filter_facts_follow_the_windows_document) {
  // With no document the tool answers with an error object, so a caller has to look at "ok".
  EXPECT_EQ(roads().rasterTool("bq_filter_gallery", nlohmann::json::object()),
            (nlohmann::json{{"ok", false}, {"error", "this window holds no raster document."}}));
  EXPECT_FALSE(roads().filterDocState().isDivuz);

  // The mode numbers given to newDocumentWithWidth and the modes the filters should then see.
  struct Case {
    int mode;
    photodoc::Mode expected;
  } cases[] = {{1, photodoc::Mode::Grayscale}, {3, photodoc::Mode::RGB}, {5, photodoc::Mode::Lab}};
  // Each pass replaces the previous document, so a fact remembered from the pass before would show
  // up as the wrong mode.
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(6, 6, 72, c.mode, 0, 0, &error))
        << error;
    const WexoFilterRun::DocState state = roads().filterDocState();
    EXPECT_TRUE(state.isDivuz) << c.mode;
    EXPECT_EQ(state.mode, c.expected) << c.mode;
    EXPECT_EQ(state.layerKind, controller_->raster().divuz_model()->activeLayerKind()) << c.mode;
    EXPECT_FALSE(state.isChannelTarget) << c.mode;
  }
  // A document is open by now, so this error is about the name and not about the missing document.
  EXPECT_EQ(roads().rasterTool("bq_nothing", nlohmann::json::object()),
            (nlohmann::json{{"ok", false}, {"error", "unknown raster tool: bq_nothing"}}));
  // Addresses are compared, not values: repeated calls must hand out one and the same object.
  EXPECT_EQ(&roads().filterRun(), &roads().filterRun());
  EXPECT_EQ(&roads().filterGallery(), &roads().filterGallery());
  EXPECT_EQ(&controller_->roads().filter_roads().filterRun(), &roads().filterRun()) << "the window hands out its job";
}

TEST_F(FilterRoads, the_gallery_waits_for_the_open_floating_dialog) {
  controller_->dialogs().present_aux_dialog(new QLabel("busy"), "Image Size");
  // Holding the pointer keeps this dialog alive, so the equality below cannot be met by a new
  // dialog that took over its address.
  const std::shared_ptr<WexoFloatingDialog> open = controller_->dialogs().aux_dialog();
  ASSERT_TRUE(open);
  bool closed = false;
  // False means the gallery was refused because the window's one dialog place is taken.
  EXPECT_FALSE(roads().presentFilterGallery(WexoFilterGallerySetup{}, [&] { closed = true; }));
  EXPECT_EQ(controller_->dialogs().aux_dialog(), open) << "the open dialog stays and is brought forward";
  // Freeing the place must neither bring up the refused gallery later nor run its hook.
  controller_->dialogs().close_aux_dialog();
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  EXPECT_FALSE(closed) << "the refused gallery's close hook never runs";
}


// The warp dialog inside the window's floating dialog.
template <typename Dialog>
Dialog* warp_dialog(const WexoFloatingDialog& floating) {
  // Looks through all descendants with dynamic_cast, which asks nothing of Dialog beyond being a
  // QWidget with virtual functions. The first match wins, and null means the floating dialog holds
  // another kind.
  for (QWidget* w : floating.window()->findChildren<QWidget*>())
    if (auto* d = dynamic_cast<Dialog*>(w)) return d;
  return nullptr;
}

// The label must match exactly, and the first such button is returned. Null when there is none, so
// callers check before clicking.
QPushButton* button(QWidget& in, const QString& title) {
  for (QPushButton* b : in.findChildren<QPushButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

// Drains the queue before looking, so that a line still waiting there is counted. Returns a copy,
// or an empty string for an empty log.
std::string last_debug_line() {
  platform::drain_main_queue();
  const auto& lines = utilities::WexoDebugLog::shared().lines();
  return lines.empty() ? std::string() : lines.back();
}

// Liquify is run twice, plain and as a smart filter, and then Pin Warp, all on one document. Each
// round opens the dialog through runFilter, makes an edit in its session, presses OK, and checks
// the log, the document's undo label and that the dialog is gone.
TEST_F(FilterRoads, the_warp_dialogs_open_resizable_with_their_own_undo_and_commit_with_their_log_lines) {
  std::string error;
  ASSERT_TRUE(
      controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(40, 30, 72, 3, 1, 0x336699, &error))
      << error;
  // Read once up front, because the expected log lines contain the layer's name.
  const std::string layer = controller_->raster().divuz_model()->activeLayerName();
  struct Case {
    bool smart;
    std::string line;
    std::string undoLabel;
  };
  for (const Case& c : {Case{false, "Liquify \u2014 " + layer, "Liquify"},
                        Case{true, "Liquify \u2014 " + layer + " (smart)", "Liquify Filter"}}) {
    SCOPED_TRACE(c.line);
    roads().runFilter("liquify");
    ASSERT_TRUE(controller_->dialogs().aux_dialog());
    // Kept so that the second runFilter below can be shown to leave the same dialog in place.
    const std::shared_ptr<WexoFloatingDialog> open = controller_->dialogs().aux_dialog();
    EXPECT_TRUE(open->resizable());
    EXPECT_TRUE(open->remembersSize());
    EXPECT_FALSE(open->focusesFirstField());
    ASSERT_TRUE(open->window()->undo_router());
    auto* dialog = warp_dialog<WexoLiquifyDialog>(*open);
    ASSERT_NE(dialog, nullptr);
    // The document composite is there for Show Backdrop.
    EXPECT_EQ(dialog->session().backdropWidth(), 40);
    EXPECT_EQ(dialog->session().backdropHeight(), 30);
    // A second Liquify while it is open fronts it.
    roads().runFilter("liquify");
    EXPECT_EQ(controller_->dialogs().aux_dialog(), open);

    // The stroke runs from (20, 15) to (26, 15), well inside the 40 by 30 document, so it gives
    // the dialog's undo something to hold.
    dialog->session().setBrushSize(20);
    dialog->session().strokeBegin(20, 15, 1);
    dialog->session().strokeMove(26, 15, 1);
    dialog->session().strokeEnd();
    // This is the undo of the dialog's own window. The document's undo label is checked only after
    // OK.
    EXPECT_TRUE(open->window()->can_undo());
    // The box is set in both rounds, not just the smart one, so neither depends on how the dialog
    // starts out.
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->text() == "Apply as Smart Filter") box->setChecked(c.smart);
    QPushButton* ok = button(*dialog, "OK");
    ASSERT_NE(ok, nullptr);
    // OK commits and closes the floating dialog, so dialog and ok are not used after this point.
    ok->click();
    EXPECT_TRUE(last_debug_line().ends_with(c.line)) << last_debug_line();
    EXPECT_EQ(controller_->raster().divuz_model()->undoLabel(), c.undoLabel);
    EXPECT_FALSE(controller_->dialogs().aux_dialog());
  }

  roads().runFilter("pin_warp");
  ASSERT_TRUE(controller_->dialogs().aux_dialog());
  const std::shared_ptr<WexoFloatingDialog> open = controller_->dialogs().aux_dialog();
  EXPECT_TRUE(open->resizable());
  auto* pins = warp_dialog<WexoPinWarpDialog>(*open);
  ASSERT_NE(pins, nullptr);
  // One pin is put down at (10, 10) and dragged to (14, 12). The single undo below empties the
  // list and the single redo brings the pin back, so press, drag and release must count as one
  // step.
  ASSERT_TRUE(pins->session().pointerDown(10, 10, false));
  pins->session().pointerDrag(14, 12);
  pins->session().pointerUp();
  EXPECT_TRUE(open->window()->can_undo());
  open->window()->undo();
  EXPECT_TRUE(pins->session().pins().empty());
  open->window()->redo();
  ASSERT_EQ(pins->session().pins().size(), 1u);
  // Counts lines appended so far. Two or more must follow from OK, which also makes sure that the
  // last two lines read below belong to this commit.
  const std::size_t before = utilities::WexoDebugLog::shared().appended_count();
  button(*pins, "OK")->click();
  platform::drain_main_queue();
  // The dialog's line with its pins (always " pins)"), then the filter's own.
  const auto& lines = utilities::WexoDebugLog::shared().lines();
  ASSERT_GE(utilities::WexoDebugLog::shared().appended_count(), before + 2);
  EXPECT_TRUE(lines[lines.size() - 2].ends_with("Pin Warp \u2014 " + layer + " (1 pins)")) << lines[lines.size() - 2];
  EXPECT_EQ(controller_->raster().divuz_model()->undoLabel(), "Pin Warp");
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
}

}  // namespace

}  // namespace brenlow
