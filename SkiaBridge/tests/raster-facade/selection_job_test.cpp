// The selection job driven through its own interface: the outline cache of
// the marching ants against the selection epoch and document adoption, and
// the clipboard image and pattern that every raster window shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/pattern.h"

namespace skiabridge {

namespace {

using testing::FakePasteboard;

// {left, top, right, bottom} of the outline's end points.
std::array<double, 4> outline_box(const svgscene::PathData& path) {
  std::array<double, 4> box = {1e9, 1e9, -1e9, -1e9};
  for (const svgscene::PathSegment& segment : path.segments) {
    if (segment.kind == svgscene::SegmentKind::close) continue;
    const svgscene::Point p = svgscene::segment_end(segment);
    box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
  }
  return box;
}

// A width x height RGB document whose Background holds a pattern of colours
// that `seed` varies.
std::shared_ptr<WexoDivuzModel> patterned_document(std::int64_t width, std::int64_t height, int seed) {
  auto model = WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(width, height, 72, 3, 1, 0xFFFFFF, &error)) << error;
  auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  for (std::size_t k = 0; k < layer->planes.size(); ++k)
    for (std::int32_t r = 0; r < layer->planes[k].rows; ++r)
      for (std::int32_t c = 0; c < layer->planes[k].cols; ++c)
        layer->planes[k].row(r)[c] = static_cast<std::uint8_t>(r * 11 + c * 7 + k * 50 + seed);
  return model;
}

class SelectionJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    board_ = std::make_shared<FakePasteboard>();
    SelectionJob::setGeneralPasteboard(board_);
    SelectionJob::clearClipboardImage();
  }
  void TearDown() override {
    SelectionJob::setGeneralPasteboard(nullptr);
    SelectionJob::clearClipboardImage();
    platform::drain_main_queue();
  }
  std::shared_ptr<FakePasteboard> board_;
  std::string error_;
};

TEST_F(SelectionJobTest, outline_is_cached_per_selection_epoch_and_dropped_when_a_document_is_adopted) {
  auto model = patterned_document(40, 30, 0);
  SelectionJob& job = model->selection();
  EXPECT_EQ(job.selectionOutlinePath(), nullptr);

  struct Case {
    const char* name;
    std::function<bool(SelectionJob&, std::string*)> run;
    std::array<double, 4> box;
  };
  const Case cases[] = {
      {"rectangle", [](SelectionJob& j, std::string* e) { return j.selectRect({2, 3, 10, 5}, 0, 0, false, e); },
       {2, 3, 12, 8}},
      {"moved outline", [](SelectionJob& j, std::string* e) { return j.moveSelectionOutlineBy(5, -1, e); },
       {7, 2, 17, 7}},
      {"added rectangle", [](SelectionJob& j, std::string* e) { return j.selectRect({0, 20, 4, 4}, 1, 0, false, e); },
       {0, 2, 17, 24}},
      {"all", [](SelectionJob& j, std::string* e) { return j.selectAll(e); }, {0, 0, 40, 30}},
  };
  for (const Case& c : cases) {
    const std::uint64_t epoch = model->selectionEpoch();
    ASSERT_TRUE(c.run(job, &error_)) << c.name << ": " << error_;
    EXPECT_NE(model->selectionEpoch(), epoch) << c.name;
    const svgscene::PathData* outline = job.selectionOutlinePath();
    ASSERT_NE(outline, nullptr) << c.name;
    EXPECT_EQ(outline_box(*outline), c.box) << c.name;
    EXPECT_EQ(model->selection().selectionOutlinePath(), outline) << c.name;  // the facade hands out the job's cache
  }

  // A change outside the History keeps the epoch, so the cached outline
  // stays until the job learns that the document changed under it.
  photodoc::DivuzDocument& document = *model->divuzDocument();
  document.selection.bounds = {10, 20, 15, 30};  // top, left, bottom, right
  EXPECT_EQ(outline_box(*job.selectionOutlinePath()), (std::array<double, 4>{0, 0, 40, 30}));
  job.documentAdopted();
  EXPECT_EQ(outline_box(*job.selectionOutlinePath()), (std::array<double, 4>{20, 10, 30, 15}));
  EXPECT_FALSE(job.floatingSelectionOpen());

  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, 3, 1, 0xFFFFFF, &error_)) << error_;
  EXPECT_FALSE(job.hasSelection());
  EXPECT_EQ(job.selectionOutlinePath(), nullptr);
  EXPECT_FALSE(job.canReselect());  // the last selection belonged to the document that went
  EXPECT_TRUE(model->canUndoNextStep());
}

TEST_F(SelectionJobTest, clipboard_image_and_pattern_are_shared_by_every_raster_window) {
  auto source = patterned_document(20, 16, 0);
  auto target = patterned_document(30, 30, 100);
  SelectionJob& from = source->selection();
  SelectionJob& to = target->selection();

  ASSERT_TRUE(from.selectRect({4, 2, 6, 5}, 0, 0, false, &error_)) << error_;
  ASSERT_TRUE(from.copyToPasteboard(false, &error_)) << error_;
  ASSERT_TRUE(from.definePattern(&error_)) << error_;
  EXPECT_TRUE(SelectionJob::clipboardHoldsNativePixels());

  const std::uint64_t id = to.pasteKind(0, {}, &error_);
  ASSERT_NE(id, 0u) << error_;
  EXPECT_EQ(target->undoLabel(), "Paste");
  const auto& pasted = *static_cast<photodoc::PixelLayer*>(target->divuzDocument()->layers.find(id));
  // Pixels of another document are centred on the canvas, not put back in place.
  EXPECT_EQ(pasted.bounds, (photodoc::IRect{12, 12, 17, 18}));
  const auto& copied = *static_cast<photodoc::PixelLayer*>(source->activeLayer());
  for (std::size_t k = 0; k < 3; ++k)
    for (std::int32_t r = 0; r < 5; ++r)
      for (std::int32_t c = 0; c < 6; ++c)
        ASSERT_EQ(pasted.planes[k].row(r)[c], copied.planes[k].row(r + 2)[c + 4]) << k << " " << r << " " << c;
  const std::uint64_t back = from.pasteKind(0, {}, &error_);
  ASSERT_NE(back, 0u) << error_;
  const auto& returned = *static_cast<photodoc::PixelLayer*>(source->divuzDocument()->layers.find(back));
  EXPECT_EQ(returned.bounds, (photodoc::IRect{2, 4, 7, 10}));  // into the document they came from: in place

  const photodoc::Pattern* pattern = SelectionJob::currentPattern();
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern, SelectionJob::currentPattern());
  EXPECT_EQ(pattern->rows, 5);
  EXPECT_EQ(pattern->cols, 6);

  // Another program takes the board and the image goes: nothing is left to paste.
  board_->put_foreign({{"text/plain", "hello"}});
  SelectionJob::clearClipboardImage();
  EXPECT_FALSE(SelectionJob::hasClipboardImage());
  std::string error;
  EXPECT_EQ(to.pasteKind(0, {}, &error), 0u);
  EXPECT_EQ(error, "The clipboard holds no pixels.");
  EXPECT_TRUE(SelectionJob::hasPattern());  // the pattern is not the clipboard's
}

}  // namespace

}  // namespace skiabridge
