// A window's raster command roads, driven through their own interface: the
// frame reaches the window's facade weakly and ends its processing state,
// the command types are made once, and the clipboard and Select commands
// act on the window's document only when it has one.
#include <gtest/gtest.h>

#include <memory>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/window-controller/WexoImageGeometry.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "Brenlow/models/window-controller/WexoSelectCommands.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

// Drives a window's raster commands on a controller built directly, with no menus and no
// application delegate. The controller starts without a raster document, and
// make_raster_document() adds one when a test needs it, so one controller can show the behaviour
// before and after. The input event and the main queue are shared by the whole program, so SetUp
// settles both before the controller is made and TearDown settles them again around its release.
class RasterCommandRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    platform::drain_main_queue();
    // The facts are memoised per input event; these tests start outside one.
    WexoInputEvent::end();
    controller_ = std::make_shared<WexoDocManager>();
    // Default settings are supplied here, so what the tests see does not hang on settings stored
    // by a user.
    controller_->view().set_settings_source([] { return utilities::CRSettings{}; });
  }
  void TearDown() override {
    WexoInputEvent::end();
    controller_.reset();
    platform::drain_main_queue();
  }
  void make_raster_document() {
    std::string error;
    ASSERT_TRUE(controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(12, 10, 72, 3, 0, 0, &error))
        << error;
  }
  WexoRasterCommandRoads& roads() { return controller_->roads().raster_command_roads(); }

  // This is the last strong reference to the controller: once it is reset, a frame taken from it
  // finds no model.
  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(RasterCommandRoads, the_frame_holds_the_window_weakly_and_its_preview_end_ends_processing) {
  make_raster_document();
  const WexoRasterCommand frame = roads().frame();
  EXPECT_EQ(frame.hooks().model(), controller_->raster().divuz_model());

  controller_->dialogs().previews().divuz_is_processing = true;
  // A new event is begun after the flag is set, so the memo has to work out its facts afresh and
  // sees the processing state.
  WexoInputEvent::begin_next();
  EXPECT_TRUE(controller_->document().doc_state_memo().current().isProcessing);
  // The event is still the same one, so clearing the flag alone would leave the memoised
  // isProcessing at true. The hook therefore has to drop the memo as well.
  frame.hooks().previewEnded();
  EXPECT_FALSE(controller_->dialogs().previews().divuz_is_processing);
  EXPECT_FALSE(controller_->document().doc_state_memo().current().isProcessing)
      << "the memo of this event was forgotten";
  WexoInputEvent::end();

  controller_.reset();
  EXPECT_EQ(frame.hooks().model(), nullptr) << "a frame does not keep a closed window alive";
  // With the window gone the hook has nothing to end, and the call must simply return.
  frame.hooks().previewEnded();
}

TEST_F(RasterCommandRoads, commands_are_made_once_and_act_only_on_a_document) {
  // Addresses are compared, not values: a second call must give the same object.
  EXPECT_EQ(&roads().imageGeometry(), &roads().imageGeometry());
  EXPECT_EQ(&roads().selectCommands(), &roads().selectCommands());
  EXPECT_EQ(&roads().modeCommands(), &roads().modeCommands());
  EXPECT_EQ(&controller_->roads().raster_command_roads().selectCommands(), &roads().selectCommands())
      << "the window hands out its job";

  // The log is capped, so the last entry tells what was reported last.
  const WexoErrorLog& log = WexoErrorWindow::shared().log();
  // This entry is a marker. If it is still the last one after copy, cut and three pastes, none of
  // them reported anything.
  WexoErrorWindow::report("before the clipboard commands");
  roads().copy(false);
  roads().cut();
  for (int kind : {0, 1, 2}) roads().paste(kind);
  EXPECT_NE(log.last_entry().find("before the clipboard commands"), std::string::npos)
      << "no document, nothing to refuse";

  make_raster_document();
  roads().selectCommands().selectAll();
  EXPECT_TRUE(controller_->raster().divuz_model()->selection().hasSelection());
  EXPECT_TRUE(controller_->raster().divuz_model()->selection().isWholeImageSelection());
  roads().selectCommands().deselect();
  EXPECT_FALSE(controller_->raster().divuz_model()->selection().hasSelection());

  // The refusal returns false and puts both the command's title and the reason into one log entry.
  EXPECT_FALSE(roads().reportFailure("Crop", std::string("there is no selection")));
  EXPECT_NE(log.last_entry().find("Crop"), std::string::npos);
  EXPECT_NE(log.last_entry().find("there is no selection"), std::string::npos);
  // The error window belongs to the whole program, so it is hidden before the next test.
  WexoErrorWindow::shared().hide();
}

}  // namespace

}  // namespace brenlow
