// The raster facade's geometry commands: Image Size, resolution, Canvas
// Size, Crop, Flip, the quarter turns and Rotate Arbitrary.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

// Each test opens a blank document, runs commands through geometry() and reads the result from the
// model's size, undo label or background pixels. Refused commands answer false and leave their
// reason in the error text, so many checks come in pairs. Tests that compare pixels call open()
// and then paint_ramp(), in that order, because the ramp is written into the background layer that
// open() creates.
class DivuzModelGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  void open(std::int64_t width, std::int64_t height, int mode = 3) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, mode, 1, 0xFFFFFF, &error)) << error;
  }
  // A picture with structure, so that kernels and offsets show.
  void paint_ramp() {
    // The values depend on both row and column, for example row 7, column 3 gives (259 + 33) &
    // 0xFF = 36. A shift by one row or one column therefore changes the bytes.
    photodoc::PixelLayer* bg = model_->divuzDocument()->background_layer();
    for (photodoc::Plane8& plane : bg->planes)
      for (std::int32_t r = 0; r < plane.rows; ++r)
        for (std::int32_t c = 0; c < plane.cols; ++c) plane.row(r)[c] = static_cast<std::uint8_t>((r * 37 + c * 11) & 0xFF);
  }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(DivuzModelGeometryTest, every_command_without_a_document_says_so) {
  std::string error;
  EXPECT_FALSE(model_->geometry().flip(0, &error));
  EXPECT_EQ(error, "There is no raster document.");
  EXPECT_FALSE(model_->geometry().resampleToRows(10, 10, 2, 0, &error));
  EXPECT_EQ(error, "There is no raster document.");
  // Queries have no error text to fill, so without a document they answer with an empty colour or
  // a rectangle of zeros.
  EXPECT_TRUE(model_->geometry().planeColorFromRGB(0xFF0000).empty());
  EXPECT_EQ(model_->geometry().effectSourceRect(), (std::array<double, 4>{}));
}

TEST_F(DivuzModelGeometryTest, labels_and_engine_sentences_pass_through) {
  open(20, 10);
  std::string error;
  // The callback fails without writing a reason, so the sentence is built from the label instead.
  EXPECT_FALSE(model_->geometry().runGeometry("Crop", &error, [](auto&, auto&, std::string&) { return false; }));
  EXPECT_EQ(error, "Crop failed.");

  // Kind 2 flips horizontally and kind 1 vertically.
  ASSERT_TRUE(model_->geometry().flip(2, &error));
  EXPECT_EQ(model_->undoLabel(), "Flip Horizontal");
  ASSERT_TRUE(model_->geometry().flip(1, &error));
  EXPECT_EQ(model_->undoLabel(), "Flip Vertical");
  // Kinds 0 and 3 both turn clockwise, and kind 1 below turns the other way.
  for (std::int64_t kind : {0, 3}) {
    ASSERT_TRUE(model_->geometry().rotate(kind, &error));
    EXPECT_EQ(model_->undoLabel(), "Rotate 90° CW");
  }
  ASSERT_TRUE(model_->geometry().rotate(1, &error));
  EXPECT_EQ(model_->undoLabel(), "Rotate 90° CCW");
  // A full turn counts as an angle of 0 and is refused, so no step is made for it.
  EXPECT_FALSE(model_->geometry().rotateArbitrary(360, 2, 0xFFFFFF, &error));
  EXPECT_EQ(error, "angle is 0");
  // The document started with 10 rows and 20 columns, and three quarter turns have left 20 rows
  // and 10 columns. The 270 degree rotation swaps them once more, so the new column count must be
  // these 20 rows.
  const std::int64_t rows = model_->rows();
  ASSERT_TRUE(model_->geometry().rotateArbitrary(270, 2, 0xFFFFFF, &error));
  EXPECT_EQ(model_->undoLabel(), "Rotate");
  EXPECT_EQ(model_->cols(), rows);
  // Rows come before columns here. Asking for the present size is refused even though an
  // interpolation is given.
  EXPECT_FALSE(model_->geometry().resampleToRows(model_->rows(), model_->cols(), 3, 0, &error));
  EXPECT_EQ(error, "nothing to change");
  EXPECT_FALSE(model_->geometry().setResolution(0, &error));
  EXPECT_EQ(error, "resolution must be positive");
  ASSERT_TRUE(model_->geometry().setResolution(300, &error));
  EXPECT_EQ(model_->dpi(), 300);
}

TEST_F(DivuzModelGeometryTest, interpolations_outside_the_table_resample_bicubically) {
  auto resampled = [this](std::int64_t interp) {
    // A new model for each run makes each resample start from the same untouched ramp.
    model_ = WexoDivuzModel::create();
    open(40, 30);
    paint_ramp();
    std::string error;
    // Going from 30 by 40 to 17 by 23 is no whole-number ratio, so different kernels give
    // different bytes.
    EXPECT_TRUE(model_->geometry().resampleToRows(17, 23, interp, 0, &error)) << error;
    const photodoc::Plane8& plane = model_->divuzDocument()->background_layer()->planes[1];
    std::string bytes;
    // Rows are copied one at a time with their visible columns only, which gives 17 * 23 = 391
    // bytes.
    for (std::int32_t r = 0; r < plane.rows; ++r) bytes.append(reinterpret_cast<const char*>(plane.row(r)), plane.cols);
    return bytes;
  };
  const std::string bicubic = resampled(2);
  EXPECT_EQ(resampled(9), bicubic);
  EXPECT_EQ(resampled(-1), bicubic);
  // Interpolation 1 has to differ. Without this check the equal results above could also mean that
  // the argument has no effect at all.
  EXPECT_NE(resampled(1), bicubic);
}

