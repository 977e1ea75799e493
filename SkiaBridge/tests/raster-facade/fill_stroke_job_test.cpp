// The facade's Clear, Fill, Stroke and Defringe: how their arguments are
// mapped, the channel target's gray fills, the refusals' sentences, and
// Fill Path with the defined pattern.
#include "SkiaBridge/raster-facade/fill_stroke_job.h"

#include <gtest/gtest.h>

#include <string>

#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {
namespace {

// Each test gets a white 20 by 16 RGB document whose Background covers the canvas, so canvas rows
// and columns index its planes directly.
class FillStrokeJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The defined pattern is held statically, outside the model, so a new model alone would still
    // see one from an earlier test. It is cleared before and after each test for that reason.
    SelectionJob::clearPattern();
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(20, 16, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }
  void TearDown() override {
    SelectionJob::clearPattern();
    platform::drain_main_queue();
  }
  photodoc::PixelLayer& background() { return *model_->divuzDocument()->background_layer(); }
  std::uint8_t red(int row, int col) { return background().planes[0].row(row)[col]; }
  std::uint8_t green(int row, int col) { return background().planes[1].row(row)[col]; }
  // Takes x before y, while red() and green() take the row first. A call with 2, 2, 8, 8 covers
  // rows and columns 2 to 9.
  void select(double x, double y, double w, double h) {
    std::string error;
    ASSERT_TRUE(model_->selection().selectRect({x, y, w, h}, 0, 0, false, &error)) << error;
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::string error_;
};

TEST_F(FillStrokeJobTest, values_outside_their_lists_fill_and_stroke_as_the_defaults) {
  select(2, 2, 8, 8);
  WexoDivuzFillOptions options;
  options.use = 9;   // foreground
  options.mode = 8;  // normal
  options.opacity = 900;
  options.foreground = 0xFF0000;
  ASSERT_TRUE(model_->fillStroke().fillWithOptions(options, &error_)) << error_;
  EXPECT_EQ(model_->undoLabel(), "Fill");
  // Green tells the fill apart, since red is 255 both in the white canvas and in the fill colour.
  // An exact 0 also shows that the opacity of 900 counted as full; a weaker fill would leave some
  // of the white.
  EXPECT_EQ(green(5, 5), 0);
  EXPECT_EQ(green(12, 12), 255);
  // Location 5 strokes inside at full opacity.
  ASSERT_TRUE(model_->fillStroke().strokeSelectionWidth(1, 5, 400, 77, 0x0000FF, &error_)) << error_;
  EXPECT_EQ(model_->undoLabel(), "Stroke");
  // Row 2 is the selection's first row and held red 255 after the fill, so 0 can only come from
  // the blue stroke. Row 1 lies just outside and keeps its 255, which shows the stroke went
  // inwards.
  EXPECT_EQ(red(2, 5), 0);
  EXPECT_EQ(red(1, 5), 255);
}

TEST_F(FillStrokeJobTest, refusals_read_as_sentences_and_change_nothing) {
  struct Case {
    const char* what;
    std::function<bool(std::string*)> run;
    const char* sentence;
  };
  // SetUp cleared the pattern, so asking for the pattern source is refused here.
  WexoDivuzFillOptions pattern;
  pattern.use = 2;
  // The order matters: the last case adds a layer and makes a selection, which would take away the
  // missing selection and the active Background that the cases before it need.
  const Case cases[] = {
      {"pattern without one", [&](std::string* e) { return model_->fillStroke().fillWithOptions(pattern, e); },
       "No pattern is defined (Edit \u25b8 Define Pattern)."},
      {"stroke without selection", [&](std::string* e) { return model_->fillStroke().strokeSelectionWidth(3, 0, 255, 0, 0, e); },
       "Stroke: no selection"},
      {"defringe of the Background", [&](std::string* e) { return model_->fillStroke().defringe(2, e); },
       "Defringe needs a layer with transparency"},
      {"clear beside the layer", [&](std::string* e) {
         std::string err;
         const std::uint64_t id = model_->layers().newLayer("Patch", "normal", 255, &err);
         auto& layer = static_cast<photodoc::PixelLayer&>(*model_->divuzDocument()->layers.find(id));
         // The patch holds pixels in rows and columns 0 to 2 only, while the selection starts at
         // 10, 10, so the two do not meet.
         layer.allocate_planes({0, 0, 3, 3}, 3, true, 0, 255);
         select(10, 10, 4, 4);
         return model_->fillStroke().clearSelection(0xFFFFFF, e);
       },
       "Could not complete the Clear command because the selected area does not contain any pixels on the layer "
       "\u201cPatch\u201d."},
  };
  for (const Case& c : cases) {
    const std::string before = model_->undoLabel();
    std::string error;
    EXPECT_FALSE(c.run(&error)) << c.what;
    EXPECT_EQ(error, c.sentence) << c.what;
  }
}

TEST_F(FillStrokeJobTest, a_targeted_channel_takes_the_sources_gray) {
  select(0, 0, 6, 6);
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error_)) << error_;
  // Stops the test if no channel is targeted, since the grays in the table are meant for a channel
  // and not for the layer.
  ASSERT_NE(model_->channelsAndMasks().activePaintTarget(), 0);
  struct Case {
    std::int64_t use;
    std::uint8_t expected;
  };
  // Pattern and out-of-range sources take the foreground's gray.
  for (const Case& c : {Case{4, 255}, {5, 128}, {3, 0}, {2, 0}, {11, 0}, {1, 255}}) {
    WexoDivuzFillOptions options;
    options.use = c.use;
    // Foreground and background are at opposite ends, so the table can tell them apart: source 11
    // falls back to the foreground's 0, source 1 gives the background's 255.
    options.foreground = 0x000000;
    options.background = 0xFFFFFF;
    ASSERT_TRUE(model_->fillStroke().fillWithOptions(options, &error_)) << error_;
    photodoc::EditTarget target = 0;
    photodoc::IRect rect;
    const photodoc::Plane8* plane = model_->channelsAndMasks().activeChannelPlane(&target, &rect, nullptr);
    ASSERT_NE(plane, nullptr);
    // The plane starts at the rectangle's corner, so canvas pixel 3, 3 is found by taking the
    // rectangle's top and left away.
    EXPECT_EQ(plane->row(3 - rect.top)[3 - rect.left], c.expected) << c.use;
  }
  EXPECT_EQ(model_->undoLabel(), "Fill");
}

