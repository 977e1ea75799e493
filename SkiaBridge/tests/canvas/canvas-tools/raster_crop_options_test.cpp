// The crop tool's options: W and H lock the box to their ratio and, with
// Resolution, size the result in the crop's one step; Delete Cropped Pixels
// decides whether the layers keep what lies outside the box. Each on a
// document with a painted layer, undone back to the document as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_crop_tool.h"
#include "SkiaBridge/canvas-tools/raster_keys.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/tests/canvas/canvas-tools/raster_tools_fixture.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/geometry/canvas_size.h"
#include "raster-engine/tests/document_state.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

// The fixture removes these from the shared settings before and after each of its tests, so that
// no option carries over into another test. A new crop option that is stored needs its key here
// too.
constexpr const char* kCropKeys[] = {"bq.tool.crop.ratio", "bq.tool.crop.width", "bq.tool.crop.height",
                                     "bq.tool.crop.resolution", "bq.tool.crop.deletecropped"};

// Uses a settings file of its own in a temporary directory, so the shared settings neither affect
// the defaults read here nor are changed.
TEST(RasterCropOptions, reads_the_stored_options_within_their_fields_ranges) {
  korvi::testing::TempDir dir;
  platform::UserDefaults settings(dir / "defaults.json");
  const RasterCropOptions fresh = raster_crop_options(settings);
  EXPECT_EQ(fresh.ratio, "free");
  EXPECT_EQ(fresh.width, 0);
  EXPECT_EQ(fresh.height, 0);
  EXPECT_EQ(fresh.resolution, 0);
  EXPECT_TRUE(fresh.deleteCropped) << "on by default";

  // Fractions are kept, as 640.5 shows. Numbers out of range go to the nearest end: -3 becomes 0
  // and 1e9 becomes 10000.
  settings.set("bq.tool.crop.width", 640.5);
  settings.set("bq.tool.crop.height", -3.0);
  settings.set("bq.tool.crop.resolution", 1e9);
  settings.set("bq.tool.crop.deletecropped", false);
  settings.set("bq.tool.crop.ratio", "4:3");
  RasterCropOptions read = raster_crop_options(settings);
  EXPECT_EQ(read.width, 640.5);
  EXPECT_EQ(read.height, 0) << "below the field's range";
  EXPECT_EQ(read.resolution, 10000) << "above the field's range";
  EXPECT_FALSE(read.deleteCropped);
  EXPECT_EQ(read.ratio, "4:3");
  // Infinity is not treated as a very large number and clamped to the top; like the text below it
  // reads as 0, the value for not set.
  settings.set("bq.tool.crop.width", std::numeric_limits<double>::infinity());
  settings.set("bq.tool.crop.height", "abc");
  read = raster_crop_options(settings);
  EXPECT_EQ(read.width, 0) << "what is no number is none";
  EXPECT_EQ(read.height, 0);
}

// The 100 and 50 passed in would give a ratio of 2, which no line expects, so the results come
// from the options alone: 16 / 9 until both W and H are set, then 40 / 10 = 4.
TEST(RasterCropOptions, w_and_h_lock_the_box_before_the_ratio) {
  RasterCropOptions options;
  options.ratio = "16:9";
  EXPECT_DOUBLE_EQ(raster_crop_box_ratio(options, 100, 50), 16.0 / 9);
  options.width = 40;
  EXPECT_DOUBLE_EQ(raster_crop_box_ratio(options, 100, 50), 16.0 / 9) << "W alone leaves the Ratio";
  options.height = 10;
  EXPECT_DOUBLE_EQ(raster_crop_box_ratio(options, 100, 50), 4);
}

