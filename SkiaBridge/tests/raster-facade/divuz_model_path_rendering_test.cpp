// Make Selection, Make Work Path, Fill Path, Stroke Path and path thumbnails
// of the raster facade.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/selection/selection_state.h"

namespace skiabridge {

namespace {

// A square from 4 to 12 on both axes, so it covers pixels 4 to 11. Pixel (8, 8) is well inside and
// (2, 2) well outside, which is what the tests probe.
constexpr const char* kSquare = "M4,4L12,4L12,12L4,12z";

// Each test gets its own model and draws paths as SVG path text, then reads the result from the
// document: selection values, Background planes or thumbnail bytes. Documents are opened by the
// tests, since one case needs a model without any and the thumbnail test needs another size.
class DivuzModelPathRenderingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  void open(std::int64_t width = 16, std::int64_t height = 16) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  // Takes the row first, whereas path text gives x first. 255 is fully selected and 0 not at all.
  std::uint8_t selected(int row, int col) { return doc().selection_value_at(row, col); }
  // Dereferences the Background, so a document that has one must be open.
  photodoc::PixelLayer& background() { return *doc().background_layer(); }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(DivuzModelPathRenderingTest, make_selection_combines_and_feathers_in_its_own_steps) {
  open();
  const std::string id = model_->pathsJob().createPathWithData(kSquare, "", "", "");
  std::string error;
  // The second argument says how to combine with the existing selection. The checks below show 7
  // leaving just the new path, while 1 keeps what was selected before.
  ASSERT_TRUE(model_->pathsJob().pathToSelection(id, 7, 0, false, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Make Selection");
  EXPECT_EQ(selected(8, 8), 255);
  EXPECT_EQ(selected(2, 2), 0);
  // This square covers pixels 0 to 2 and does not touch the first one, so (1, 1) and (8, 8) tell
  // the two apart.
  const std::string other = model_->pathsJob().createPathWithData("M0,0L3,0L3,3L0,3z", "", "", "");
  ASSERT_TRUE(model_->pathsJob().pathToSelection(other, 1, 0, false, &error));
  EXPECT_EQ(selected(1, 1), 255);
  EXPECT_EQ(selected(8, 8), 255);
  // The same path with 7 instead of 1: (8, 8) came from the first path and must now be gone.
  ASSERT_TRUE(model_->pathsJob().pathToSelection(other, 7, 0, false, &error));
  EXPECT_EQ(selected(8, 8), 0);

  const std::size_t before = model_->historyLabels().size();
  // A feather radius of 3 adds a second history step after the selection, so taking the whole
  // command back needs two undos.
  ASSERT_TRUE(model_->pathsJob().pathToSelection(id, 0, 3, true, &error)) << error;
  const auto labels = model_->historyLabels();
  ASSERT_EQ(labels.size(), before + 2);
  EXPECT_EQ(labels[labels.size() - 2], "Make Selection");
  EXPECT_EQ(labels.back(), "Feather");
}

TEST_F(DivuzModelPathRenderingTest, refusals_read_as_sentences) {
  // Declared before the table because the lambdas capture it by reference. It is still empty when
  // they are built and gets its value in the loop, before the cases that use it run.
  std::string id;
  // One refusal: run returns true if the command went through, so false is expected, together with
  // the exact sentence.
  struct Case {
    const char* what;
    std::function<bool(std::string*)> run;
    const char* sentence;
  };
  WexoDivuzFillOptions fill;
  // The cases share one model and build on each other, so their order matters: the first needs no
  // document, the second opens one, and later ones inherit the layers, selection and lock left
  // behind.
  const Case cases[] = {
      {"selection without document", [&](std::string* e) { return model_->pathsJob().pathToSelection("path-1", 0, 0, true, e); },
       "There is no raster document."},
      {"selection of no path", [&](std::string* e) { return model_->pathsJob().pathToSelection("path-9", 0, 0, true, e); },
       "That path is empty."},
      {"work path without selection",
       [&](std::string* e) { return !model_->pathsJob().makeWorkPathFromSelectionTolerance(2, e).empty(); },
       "Make Work Path needs a selection."},
      {"content-aware", [&](std::string* e) {
         WexoDivuzFillOptions o;
         o.use = 6;
         return model_->pathsJob().fillPath(id, o, true, e);
       }, "Content-Aware is not available for Fill Path."},
      {"no pattern", [&](std::string* e) {
         // The pattern is cleared through the class, not through this model, so one defined
         // elsewhere could otherwise still be set and the fill would not be refused.
         SelectionJob::clearPattern();
         WexoDivuzFillOptions o;
         o.use = 2;
         return model_->pathsJob().fillPath(id, o, true, e);
       }, "No pattern is defined (Edit ▸ Define Pattern)."},
      {"outside the layer", [&](std::string* e) {
         std::string err;
         const std::uint64_t layer = model_->layers().newLayer("", "normal", 255, &err);
         photodoc::PixelLayer& l = static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer));
         // Rows and columns 20 to 22 lie beyond the path, which ends at 12, so path and layer have
         // nothing in common.
         l.allocate_planes({20, 20, 23, 23}, 3, true, 0, 255);
         return model_->pathsJob().fillPath(id, fill, true, e);
       }, "The path does not touch the layer."},
      {"outside the selection", [&](std::string* e) {
         // The case before left its small layer active; the Background is needed again so that the
         // path does touch the layer.
         model_->layers().setActiveLayer(background().id);
         std::string err;
         // Selects rows and columns 0 and 1. The path starts at 4, so it meets the layer but no
         // selected pixel, which gives a different sentence from the case above.
         photodoc::selection_ops::select_rect(doc(), model_->history(), {0, 0, 2, 2}, photodoc::CombineMode::Replace,
                                              false, &err, 0);
         return model_->pathsJob().fillPath(id, fill, true, e);
       }, "The path does not cover any pixel of the layer."},
      {"locked layer", [&](std::string* e) {
         // The 2 x 2 selection is still in place, so this also shows that the lock is reported
         // before the missing overlap.
         background().locked = true;
         return model_->pathsJob().fillPath(id, fill, true, e);
       }, "The active layer is locked."},
      {"group layer", [&](std::string* e) {
         std::string err;
         // The new group becomes the active layer, and strokePath refuses it because it has no
         // pixels to paint.
         model_->layers().newGroup("", &err);
         return model_->pathsJob().strokePath(id, 1, 0, e);
       }, "The active layer holds no pixels."},
  };
  for (const Case& c : cases) {
    // Opens the document just before the second case, as the first one has to run without it. The
    // path made here serves the fill and stroke cases.
    if (std::string(c.what) == "selection of no path") {
      open();
      id = model_->pathsJob().createPathWithData(kSquare, "", "", "");
    }
    std::string error;
    EXPECT_FALSE(c.run(&error)) << c.what;
    EXPECT_EQ(error, c.sentence) << c.what;
  }
}

TEST_F(DivuzModelPathRenderingTest, make_work_path_leaves_one_work_path) {
  open();
  std::string error;
  // Selects rows 2 to 9 and columns 3 to 11, as the bottom 10 and the right 12 are exclusive.
  ASSERT_TRUE(photodoc::selection_ops::select_rect(doc(), model_->history(), {2, 3, 10, 12},
                                                   photodoc::CombineMode::Replace, false, &error, 0));
  // An existing work path, so that the command has something to replace; the count further down
  // would be 2 if it stayed.
  model_->pathsJob().createPathWithData(kSquare, "work", "", "");
  const std::size_t before = model_->historyLabels().size();
  const std::string id = model_->pathsJob().makeWorkPathFromSelectionTolerance(2, &error);
  ASSERT_FALSE(id.empty()) << error;
  // Removing the old work path and adding the new one must together make one step.
  EXPECT_EQ(model_->historyLabels().size(), before + 1);
  EXPECT_EQ(model_->undoLabel(), "Make Work Path");
  int work = 0;
  for (const WexoDivuzPathInfo& info : model_->pathsJob().list()) work += info.isWorkPath ? 1 : 0;
  EXPECT_EQ(work, 1);
  EXPECT_EQ(model_->pathsJob().activePath()->name, "Work Path");
  // The traced outline selects what was selected.
  ASSERT_TRUE(model_->pathsJob().pathToSelection(id, 0, 0, false, &error));
  // First selected pixel, then the last one at (9, 11), then (10, 11) just below it, which must
  // stay out. Tracing with tolerance 2 must not shift these edges.
  EXPECT_EQ(selected(2, 3), 255);
  EXPECT_EQ(selected(9, 11), 255);
  EXPECT_EQ(selected(10, 11), 0);
}

TEST_F(DivuzModelPathRenderingTest, fill_and_stroke_paint_the_active_layer) {
  open();
  const std::string id = model_->pathsJob().createPathWithData(kSquare, "", "", "");
  std::string error;
  WexoDivuzFillOptions options;
  options.use = 0;
  options.foreground = 0xFF0000;
  ASSERT_TRUE(model_->pathsJob().fillPath(id, options, false, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Fill Path");
  // The page was white, so red is 255 with or without the fill. Green dropping to 0 is what proves
  // that red was painted.
  EXPECT_EQ(background().planes[0].row(8)[8], 255);
  EXPECT_EQ(background().planes[1].row(8)[8], 0);
  EXPECT_EQ(background().planes[1].row(2)[2], 255);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(background().planes[1].row(8)[8], 255);

  // A hair-thin stroke still paints one pixel wide.
  const std::string line = model_->pathsJob().createPathWithData("M0,8.5L16,8.5", "", "", "");
  // The line runs along y = 8.5, the middle of row 8. Widened to one pixel it covers 8.0 to 9.0,
  // exactly that row, so row 8 turns fully black while rows 7 and 9 stay white.
  ASSERT_TRUE(model_->pathsJob().strokePath(line, 0.2, 0x000000, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Stroke Path");
  EXPECT_EQ(background().planes[0].row(8)[5], 0);
  EXPECT_EQ(background().planes[0].row(7)[5], 255);
  EXPECT_EQ(background().planes[0].row(9)[5], 255);
}

TEST_F(DivuzModelPathRenderingTest, thumbnails_centre_the_document) {
  open(1000, 500);
  const std::string id = model_->pathsJob().createPathWithData("M0,0L1000,0L1000,500L0,500z", "", "", "");
  // A request for 3 x 3 comes back as 4 x 4, so callers must take the size from the result and not
  // from what they asked for.
  auto small = model_->pathsJob().pathThumbnail(id, 3, 3);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 4);
  EXPECT_EQ(small->height, 4);
  auto thumb = model_->pathsJob().pathThumbnail(id, 40, 40);
  ASSERT_TRUE(thumb);
  // Four bytes per pixel with alpha last. For (20, 10) the index is (10 * 40 + 20) * 4 + 3 = 1683.
  auto alpha = [&](int x, int y) { return thumb->rgba[(static_cast<std::size_t>(y) * 40 + x) * 4 + 3]; };
  // s = 0.04: the 20-row page sits between 10 empty rows above and below;
  // its one-pixel outline straddles the page edge.
  for (int y : {0, 8, 31, 39}) EXPECT_EQ(alpha(20, y), 0) << y;
  // Inside the page the fill has a fixed partial alpha. On its first and last rows, 10 and 29, the
  // outline lies over the fill and raises it.
  EXPECT_EQ(alpha(20, 20), 0x3c);
  EXPECT_GT(alpha(20, 10), 0x3c);
  EXPECT_GT(alpha(20, 29), 0x3c);
  EXPECT_FALSE(model_->pathsJob().pathThumbnail("path-9", 40, 40));
}

}  // namespace

}  // namespace skiabridge