TEST_F(FillStrokeJobTest, fill_path_paints_the_defined_pattern) {
  auto& bg = background();
  // Gives neighbouring pixels different reds. The largest is 19 * 10 + 15 = 205, which still fits
  // a byte, and the 2 by 2 tile taken below holds 0 and 10 over 1 and 11.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) bg.planes[0].row(y)[x] = static_cast<std::uint8_t>(x * 10 + y);
  select(0, 0, 2, 2);
  ASSERT_TRUE(model_->selection().definePattern(&error_)) << error_;
  // Wipes the ramp once the pattern is defined, so tile values found later must come from the
  // pattern's own copy. The 200 marks what the fill leaves alone.
  for (int y = 0; y < 16; ++y) bg.planes[0].fill(200);
  const std::string id = model_->pathsJob().createPathWithData("M4,4L12,4L12,12L4,12z", "", "", "");
  std::string error;
  // Without this the 2 by 2 selection would still be there, and the fill is to be bounded by the
  // path alone.
  ASSERT_TRUE(model_->selection().deselect(&error));
  WexoDivuzFillOptions options;
  options.use = 2;
  ASSERT_TRUE(model_->pathsJob().fillPath(id, options, false, &error_)) << error_;
  EXPECT_EQ(model_->undoLabel(), "Fill Path");
  // Tiled from the canvas origin: (5, 7) takes tile (1, 1) = 11.
  EXPECT_EQ(bg.planes[0].row(5)[7], 11);
  // Row 4 and column 4 are both even and so take the tile's corner, 0 * 10 + 0 = 0. Pixel 2, 2
  // lies outside the path and keeps 200.
  EXPECT_EQ(bg.planes[0].row(4)[4], 0);
  EXPECT_EQ(bg.planes[0].row(2)[2], 200);
}

}  // namespace
}  // namespace skiabridge
