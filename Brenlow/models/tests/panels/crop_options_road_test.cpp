// The options bar's crop row reaches the raster canvas's crop tool: values
// set through the row's fields and check box, stored by the tool options
// model, are what the tool reads and crops a painted document with.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/controls/options_bar_rows.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_crop_tool.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {

namespace {

// These keys live in the process-wide user defaults, so the fixture removes them both before and
// after a test. Without that, a value left by another test could lock the crop box, or values
// stored here could leak into later tests. The ratio key is in the list although the test types
// nothing into it.
constexpr const char* kCropKeys[] = {"bq.tool.crop.ratio", "bq.tool.crop.width", "bq.tool.crop.height",
                                     "bq.tool.crop.resolution", "bq.tool.crop.deletecropped"};

// A shown 200 × 100 view-point host for the canvas.
class ShownHost : public skiabridge::WexoSkiaViewHost {
 public:
  // 200 × 100 has the same 2:1 shape as the 100 × 50 document, and with a backing scale of 1 a
  // view point is one device pixel.
  double hostBoundsWidth() const override { return 200; }
  double hostBoundsHeight() const override { return 100; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override {}
};

// The members are destroyed in reverse order, so the host, declared first, outlives the canvas
// that was given its address.
class CropOptionsRoad : public ::testing::Test {
 protected:
  // The main thread is marked before anything else is created. GoogleTest still runs TearDown when
  // an ASSERT here fails, which is why the canvas and the model both exist before the first one.
  void SetUp() override {
    platform::mark_main_thread();
    for (const char* key : kCropKeys) platform::UserDefaults::shared().remove(key);
    canvas_ = skiabridge::WexoSkiaView::create(&host_);
    model_ = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(100, 50, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    // Zoom is taken relative to the fit scale, so dividing by that scale gives 2 view points per
    // document pixel: 100 × 50 pixels then cover the 200 × 100 host.
    canvas_->setZoom(2 / canvas_->fitPointsPerUnit(), {0, 0});
    ASSERT_NE(model_->layers().newLayer("Paint", "normal", 255, &error), 0u) << error;
    // The selection has to come before the fill, which it limits to this rectangle, and is dropped
    // afterwards so that the crop tool starts with none.
    ASSERT_TRUE(model_->selection().selectRect({10, 10, 30, 20}, 0, 0, false, &error)) << error;
    skiabridge::WexoDivuzFillOptions red;
    red.foreground = 0xFF0000;
    ASSERT_TRUE(model_->fillStroke().fillWithOptions(red, &error)) << error;
    ASSERT_TRUE(model_->selection().deselect(&error)) << error;
  }
  // The model is unbound while both it and the canvas still exist, and only then are the two
  // released.
  void TearDown() override {
    for (const char* key : kCropKeys) platform::UserDefaults::shared().remove(key);
    model_->unbindFromSkiaView();
    model_.reset();
    canvas_.reset();
  }
  skiabridge::CanvasRasterHost& raster() { return canvas_->rasterHost(); }
  skiabridge::WexoPoint view(double x, double y) { return raster().rasterViewFromDoc({x, y}); }
  // Takes document coordinates and sends a whole gesture: down, a drag through the midpoint, a
  // drag to the end, up. With equal points nothing moves, so the same helper also makes a click.
  void press(skiabridge::WexoPoint from, skiabridge::WexoPoint to) {
    raster().rasterMouseDown(raster().rasterPointer(view(from.x, from.y), 0, 1));
    raster().rasterMouseDragged(raster().rasterPointer(view((from.x + to.x) / 2, (from.y + to.y) / 2), 0));
    raster().rasterMouseDragged(raster().rasterPointer(view(to.x, to.y), 0));
    raster().rasterMouseUp(raster().rasterPointer(view(to.x, to.y), 0));
  }

  ShownHost host_;
  std::shared_ptr<skiabridge::WexoSkiaView> canvas_;
  std::shared_ptr<skiabridge::WexoDivuzModel> model_;
};

TEST_F(CropOptionsRoad, the_rows_values_reach_the_crop_tool) {
  WexoToolOptionsModel& opts = WexoToolOptionsModel::shared();
  // Each control stores its value as its widget does, through the model.
  const std::map<std::string, double> typed = {
      {"wexo.opt.crop.width", 80}, {"wexo.opt.crop.height", 20}, {"wexo.opt.crop.resolution", 144}};
  int bound = 0;
  // Walks the controls that the row really offers instead of a fixed list, so the option each
  // value goes to comes from the control and not from the test. Controls without an option store
  // nothing and are skipped.
  for (const WexoOptionsControl& c : options_row_controls(WexoOptionsBarRow::crop, wexo_tool::tool_crop, opts)) {
    if (!c.option) continue;
    EXPECT_TRUE(c.enabled) << c.axID << " is read by the crop tool";
    if (c.kind == WexoOptionsControlKind::number) {
      // An unexpected number field stops the test here with its name, before typed.at would throw.
      ASSERT_TRUE(typed.count(c.axID)) << c.axID;
      opts.set_number(*c.option, typed.at(c.axID));
      ++bound;
    } else if (c.kind == WexoOptionsControlKind::check) {
      EXPECT_EQ(c.axID, "wexo.opt.crop.deletecropped");
      opts.set_flag(*c.option, false);
      ++bound;
    }
  }
  // Three number fields and one check box. The loop alone would also pass for a row that had lost
  // a control.
  EXPECT_EQ(bound, 4);
  // Read back from the shared defaults and not from the model, because that store is the only link
  // between the options bar and the tool.
  const skiabridge::RasterCropOptions read = skiabridge::raster_crop_options(platform::UserDefaults::shared());
  EXPECT_EQ(read.width, 80);
  EXPECT_EQ(read.height, 20);
  EXPECT_EQ(read.resolution, 144);
  EXPECT_FALSE(read.deleteCropped);

  // A drag 40 wide is locked to 4:1; a click inside crops it to 80 × 20
  // pixels at 144 ppi, the Background keeping what lay outside.
  const std::uint64_t background = model_->divuzDocument()->background_layer()->id;
  canvas_->setActiveTool("bqcrop");
  // The drag is 40 wide but only 2 high. The 80 × 20 target fixes the ratio at 4:1, so the height
  // becomes 40 / 4 = 10 whatever the pointer's vertical travel.
  press({10, 10}, {50, 12});
  const skiabridge::RasterCropTool& crop = raster().tools().crop();
  ASSERT_TRUE(crop.armed());
  EXPECT_DOUBLE_EQ(crop.box().right - crop.box().left, 40);
  EXPECT_DOUBLE_EQ(crop.box().bottom - crop.box().top, 10);
  // (30, 15) is the middle of a 40 × 10 box that starts at (10, 10), so this click commits the
  // crop.
  press({30, 15}, {30, 15});
  photodoc::DivuzDocument& doc = *model_->divuzDocument();
  // The 40 × 10 box is resampled by 2 to reach the typed size.
  EXPECT_EQ(doc.width, 80);
  EXPECT_EQ(doc.height, 20);
  EXPECT_EQ(doc.dpi, 144);
  EXPECT_EQ(doc.background_layer(), nullptr);
  const auto& kept = static_cast<const photodoc::PixelLayer&>(*doc.layers.find(background));
  EXPECT_EQ(kept.name, "Layer 0");
  // The box began 10 pixels from the document's left edge, so after scaling by 2 that edge lies
  // near x = -20, outside the new canvas.
  EXPECT_LT(kept.bounds.left, 0) << "the pixels left of the box are kept";
}

}  // namespace

}  // namespace brenlow