// One side alone scales the other: W 60 on a crop 30 wide doubles its 20 rows to 40. H 5 makes 30
// columns 7.5, rounded to 8. A resolution alone scales by the ratio of the two, so 36 over 72
// turns 21 rows into 10.5, rounded to 11. With W and H given, the resolution is only recorded and
// the size stays 40 × 10.
TEST(RasterCropOptions, the_target_size_and_resolution_of_a_crop) {
  struct Case {
    const char* name;
    double width, height, resolution;
    std::int32_t rows, cols;  // the crop's
    double dpi;               // the document's
    // Rows come before columns here, while the case gives width before height, so W 40 and H 10
    // are expected as {10, 40}.
    photodoc::geometry_ops::CropTarget expected;  // `changes` unread
  };
  const Case cases[] = {
      {"nothing set keeps the crop", 0, 0, 0, 20, 30, 72, {20, 30, 72}},
      {"W and H", 40, 10, 0, 20, 30, 72, {10, 40, 72}},
      {"W and H at a resolution", 40, 10, 300, 20, 30, 72, {10, 40, 300}},
      {"W alone, H in proportion", 60, 0, 0, 20, 30, 72, {40, 60, 72}},
      {"H alone, W in proportion", 0, 5, 0, 20, 30, 72, {5, 8, 72}},
      {"a resolution keeps the printed size", 0, 0, 144, 20, 30, 72, {40, 60, 144}},
      {"the document's own resolution", 0, 0, 72, 20, 30, 72, {20, 30, 72}},
      {"a lower resolution", 0, 0, 36, 21, 30, 72, {11, 15, 36}},
      {"under half a pixel is none", 0.4, 0, 0, 20, 30, 72, {20, 30, 72}},
      {"a tiny page stays a pixel", 0, 0, 1, 2, 3, 300, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    photodoc::geometry_ops::CropFinish finish;
    finish.width = c.width;
    finish.height = c.height;
    finish.resolution = c.resolution;
    const photodoc::geometry_ops::CropTarget got = photodoc::geometry_ops::crop_target(finish, c.rows, c.cols, c.dpi);
    EXPECT_EQ(got.rows, c.expected.rows) << c.name;
    EXPECT_EQ(got.cols, c.expected.cols) << c.name;
    EXPECT_DOUBLE_EQ(got.dpi, c.expected.dpi) << c.name;
    // The flag must be set exactly when the size or the resolution differs from the crop's own. A
    // W of 0.4 or the document's own 72 ppi leaves it false.
    EXPECT_EQ(got.changes, got.rows != c.rows || got.cols != c.cols || got.dpi != c.dpi) << c.name;
  }
}

// A 100 × 50 document at 72 ppi on a white Background with the layer
// "Paint", red over rows 10…30 and columns 10…40, made by a selection and
// Fill as a user makes it.
class RasterCropOptionsTest : public RasterToolsTest {
 protected:
  // The order matters: the option keys are cleared before any crop, the red is filled while the
  // selection limits it, and the steps are counted last. A failed ASSERT in here keeps the test
  // body from running.
  void SetUp() override {
    RasterToolsTest::SetUp();
    for (const char* key : kCropKeys) platform::UserDefaults::shared().remove(key);
    ASSERT_NE(doc().background_layer(), nullptr);
    background_ = doc().background_layer()->id;
    std::string error;
    paint_ = model_->layers().newLayer("Paint", "normal", 255, &error);
    ASSERT_NE(paint_, 0u) << error;
    // The rectangle is top, left, bottom, right, so this is rows 10 to 30 and columns 10 to 40,
    // unlike the x, y order of the drag points.
    select({10, 10, 30, 40});
    WexoDivuzFillOptions fill;
    fill.foreground = 0xFF0000;
    ASSERT_TRUE(model_->fillStroke().fillWithOptions(fill, &error)) << error;
    ASSERT_TRUE(model_->selection().deselect(&error)) << error;
    // The length of the history before any crop, from which cropSteps counts the later steps.
    steps_ = model_->historyLabels().size();
  }
  void TearDown() override {
    for (const char* key : kCropKeys) platform::UserDefaults::shared().remove(key);
    RasterToolsTest::TearDown();
  }

  // The id must name a pixel layer that exists now: the result of find is dereferenced and cast
  // without a check.
  photodoc::PixelLayer& layer(std::uint64_t id) {
    return static_cast<photodoc::PixelLayer&>(*doc().layers.find(id));
  }
  // The layer's red and alpha at a document pixel; alpha 0 outside it.
  std::pair<int, int> at(std::uint64_t id, std::int32_t row, std::int32_t col) {
    photodoc::PixelLayer& l = layer(id);
    // Asks for the one-pixel rectangle at (row, col), so that a position outside the layer's
    // bounds is never used to index its planes.
    if (!l.bounds.contains({row, col, row + 1, col + 1})) return {0, 0};
    // The planes start at the corner of the layer's bounds, not of the document. For bounds
    // starting at (10, 10), document pixel (12, 12) is plane pixel (2, 2).
    const std::int32_t r = row - l.bounds.top, c = col - l.bounds.left;
    // A layer without an alpha plane counts as fully opaque.
    return {l.planes[0].row(r)[c], l.alpha ? l.alpha->row(r)[c] : 255};
  }
  // The steps made since the layer was painted, in order.
  std::vector<std::string> cropSteps() {
    // Skips the first steps_ labels, so the history must not be undone past the point where SetUp
    // left it.
    const std::vector<std::string> all = model_->historyLabels();
    return {all.begin() + static_cast<std::ptrdiff_t>(steps_), all.end()};
  }
  // A failing ASSERT leaves only this helper and not the test that called it, so the test goes on
  // to its own checks of the state.
  void undoSteps(std::size_t count) {
    for (; count > 0; --count) ASSERT_TRUE(model_->undo());
  }
  // The box from the drag, then a click inside commits it.
  void cropBy(WexoPoint from, WexoPoint to) {
    // The box may differ from the drag when a ratio is locked, so the click is aimed at the middle
    // of the box the tool reports. The armed checks show that the drag opened the box and the
    // click closed it.
    drag("bqcrop", from, to);
    ASSERT_TRUE(canvas_->rasterHost().tools().crop().armed());
    const RasterTransformBox& box = canvas_->rasterHost().tools().crop().box();
    click("bqcrop", {(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    ASSERT_FALSE(canvas_->rasterHost().tools().crop().armed());
  }

  std::uint64_t background_ = 0;
  std::uint64_t paint_ = 0;
  std::size_t steps_ = 0;
};

// With W 80 and H 20 the ratio is 4, so the drag from (10, 10) to (50, 12) gives a box of 40 × 10:
// the width of the drag sets the height, and its 2 units of height do not count. The crop then
// ends up at 80 × 20 pixels.
TEST_F(RasterCropOptionsTest, w_h_and_resolution_lock_the_box_and_resample_the_result) {
  struct Case {
    const char* name;
    double width, height, resolution;
    WexoPoint from, to;
    double boxWidth, boxHeight;
    std::int32_t cols, rows;
    double dpi;
  };
  const Case cases[] = {
      {"W and H", 80, 20, 0, {10, 10}, {50, 12}, 40, 10, 80, 20, 72},
      {"W and H at 300 ppi", 80, 20, 300, {10, 10}, {50, 12}, 40, 10, 80, 20, 300},
      {"144 ppi doubles the pixels", 0, 0, 144, {10, 10}, {40, 30}, 30, 20, 60, 40, 144},
      {"W alone", 60, 0, 0, {10, 10}, {40, 30}, 30, 20, 60, 40, 72},
      {"the document's own resolution", 0, 0, 72, {10, 10}, {40, 30}, 30, 20, 30, 20, 72},
      {"the whole page resampled", 50, 25, 0, {0, 0}, {100, 50}, 100, 50, 50, 25, 72},
  };
  // W and H come before the Ratio.
  platform::UserDefaults::shared().set("bq.tool.crop.ratio", "16:9");
  const std::string before = DocumentState::of(doc());
  for (const Case& c : cases) {
    platform::UserDefaults::shared().set("bq.tool.crop.width", c.width);
    platform::UserDefaults::shared().set("bq.tool.crop.height", c.height);
    platform::UserDefaults::shared().set("bq.tool.crop.resolution", c.resolution);
    // Once W or H is missing the 16:9 would take over and the box would no longer be the dragged
    // 30 × 20. The key is not set again in the loop, so the cases meant to show W and H winning
    // over the Ratio have to stay first.
    if (c.width == 0 || c.height == 0) platform::UserDefaults::shared().remove("bq.tool.crop.ratio");
    drag("bqcrop", c.from, c.to);
    // A copy, taken while the box is still open, because the click below commits it.
    const RasterTransformBox box = canvas_->rasterHost().tools().crop().box();
    EXPECT_DOUBLE_EQ(box.right - box.left, c.boxWidth) << c.name;
    EXPECT_DOUBLE_EQ(box.bottom - box.top, c.boxHeight) << c.name;
    click("bqcrop", {(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    EXPECT_EQ(doc().width, c.cols) << c.name;
    EXPECT_EQ(doc().height, c.rows) << c.name;
    EXPECT_DOUBLE_EQ(doc().dpi, c.dpi) << c.name;
    EXPECT_EQ(cropSteps(), std::vector<std::string>{"Crop"}) << c.name << ": one step, resampled in it";
    // A box starting at (10, 10) has the corner of the red as its first pixel. The whole-page case
    // starts at the white corner and is left out.
    if (c.from.x == 10) {
      EXPECT_EQ(at(paint_, 0, 0), std::make_pair(255, 255)) << c.name << ": the red corner is the crop's";
    }
    // Each case starts from the same document, so the crop has to be undone before the next drag.
    undoSteps(cropSteps().size());
    EXPECT_EQ(DocumentState::of(doc()), before) << c.name << ": undone to the document as it was";
  }
  // The message is only evaluated when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(failures_.empty()) << failures_.front();
}

// Pixel (12, 12) is inside the red but above and left of the box, so it tells the two settings
// apart: gone with the option on, red again with it off. With it off the Background also becomes
// an ordinary layer named "Layer 0", which may reach past the canvas.
TEST_F(RasterCropOptionsTest, delete_cropped_pixels_off_keeps_them_for_a_later_canvas_size) {
  struct Case {
    bool deleteCropped;
    std::pair<int, int> paintAtCut;  // red and alpha of "Paint" at (12, 12) again
    bool backgroundStays;
  };
  const Case cases[] = {{true, {0, 0}, true}, {false, {255, 255}, false}};
  const std::string before = DocumentState::of(doc());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleteCropped ? "on" : "off");
    platform::UserDefaults::shared().set("bq.tool.crop.deletecropped", c.deleteCropped);
    // Rows 15…35 and columns 20…50: the red's left and top lie outside.
    cropBy({20, 15}, {50, 35});
    EXPECT_EQ(doc().width, 30);
    EXPECT_EQ(doc().height, 20);
    ASSERT_EQ(cropSteps(), std::vector<std::string>{"Crop"});
    EXPECT_EQ(doc().background_layer() != nullptr, c.backgroundStays);
    const photodoc::PixelLayer& under = layer(background_);
    EXPECT_EQ(under.name, c.backgroundStays ? "Background" : "Layer 0");
    const photodoc::IRect canvas{0, 0, 20, 30};
    // With deletion on, the layer's bounds must fit in the 20 × 30 canvas. With it off they must
    // stick out, since the red began 5 rows above and 10 columns left of the box.
    EXPECT_EQ(canvas.contains(layer(paint_).bounds), c.deleteCropped);
    EXPECT_EQ(canvas.contains(under.bounds), c.deleteCropped);

    // The canvas grown back by its bottom-right anchor puts the old top-left
    // corner at the origin again.
    std::string error;
    // Growing 20 × 30 to 35 rows and 50 columns adds 15 rows at the top and 20 columns at the
    // left, just what the crop took off there, so old document coordinates are valid again.
    ASSERT_TRUE(model_->geometry().resizeCanvasRows(35, 50, 8, 0xFFFFFF, &error)) << error;
    EXPECT_EQ(at(paint_, 12, 12), c.paintAtCut);
    EXPECT_EQ(at(paint_, 20, 30), std::make_pair(255, 255)) << "inside the box either way";
    // Only the alpha is compared, as the bottom layer must be opaque in the regrown corner under
    // both settings.
    EXPECT_EQ(at(background_, 2, 2).second, 255);
    // Two steps, the canvas size and the crop before it.
    undoSteps(2);
    EXPECT_EQ(DocumentState::of(doc()), before) << "undone to the document as it was";
    // The Background has to come back as the same layer with its old id, also in the case where
    // the crop had turned it into "Layer 0".
    EXPECT_EQ(doc().background_layer()->id, background_);
  }
  EXPECT_TRUE(failures_.empty()) << failures_.front();
}

// Return commits the box here instead of a click. A turned box takes two steps, the rotation first
// and then the crop, and the change to 144 ppi must not add a third.
TEST_F(RasterCropOptionsTest, a_turned_box_without_deleting_turns_then_crops_and_undoes) {
  platform::UserDefaults::shared().set("bq.tool.crop.deletecropped", false);
  platform::UserDefaults::shared().set("bq.tool.crop.resolution", 144);
  drag("bqcrop", {20, 10}, {80, 40});
  ASSERT_TRUE(canvas_->rasterHost().tools().crop().armed());
  RasterTransformBox box = canvas_->rasterHost().tools().crop().box();
  // The angle is set on a copy of the box and handed back with setBox, which leaves the tool armed
  // with the turned box.
  box.degrees = 10;
  canvas_->rasterHost().tools().crop().setBox(box);
  const std::string before = DocumentState::of(doc());
  ASSERT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::returnKey, "", 0, 0));
  // Read after the commit, so this is the canvas of the cropped and resampled document.
  const photodoc::IRect rect{0, 0, doc().height, doc().width};
  ASSERT_EQ(cropSteps(), (std::vector<std::string>{"Rotate", "Crop"})) << "resampled in the crop's step";
  EXPECT_EQ(doc().dpi, 144);
  // With deletion off the bottom layer keeps pixels outside the canvas, so the document no longer
  // has a Background.
  EXPECT_EQ(doc().background_layer(), nullptr);
  EXPECT_FALSE(rect.contains(layer(background_).bounds))
      << "the turned image keeps what lies outside the box";
  // One undo for the crop and one for the rotation. After the first alone the document would still
  // be turned.
  undoSteps(2);
  EXPECT_EQ(DocumentState::of(doc()), before);
  EXPECT_TRUE(failures_.empty()) << failures_.front();
}

}  // namespace

}  // namespace skiabridge
