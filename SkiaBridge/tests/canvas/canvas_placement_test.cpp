// A pending smart-object placement on the raster canvas: outlined over the
// frame, confirmed by a click or Return as one step, cancelled by Escape
// without a trace, and the current tool back afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/placement_tool.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

const std::string kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\" "
    "fill=\"#00ff00\"/></svg>";

class CanvasPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    SmartObjects::installRasterizer();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->newDocumentWithWidth(200, 100, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
  }

  std::uint64_t place() {
    std::string error;
    const std::uint64_t id = model_->smartObjects().placeSmartObjectData(
        std::vector<std::uint8_t>(kArt.begin(), kArt.end()), "art.svg", nullptr, &error);
    EXPECT_NE(id, 0u) << error;
    return id;
  }

  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(CanvasPlacement, a_click_confirms_the_outlined_placement_and_gives_the_tool_back) {
  const std::string toolBefore = typeid(*canvas_->tool()).name();
  EXPECT_FALSE(canvas_->divuzBeginPlacement(12345));
  const std::uint64_t id = place();
  std::vector<std::string> reports;
  ASSERT_TRUE(canvas_->divuzBeginPlacement(id, [&](const std::string& s) { reports.push_back(s); }));
  EXPECT_TRUE(canvas_->divuzPlacementActive());
  EXPECT_FALSE(canvas_->divuzBeginPlacement(id)) << "one placement at a time";
  canvas_->renderNow();
  ASSERT_NE(canvas_->presentedFrame(), nullptr);
  EXPECT_TRUE(canvas_->pointerDown({100, 50}));
  canvas_->pointerUp({100, 50});
  EXPECT_FALSE(canvas_->divuzPlacementActive());
  EXPECT_EQ(model_->smartObjects().pendingPlacedSmartObject(), 0u);
  EXPECT_EQ(model_->undoLabel(), "Place");
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(typeid(*canvas_->tool()).name(), toolBefore);
}

TEST_F(CanvasPlacement, return_confirms_and_escape_cancels) {
  std::uint64_t id = place();
  ASSERT_TRUE(canvas_->divuzBeginPlacement(id));
  ASSERT_TRUE(canvas_->divuzEndPlacement(false));
  EXPECT_EQ(model_->divuzDocument()->layers.find(id), nullptr);
  EXPECT_TRUE(model_->historyLabels().empty());
  EXPECT_FALSE(canvas_->divuzEndPlacement(true));

  id = place();
  ASSERT_TRUE(canvas_->divuzBeginPlacement(id));
  ASSERT_TRUE(canvas_->divuzEndPlacement(true));
  EXPECT_NE(model_->divuzDocument()->layers.find(id), nullptr);
  EXPECT_EQ(model_->historyLabels().size(), 1u);

  // Choosing another tool meanwhile keeps what was placed.
  id = place();
  ASSERT_TRUE(canvas_->divuzBeginPlacement(id));
  canvas_->setActiveTool("zoom");
  EXPECT_FALSE(canvas_->divuzPlacementActive());
  EXPECT_EQ(model_->historyLabels().size(), 2u);
}

}  // namespace

}  // namespace skiabridge
