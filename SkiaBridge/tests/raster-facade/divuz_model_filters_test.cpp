// Filters through the raster facade: argument conversion, apply and Last
// Filter, and the throttled live preview with its trailing render.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/preview_canvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

using photodoc::Plane8;

// The tests drive the model through filters() and tonal(), and time is moved by hand along two
// separate paths. The preview clock reads now_, while held-back renders fire from the
// ManualTimerClock that a preview test creates. Neither moves the other, so a test that lets a
// throttle delay pass has to advance both.
class DivuzModelFiltersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before create(), so the model is built on a thread that is already marked as the main
    // one.
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    // The lambda reads now_ at each call, so adding to now_ is all a test needs to do to move
    // preview time.
    model_->filters().setPreviewClock([this] { return now_; });
  }

  // An RGB document whose background holds a diagonal ramp, bound to a canvas.
  void open_ramp(int width, int height, int mode = 3) {
    // The default mode 3 is RGB, the mode the filter tests need, as Bitmap documents are refused.
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, mode, 0, 0xFFFFFF, &error)) << error;
    auto* layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
    ASSERT_TRUE(layer && layer->is_pixel());
    // Each plane gets the same values, for example row 10, column 20 holds (70 + 260) % 256 = 74.
    // The wrap at 256 matters: a symmetric blur leaves the inside of a straight ramp unchanged,
    // but it does change the jumps from high to low values.
    for (Plane8& plane : layer->planes)
      for (int r = 0; r < plane.rows; ++r)
        for (int c = 0; c < plane.cols; ++c) plane.row(r)[c] = static_cast<std::uint8_t>((r * 7 + c * 13) % 256);
    // The canvas is bound after the pixels are in place. They were written straight into the
    // planes, so they add no undo step.
    canvas_ = std::make_shared<PreviewCanvas>();
    model_->bindToSkiaView(canvas_);
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
  double now_ = 100.0;
};

TEST(FilterArgsConversion, dictionary_entries_reach_the_engine_arguments) {
  const auto* blur = FiltersJob::filterSpec("gaussian_blur");
  const auto* custom = FiltersJob::filterSpec("custom");
  ASSERT_TRUE(blur && custom);
  // The key is taken from the filter's own description, so the test holds whatever the first
  // parameter is called.
  std::string key = blur->params.front().key;

  // A text under a parameter key leaves the number at its default.
  auto args = convertFilterArgs(*blur, {{key, std::string("5")}, {"extra", 2.5}}, nullptr);
  // The text is filed under strings, and the number of the same key keeps its default. The key
  // "extra", which the test adds by itself, still arrives among the values.
  EXPECT_EQ(args.values.at(key), blur->params.front().def);
  EXPECT_EQ(args.strings.at(key), "5");
  EXPECT_EQ(args.values.at("extra"), 2.5);

  // A kernel has 25 cells. A list of 24 is ignored as a whole and the default kernel stays,
  // checked at cell 12, the middle one.
  std::vector<double> cells24(24, 1), cells25(25, 2);
  auto short_kernel = convertFilterArgs(*custom, {{"kernel", cells24}}, nullptr);
  EXPECT_EQ(short_kernel.kernel[12], photodoc::filters::default_kernel()[12]);
  auto full_kernel = convertFilterArgs(*custom, {{"kernel", cells25}}, nullptr);
  EXPECT_EQ(full_kernel.kernel[0], 2);
  // A list is not filed a second time among the plain numbers.
  EXPECT_FALSE(full_kernel.values.count("kernel"));

  auto gray = photodoc::DivuzDocument::create(photodoc::Mode::Grayscale, 4, 4, false);
  ASSERT_TRUE(gray);
  auto coloured = convertFilterArgs(*blur, {{"backgroundRGB", double(0xFF0000)}}, gray.get());
  // A colour is turned into the document's own channels: in Grayscale pure red becomes the single
  // byte 77, about 0.3 of 255. A colour that was not given stays empty.
  EXPECT_EQ(coloured.background, std::vector<std::uint8_t>{77});
  EXPECT_TRUE(coloured.foreground.empty());
}

TEST(FilterArgsConversion, description_is_stable_and_locale_free) {
  // The entries are given as radius, name, kernel and come out sorted by key, so equal
  // dictionaries give equal texts. The quote inside the text is escaped, and the list has
  // parentheses and commas so that it cannot be mixed up with the semicolons between entries.
  WexoFilterArgsDictionary a{{"radius", 2.5}, {"name", std::string("x\"y")}, {"kernel", std::vector<double>{1, -2}}};
  EXPECT_EQ(describeFilterArgs(a), "{kernel=(1,-2);name=\"x\\\"y\";radius=2.5}");
}

TEST_F(DivuzModelFiltersTest, refusals_name_their_reason_in_order) {
  std::string error;
  // With neither a document nor an earlier filter, the missing filter is the reason that is
  // reported.
  EXPECT_FALSE(model_->filters().applyLastFilter(&error));
  EXPECT_EQ(error, "No filter has been applied yet.");
  EXPECT_FALSE(model_->filters().applyFilter("gaussian_blur", {}, &error));
  EXPECT_EQ(error, "There is no raster document.");
  EXPECT_EQ(FiltersJob::filterSpec(""), nullptr);

  ASSERT_TRUE(model_->files().newDocumentWithWidth(8, 8, 72, 0, 0, 0xFFFFFF, &error)) << error;  // Bitmap
  // A Bitmap document refuses filters too, yet the unknown name is reported first. Only a known
  // filter gets as far as the mode check below.
  EXPECT_FALSE(model_->filters().applyFilter("no_such_filter", {}, &error));
  EXPECT_EQ(error, "Unknown filter.");
  EXPECT_FALSE(model_->filters().applyFilter("gaussian_blur", {}, &error));
  EXPECT_EQ(error, "Filters are not available in Bitmap or Indexed Color mode.");
  // Refused calls are not remembered, so Last Filter still has nothing to repeat.
  EXPECT_TRUE(model_->filters().lastFilterId().empty());
  EXPECT_EQ(model_->filters().lastFilterArgs(), nullptr);
}

