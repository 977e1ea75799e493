// The filters job on its own interface: what Last Filter keeps through
// refusals and a change of document, what adopting a document drops of the
// live preview, and how a gallery chain's entries become filter effects.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "testing/preview_canvas.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

using nlohmann::json;

// The preview clock is replaced by now_, so tests decide how much time passes between two previews
// and never have to wait.
class FiltersJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    // The lambda reads now_ at each call, so a later change of the field moves the clock. It is
    // set on this model only; a test that makes another model has to set it again.
    filters().setPreviewClock([this] { return now_; });
  }

  FiltersJob& filters() { return model_->filters(); }

  // A document of `mode` whose background holds a diagonal ramp.
  void open_ramp(int width, int height, int mode = 3) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, mode, 0, 0xFFFFFF, &error)) << error;
    // The cast comes before the type check, so the next line has to confirm a pixel layer before
    // its planes are touched.
    auto* layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
    ASSERT_TRUE(layer && layer->is_pixel());
    // A ramp gives a blur something to change, which a flat colour would not. Row 2, column 3
    // holds 2 * 7 + 3 * 13 = 53, and values past 255 wrap round.
    for (photodoc::Plane8& plane : layer->planes)
      for (int r = 0; r < plane.rows; ++r)
        for (int c = 0; c < plane.cols; ++c) plane.row(r)[c] = static_cast<std::uint8_t>((r * 7 + c * 13) % 256);
  }

  std::shared_ptr<WexoDivuzModel> model_;
  double now_ = 50.0;
};

TEST_F(FiltersJobTest, last_filter_survives_refusals_and_a_new_document) {
  open_ramp(24, 16);
  std::string error;
  const WexoFilterArgsDictionary args{{"radius", 2.0}};
  ASSERT_TRUE(filters().applyFilter("gaussian_blur", args, &error)) << error;
  // Read from the filter's own entry, so the test does not break when the label's wording changes.
  const std::string label = FiltersJob::filterSpec("gaussian_blur")->label;

  struct Refusal {
    const char* name;
    int mode;  // the document the refused filter meets
    const char* filterId;
    const char* sentence;
  };
  const Refusal refusals[] = {
      {"unknown filter", 3, "no_such_filter", "Unknown filter."},
      {"Bitmap document", 0, "solarize", "Filters are not available in Bitmap or Indexed Color mode."},
      {"Indexed document", 2, "solarize", "Filters are not available in Bitmap or Indexed Color mode."},
  };
  // The filter remembered from the first document has to last through three new documents and
  // three refusals, since nothing resets it between passes.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    std::string why;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(8, 8, 72, r.mode, r.mode == 2 ? 1 : 0, 0xFFFFFF, &why)) << why;
    // The refused call carries another id and a radius of 9 against the remembered 2, so a refusal
    // that was remembered would show in both the id and the arguments.
    EXPECT_FALSE(filters().applyFilter(r.filterId, {{"radius", 9.0}}, &why));
    EXPECT_EQ(why, r.sentence);
    EXPECT_EQ(filters().lastFilterId(), "gaussian_blur");
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(filters().lastFilterArgs(), nullptr);
    EXPECT_EQ(*filters().lastFilterArgs(), args);
    EXPECT_EQ(filters().lastFilterLabel(), "Apply " + label);
  }

  // Another document takes the remembered filter as its first step.
  open_ramp(12, 10);
  ASSERT_TRUE(filters().applyLastFilter(&error)) << error;
  // The cursor stands at 1 in the new document, so the blur applied to the first one has not come
  // along in the history.
  EXPECT_EQ(model_->undoCursor(), 1);
  EXPECT_EQ(model_->undoLabel(), label);
}

TEST_F(FiltersJobTest, adopting_a_document_drops_the_held_back_preview) {
  // The pass without a new document is the control: it proves that the held-back preview would
  // have been installed, so the missing install in the other pass is due to the adoption.
  for (const bool adopt : {false, true}) {
    SCOPED_TRACE(adopt ? "a document adopted meanwhile" : "the same document");
    model_ = WexoDivuzModel::create();
    filters().setPreviewClock([this] { return now_; });
    open_ramp(32, 24);
    auto canvas = std::make_shared<PreviewCanvas>();
    model_->bindToSkiaView(canvas);
    // Two clocks are at work: now_ decides whether a preview comes too soon after the last, and
    // this one drives the timers. Both have to be moved for the held-back preview to come due.
    platform::ManualTimerClock clock;
    int installs = 0;
    model_->filterPreviewInstalled = [&](const photodoc::IRect&, const std::vector<const photodoc::Plane8*>&) {
      ++installs;
    };
    now_ += 10;
    ASSERT_TRUE(filters().previewFilter("gaussian_blur", {{"radius", 1.0}}, 0, 0, 32, 24));
    now_ += 0.01;
    // Only 0.01 after the first preview, so it is put off; false here means held back, and the
    // same document installs it later.
    EXPECT_FALSE(filters().previewFilter("gaussian_blur", {{"radius", 2.0}}, 0, 0, 32, 24));
    if (adopt) open_ramp(32, 24);
    now_ += 1;
    clock.advance(std::chrono::milliseconds(200));
    // The first preview counts 1 at once. The second adds to it only if its document is still
    // there.
    EXPECT_EQ(installs, adopt ? 1 : 2);
    EXPECT_EQ(model_->tonal().previewArmed(), !adopt);
    // The hook refers to the local counter, so it is taken off before the counter goes out of
    // scope.
    model_->filterPreviewInstalled = nullptr;
    model_->unbindFromSkiaView();
  }
}

// Needs no fixture: parseFilterChain is static and works on the JSON alone.
TEST(FiltersJobChain, entries_become_effects_with_booleans_read_as_switches) {
  struct Case {
    const char* name;
    json chain;
    std::vector<photodoc::FilterEffect> expected;
  };
  // A chain that is not an array gives an empty list and no error. An `enabled` of 0 reads as off
  // just like false, and an entry without `args` gets empty arguments.
  const std::vector<Case> cases = {
      {"not an array", json{{"id", "emboss"}}, {}},
      {"switches as booleans and numbers",
       json::array({{{"id", "emboss"}, {"enabled", false}},
                    {{"id", "solarize"}, {"enabled", true}},
                    {{"id", "gaussian_blur"}, {"enabled", 0}, {"args", {{"radius", 1.5}}}}}),
       {{false, "emboss", {}, {}}, {true, "solarize", {}, {}}, {false, "gaussian_blur", {{"radius", 1.5}}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FiltersJob::parseFilterChain(c.chain), c.expected);
  }
}

}  // namespace

}  // namespace skiabridge
