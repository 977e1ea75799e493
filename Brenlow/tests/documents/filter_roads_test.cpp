// A window's Filter menu roads, driven through their own interface: the
// facts the filters check, the raster tools by name, the command types made
// once, and the gallery's share of the window's one floating dialog.
#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

class FilterRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    platform::drain_main_queue();
    // The facts are memoised per input event; these tests start outside one.
    WexoInputEvent::end();
    controller_ = std::make_shared<WexoDocManager>();
    controller_->settings_source = [] { return utilities::CRSettings{}; };
  }
  void TearDown() override {
    controller_->close_aux_dialog();
    controller_.reset();
    platform::drain_main_queue();
  }
  WexoFilterRoads& roads() { return controller_->filter_roads(); }

  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(FilterRoads, raster_tools_and_filter_facts_follow_the_windows_document) {
  EXPECT_EQ(roads().rasterTool("bq_filter_gallery", nlohmann::json::object()),
            (nlohmann::json{{"ok", false}, {"error", "this window holds no raster document."}}));
  EXPECT_FALSE(roads().filterDocState().isDivuz);

  struct Case {
    int mode;
    photodoc::Mode expected;
  } cases[] = {{1, photodoc::Mode::Grayscale}, {3, photodoc::Mode::RGB}, {5, photodoc::Mode::Lab}};
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(controller_->ensure_divuz_model().newDocumentWithWidth(6, 6, 72, c.mode, 0, 0, &error)) << error;
    const WexoFilterRun::DocState state = roads().filterDocState();
    EXPECT_TRUE(state.isDivuz) << c.mode;
    EXPECT_EQ(state.mode, c.expected) << c.mode;
    EXPECT_EQ(state.layerKind, controller_->divuz_model->activeLayerKind()) << c.mode;
    EXPECT_FALSE(state.isChannelTarget) << c.mode;
  }
  EXPECT_EQ(roads().rasterTool("bq_nothing", nlohmann::json::object()),
            (nlohmann::json{{"ok", false}, {"error", "unknown raster tool: bq_nothing"}}));
  EXPECT_EQ(&roads().filterRun(), &roads().filterRun());
  EXPECT_EQ(&roads().filterGallery(), &roads().filterGallery());
  EXPECT_EQ(&controller_->filter_run(), &roads().filterRun()) << "the window forwards to the job";
}

TEST_F(FilterRoads, the_gallery_waits_for_the_open_floating_dialog) {
  controller_->present_aux_dialog(new QLabel("busy"), "Image Size");
  const std::shared_ptr<WexoFloatingDialog> open = controller_->aux_dialog;
  ASSERT_TRUE(open);
  bool closed = false;
  EXPECT_FALSE(roads().presentFilterGallery(WexoFilterGallerySetup{}, [&] { closed = true; }));
  EXPECT_EQ(controller_->aux_dialog, open) << "the open dialog stays and is brought forward";
  controller_->close_aux_dialog();
  EXPECT_FALSE(controller_->aux_dialog);
  EXPECT_FALSE(closed) << "the refused gallery's close hook never runs";
}

}  // namespace

}  // namespace brenlow