TEST_F(DivuzModelFiltersTest, apply_remembers_the_filter_and_last_filter_repeats_it) {
  open_ramp(32, 24);
  EXPECT_EQ(model_->filters().lastFilterLabel(), "Last Filter");
  std::string error;
  WexoFilterArgsDictionary args{{"radius", 2.0}};
  ASSERT_TRUE(model_->filters().applyFilter("gaussian_blur", args, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), FiltersJob::filterSpec("gaussian_blur")->label);
  EXPECT_EQ(model_->filters().lastFilterLabel(), "Apply " + FiltersJob::filterSpec("gaussian_blur")->label);
  ASSERT_NE(model_->filters().lastFilterArgs(), nullptr);
  // The arguments are remembered as the caller gave them, not in their converted form.
  EXPECT_EQ(*model_->filters().lastFilterArgs(), args);
  std::int64_t cursor = model_->undoCursor();
  ASSERT_TRUE(model_->filters().applyLastFilter(&error)) << error;
  // Repeating the filter adds a history step of its own and does not replace the first one.
  EXPECT_EQ(model_->undoCursor(), cursor + 1);
}

TEST_F(DivuzModelFiltersTest, repeated_preview_is_not_rendered_again_and_close_ones_are_held_back) {
  open_ramp(64, 48);
  // Created before the first preview and kept until the end of the test, so that the timers of
  // this test run on it.
  platform::ManualTimerClock clock;
  int installs = 0;
  model_->filterPreviewInstalled = [&](const photodoc::IRect&, const std::vector<const Plane8*>&) { ++installs; };
  WexoFilterArgsDictionary args{{"radius", 3.0}};
  EXPECT_TRUE(model_->filters().previewFilter("gaussian_blur", args, 0, 0, 64, 48));
  EXPECT_TRUE(model_->tonal().previewArmed());
  now_ += 0.01;
  // The same request 0.01 later answers true because its picture is already showing. No second
  // install happens.
  EXPECT_TRUE(model_->filters().previewFilter("gaussian_blur", args, 0, 0, 64, 48));
  EXPECT_EQ(installs, 1);
  // Other arguments so soon after a render are held back: the call answers false and a timer is
  // left to deliver them.
  EXPECT_FALSE(model_->filters().previewFilter("gaussian_blur", {{"radius", 4.0}}, 0, 0, 64, 48));
  EXPECT_EQ(installs, 1);
  // Clearing has to drop the waiting request as well as the visible preview. Both clocks then move
  // well past the delay to show that nothing comes back.
  model_->tonal().clearPreview();
  EXPECT_FALSE(model_->tonal().previewArmed());
  now_ += 1;
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(installs, 1) << "a cleared preview must not come back from the held-back request";
}

TEST_F(DivuzModelFiltersTest, held_back_preview_arrives_once_and_equals_the_applied_result) {
  open_ramp(64, 48);
  platform::ManualTimerClock clock;
  photodoc::IRect shown;
  std::vector<Plane8> shownPlanes;
  int installs = 0;
  model_->filterPreviewInstalled = [&](const photodoc::IRect& rect, const std::vector<const Plane8*>& planes) {
    ++installs;
    shown = rect;
    shownPlanes.clear();
    // The planes are cloned because they are compared after the callback has returned and after
    // the filter has changed the layer.
    for (const Plane8* plane : planes) shownPlanes.push_back(plane->clone());
  };
  EXPECT_TRUE(model_->filters().previewFilter("gaussian_blur", {{"radius", 1.0}}, 0, 0, 64, 48));
  now_ += 0.02;
  EXPECT_FALSE(model_->filters().previewFilter("gaussian_blur", {{"radius", 2.0}}, 0, 0, 64, 48));
  now_ += 0.02;
  // This request takes the place of the waiting one with radius 2, so only radius 3 may still be
  // rendered.
  EXPECT_FALSE(model_->filters().previewFilter("gaussian_blur", {{"radius", 3.0}}, 0, 0, 64, 48));
  EXPECT_EQ(installs, 1);
  // The preview clock now stands 0.09 after the first render. Moving the timer clock then delivers
  // exactly one more install, and a further 500 ms adds none.
  now_ += 0.05;
  clock.advance(std::chrono::milliseconds(60));
  ASSERT_EQ(installs, 2);
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(installs, 2);

  std::string error;
  ASSERT_TRUE(model_->filters().applyFilter("gaussian_blur", {{"radius", 3.0}}, &error)) << error;
  // Applying the filter ends the preview, so the layer's own pixels are what remains to compare.
  EXPECT_FALSE(model_->tonal().previewArmed());
  auto* layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
  ASSERT_EQ(shownPlanes.size(), layer->planes.size());
  // Preview and layer each count rows from their own top edge, so the index goes through document
  // coordinates. With shown.top 10 and bounds.top 4, preview row 2 is document row 12 and layer
  // row 8. Columns work the same way.
  for (std::size_t p = 0; p < shownPlanes.size(); ++p)
    for (int r = 0; r < shownPlanes[p].rows; ++r)
      for (int c = 0; c < shownPlanes[p].cols; ++c)
        ASSERT_EQ(shownPlanes[p].row(r)[c],
                  layer->planes[p].row(r + shown.top - layer->bounds.top)[c + shown.left - layer->bounds.left])
            << "plane " << p << " at " << r << "," << c;
}

}  // namespace

}  // namespace skiabridge
