// The image geometry job driven directly: what its commands hand the engine
// and that each is one step the history takes back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

// SetUp leaves model_ without a document, and the first test relies on that gap; a test that needs
// pixels calls open() first.
class ImageGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  // The queue is drained while model_ is still alive, because fixture members are destroyed only
  // after TearDown.
  void TearDown() override { platform::drain_main_queue(); }

  // Looked up on each call, so it follows model_ when a test replaces it.
  ImageGeometry& geometry() { return model_->geometry(); }
  // Width comes first here, so open(20, 10) gives 10 rows and 20 columns.
  void open(std::int64_t width, std::int64_t height) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(ImageGeometryTest, the_block_runs_on_the_facades_document_and_history_and_its_refusal_becomes_a_sentence) {
  int runs = 0;
  std::string sentence;
  // Captures by reference, so each call reports whatever sentence holds at that moment; returning
  // false is the refusal.
  const ImageGeometry::Block block = [&](photodoc::DivuzDocument& document, photodoc::History& history,
                                         std::string& message) {
    ++runs;
    EXPECT_EQ(&document, model_->divuzDocument());
    EXPECT_EQ(&history, &model_->history());
    message = sentence;
    return false;
  };
  std::string error;
  // With no document open the block must not run at all, which the zero count confirms.
  EXPECT_FALSE(geometry().runGeometry("Crop", &error, block));
  EXPECT_EQ(error, "There is no raster document.");
  EXPECT_EQ(runs, 0);

  open(6, 4);
  struct Case {
    const char* label;
    const char* message;
    const char* expected;
  };
  // An empty message falls back to the label plus " failed."; a message the block did set comes
  // through unchanged.
  const Case cases[] = {
      {"Crop", "", "Crop failed."},
      {"Canvas Size", "", "Canvas Size failed."},
      {"Crop", "nothing to crop", "nothing to crop"},
  };
  for (const Case& c : cases) {
    sentence = c.message;
    error.clear();
    EXPECT_FALSE(geometry().runGeometry(c.label, &error, block));
    EXPECT_EQ(error, c.expected);
  }
  // One run per case, and a refused command leaves nothing to undo.
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(model_->canUndo());
}

TEST_F(ImageGeometryTest, each_command_is_one_labelled_step_that_undo_takes_back) {
  struct Case {
    const char* label;
    std::function<bool(ImageGeometry&, std::string*)> command;
    std::int64_t rows;
    std::int64_t cols;
  };
  // The resize calls take rows before columns, but the crop takes width before height: 5, 3 ends
  // as 3 rows and 5 columns. The quarter turn swaps 10 by 20 into 20 by 10.
  const Case cases[] = {
      {"Image Size", [](ImageGeometry& g, std::string* e) { return g.resampleToRows(5, 10, 2, 0, e); }, 5, 10},
      {"Canvas Size",
       [](ImageGeometry& g, std::string* e) { return g.resizeCanvasRows(12, 30, 4, 0x102030, e); }, 12, 30},
      {"Crop", [](ImageGeometry& g, std::string* e) { return g.cropToRect(2, 1, 5, 3, 0xFFFFFF, e); }, 3, 5},
      {"Rotate 90° CW", [](ImageGeometry& g, std::string* e) { return g.rotate(0, e); }, 20, 10},
      {"Flip Vertical", [](ImageGeometry& g, std::string* e) { return g.flip(1, e); }, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh history per case lets a single undo prove the command made exactly one step:
    // canUndo() must then be false.
    model_ = WexoDivuzModel::create();
    open(20, 10);
    std::string error;
    ASSERT_TRUE(c.command(geometry(), &error)) << error;
    EXPECT_EQ(model_->undoLabel(), c.label);
    EXPECT_EQ(model_->rows(), c.rows);
    EXPECT_EQ(model_->cols(), c.cols);
    ASSERT_TRUE(model_->undo());
    EXPECT_FALSE(model_->canUndo());
    EXPECT_EQ(model_->rows(), 10);
    EXPECT_EQ(model_->cols(), 20);
  }
}

TEST_F(ImageGeometryTest, canvas_colours_are_the_documents_plane_bytes) {
  open(4, 4);
  // The top byte, 0xAA, is dropped; the rest become one byte per plane, red first.
  EXPECT_EQ(geometry().planeColorFromRGB(0xAA102030), (std::vector<std::uint8_t>{0x10, 0x20, 0x30}));
  std::string error;
  // Widening from 4 to 6 columns with this anchor adds columns 4 and 5 on the right, so column 5
  // shows the canvas colour while column 0 stays white.
  ASSERT_TRUE(geometry().resizeCanvasRows(4, 6, 3, 0x102030, &error)) << error;
  const photodoc::PixelLayer* background = model_->divuzDocument()->background_layer();
  ASSERT_NE(background, nullptr);
  for (int plane = 0; plane < 3; ++plane) {
    // Gives 0x10, 0x20 and 0x30 for planes 0 to 2, so swapped planes would fail.
    EXPECT_EQ(background->planes[static_cast<std::size_t>(plane)].row(2)[5], 0x10 * (plane + 1)) << plane;
    EXPECT_EQ(background->planes[static_cast<std::size_t>(plane)].row(2)[0], 0xFF) << plane;
  }
}

}  // namespace

}  // namespace skiabridge