TEST_F(DivuzModelGeometryTest, canvas_size_keeps_the_odd_row_at_the_bottom_and_fills_with_the_colour) {
  open(10, 100);
  paint_ramp();
  // Row 0, column 3 holds 33 and row 1 holds 70 in that column, so a shift by one row would be
  // noticed.
  const std::uint8_t top = model_->divuzDocument()->background_layer()->planes[0].row(0)[3];
  std::string error;
  // Growing from 100 to 101 rows leaves one row that cannot be split. Nothing is added on top, so
  // row 0 keeps its pixel and row 100 is the new one in the fill colour.
  ASSERT_TRUE(model_->geometry().resizeCanvasRows(101, 10, 4, 0x102030, &error)) << error;
  const photodoc::PixelLayer* bg = model_->divuzDocument()->background_layer();
  EXPECT_EQ(bg->planes[0].row(0)[3], top);
  EXPECT_EQ(bg->planes[0].row(100)[3], 0x10);
  EXPECT_EQ(bg->planes[2].row(100)[3], 0x30);
  // The undo returns to 100 rows, so shrinking to 99 also deals with a single odd row. Row 0 stays
  // again, which means the bottom row was cut.
  ASSERT_TRUE(model_->undo());
  ASSERT_TRUE(model_->geometry().resizeCanvasRows(99, 10, 4, 0, &error));
  EXPECT_EQ(model_->divuzDocument()->background_layer()->planes[0].row(0)[3], top);
}

TEST_F(DivuzModelGeometryTest, crop_rounds_the_rectangle_like_the_selection_commands) {
  open(20, 20);
  std::string error;
  // The width is negative, so the rectangle runs left from 12.5 to 4.5. The edges are rounded, not
  // the size: a height of 5.2 alone would give 5 rows, but the edges 10.4 and 15.6 give 6.
  ASSERT_TRUE(model_->geometry().cropToRect(12.5, 10.4, -8, 5.2, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(model_->cols(), 8);   // columns 5 (4.5 rounded away) to 13
  EXPECT_EQ(model_->rows(), 6);   // rows 10 to 16 (15.6)
  // After the crop this rectangle covers the whole canvas, so there is nothing to cut off.
  EXPECT_FALSE(model_->geometry().cropToRect(0, 0, 8, 6, 0xFFFFFF, &error));
  EXPECT_EQ(error, "nothing to crop");
  EXPECT_FALSE(model_->geometry().cropToRect(3, 3, 0, 4, 0xFFFFFF, &error));
  EXPECT_EQ(error, "crop rect is empty");
}

TEST_F(DivuzModelGeometryTest, plane_colours_have_one_byte_per_colour_channel) {
  struct Case {
    int mode;
    std::size_t bytes;
  };
  // The first number is the mode and the second the expected byte count. A new model per case
  // keeps the modes apart.
  for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{5, 3}}) {
    model_ = WexoDivuzModel::create();
    open(4, 4, c.mode);
    EXPECT_EQ(model_->geometry().planeColorFromRGB(0xFF0000).size(), c.bytes) << "mode " << c.mode;
  }
  model_ = WexoDivuzModel::create();
  open(4, 4, 3);
  EXPECT_EQ(model_->geometry().planeColorFromRGB(0x102030), (std::vector<std::uint8_t>{0x10, 0x20, 0x30}));
}

TEST_F(DivuzModelGeometryTest, rotated_canvas_sizes_refuse_what_no_canvas_can_hold) {
  using Size = std::vector<std::int64_t>;
  EXPECT_EQ(ImageGeometry::rotatedCanvasRows(100, 200, 90), (Size{200, 100}));
  // The result is rows, then columns. A quarter turn swaps them in either direction.
  EXPECT_EQ(ImageGeometry::rotatedCanvasRows(100, 200, -90), (Size{200, 100}));
  // An empty result means that there is no size to offer, here because a full turn changes
  // nothing.
  EXPECT_EQ(ImageGeometry::rotatedCanvasRows(100, 200, 360), Size{});
  // Rows are 100 * cos 30 + 200 * sin 30 = 186.6, and columns are 200 * cos 30 + 100 * sin 30 =
  // 223.2. Both are rounded to the nearest whole number.
  EXPECT_EQ(ImageGeometry::rotatedCanvasRows(100, 200, 30), (Size{187, 223}));
  // At 45 degrees each side would grow to about 42426, which is refused although the starting size
  // is not negative or empty.
  EXPECT_EQ(ImageGeometry::rotatedCanvasRows(30000, 30000, 45), Size{});
  EXPECT_EQ(ImageGeometry::rotatedCanvasRows(0, 200, 30), Size{});
  EXPECT_EQ(ImageGeometry::rotatedCanvasRows(100, 200, NAN), Size{});
}

}  // namespace

}  // namespace skiabridge
