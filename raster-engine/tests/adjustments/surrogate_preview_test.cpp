// Live previews: the surrogate job a layer and its selection give (scope,
// budget step, mask, alpha), the runners blending by the mask, the direct
// previews, and the background queue that hands back only current results
// and never touches the document.

#include "raster-engine/adjustments/surrogate_preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/main_queue.h"
#include "raster-engine/adjustments/hue_saturation.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-engine/adjustments/surrogate_preview_queue.h"
#include "raster-engine/tests/adjustment_fixtures.h"
#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc::pixel_ops {
namespace {

using namespace std::chrono_literals;
using testing::AdjustScene;

// Inverts all three rows: easy to predict.
const fast::ByteRowFn kInvert = [](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    // The subtraction is done in int, so the result is cast back to a byte. The rows are changed
    // in place, as the runners expect of a row function.
    r[k] = static_cast<std::uint8_t>(255 - r[k]);
    g[k] = static_cast<std::uint8_t>(255 - g[k]);
    b[k] = static_cast<std::uint8_t>(255 - b[k]);
  }
};

TEST(SurrogatePreview, the_job_covers_the_scope_at_the_budget_step) {
  struct Case {
    const char* name;
    int rows, cols;
    IRect selection;
    bool mask;
    IRect requested;
    std::int64_t budget;
    IRect rect;
    int step, plane_rows, plane_cols;
    bool job_mask;
  };
  // Rectangles read top, left, bottom, right. The step is the smallest whose planes fit the
  // budget: 12 million pixels at step 2 leave 1500 x 2000, exactly 3 million. For 100 x 100 at a
  // budget of 1000, step 3 would leave 34 x 34 = 1156, so step 4 is taken. The scope is the
  // overlap of layer, selection and request: {10, 20, 110, 220} with {50, 0, 300, 100} leaves {50,
  // 20, 110, 100}.
  const Case cases[] = {
      {"4000 x 3000 at a budget of 3 megapixels",
       3000,
       4000,
       {},
       false,
       {},
       3000000,
       {0, 0, 3000, 4000},
       2,
       1500,
       2000,
       false},
      {"a budget of 0 never downsamples", 300, 500, {}, false, {}, 0, {0, 0, 300, 500}, 1, 300, 500, false},
      {"a negative budget never downsamples", 300, 500, {}, false, {}, -5, {0, 0, 300, 500}, 1, 300, 500, false},
      {"an odd step rounds the plane sizes up", 100, 100, {}, false, {}, 1000, {0, 0, 100, 100}, 4, 25, 25, false},
      {"a rectangle without mask cuts the job",
       300,
       500,
       {10, 20, 110, 220},
       false,
       {},
       0,
       {10, 20, 110, 220},
       1,
       100,
       200,
       false},
      {"a masked selection travels with the job",
       300,
       500,
       {10, 20, 110, 220},
       true,
       {},
       0,
       {10, 20, 110, 220},
       1,
       100,
       200,
       true},
      {"the requested rectangle cuts further",
       300,
       500,
       {10, 20, 110, 220},
       true,
       {50, 0, 300, 100},
       0,
       {50, 20, 110, 100},
       1,
       60,
       80,
       true},
      {"a selection beside the layer gives nothing", 300, 500, {400, 600, 500, 700}, false, {}, 0, {}, 1, 0, 0, false},
      {"a request beside the scope gives nothing", 300, 500, {}, false, {400, 600, 500, 700}, 0, {}, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdjustScene s(Mode::RGB, 8, c.rows, c.cols);
    s.doc->selection.bounds = c.selection;
    // The mask has the size of the selection's bounds, not of the layer, so its row 0 belongs to
    // the top of the selection.
    if (c.mask) s.doc->selection.mask = Plane8::allocate(c.selection.height(), c.selection.width(), 77);
    SurrogatePreviewJob job;
    std::string err;
    // An empty overlap is still a success. Callers tell it apart by the empty rectangle and the
    // missing planes.
    ASSERT_TRUE(extract_layer_rect(*s.doc, s.id, c.requested, c.budget, &job, &err)) << err;
    EXPECT_EQ(job.rect, c.rect);
    EXPECT_EQ(job.step, c.step);
    if (c.rect.empty()) {
      EXPECT_TRUE(job.planes.empty());
      continue;
    }
    // An assertion rather than an expectation, because the sample check below indexes plane 1.
    ASSERT_EQ(job.planes.size(), 3u);
    EXPECT_EQ(job.layer_bounds, s.layer().bounds);
    for (const Plane8& p : job.planes) {
      EXPECT_EQ(p.rows, c.plane_rows);
      EXPECT_EQ(p.cols, c.plane_cols);
    }
    EXPECT_EQ(job.mask.has_value(), c.job_mask);
    EXPECT_FALSE(job.alpha.has_value());
    // Every sample is the top-left sample of its cell.
    for (int i = 0; i < c.plane_rows; i += 7)
      for (int j = 0; j < c.plane_cols; j += 5)
        ASSERT_EQ(job.planes[1].row(i)[j], testing::pattern8(1, c.rect.top + c.step * i, c.rect.left + c.step * j));
  }
}

TEST(SurrogatePreview, plane_extraction_clamps_to_the_source) {
  // Each sample holds its own position, 10 * row + column, so a wrong value tells where it was
  // read from.
  Plane8 source = Plane8::allocate(5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) source.row(y)[x] = static_cast<std::uint8_t>(10 * y + x);
  Plane8 out;
  // Asks for 3 x 3 samples at step 2 from row 1, column 1. The positions are 1, 3 and 5, and 5
  // lies outside the 5 x 5 source, so it is read as 4: the last row comes out as 41, 43, 44.
  ASSERT_TRUE(extract_plane_rect(source, 3, 3, 2, 1, 1, &out));
  const int want[3][3] = {{11, 13, 14}, {31, 33, 34}, {41, 43, 44}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(out.row(i)[j], want[i][j]) << i << ", " << j;
}

TEST(SurrogatePreview, modes_and_layers_the_previews_refuse) {
  struct Case {
    Mode mode;
    bool all_planes;
    const char* error;
  };
  // The flag that admits all colour planes lifts the RGB-only limit, but Indexed is refused even
  // then and with a different sentence.
  for (const Case& c : {Case{Mode::Grayscale, false, "the surrogate preview is RGB-only"},
                        Case{Mode::CMYK, false, "the surrogate preview is RGB-only"},
                        Case{Mode::Indexed, true, "Indexed previews through its colour table"}}) {
    AdjustScene s(c.mode, 8);
    SurrogatePreviewJob job;
    std::string err;
    EXPECT_FALSE(make_surrogate_job(*s.doc, s.id, {}, 0, c.all_planes, &job, &err));
    EXPECT_EQ(err, c.error);
  }
  AdjustScene cmyk(Mode::CMYK, 8);
  SurrogatePreviewJob job;
  // The same CMYK document that is refused above is accepted here, because arming a job does not
  // limit it to three planes.
  ASSERT_TRUE(arm_surrogate_job(*cmyk.doc, cmyk.id, {}, 0, &job));
  EXPECT_EQ(job.planes.size(), 4u) << "an armed job holds every colour plane";

  AdjustScene thin(Mode::RGB, 8);
  // The document is still RGB but its layer now has two planes, so a check of the mode alone would
  // let it through to a row function that needs three.
  thin.layer().allocate_planes(thin.layer().bounds, 2, false, 0, 0);
  std::string err;
  EXPECT_FALSE(extract_layer_rect(*thin.doc, thin.id, {}, 0, &job, &err));
  EXPECT_EQ(err, "the surrogate preview needs the three colour planes of an RGB layer");
  IRect rect;
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  EXPECT_FALSE(rgb_fn_preview(*thin.doc, thin.id, kInvert, {}, &rect, &planes, &alpha, &err));
  EXPECT_EQ(err, "the surrogate preview needs the three colour planes of an RGB layer");
  EXPECT_FALSE(extract_layer_rect(*thin.doc, 999, {}, 0, &job, &err));
  EXPECT_EQ(err, "layer not found");

  AdjustScene grey(Mode::Grayscale, 8);
  TableSet invert;
  invert_rgb_tables_u8(&invert);
  EXPECT_FALSE(rgb_lut_preview(*grey.doc, grey.id, invert, {}, &rect, &planes, &alpha, &err));
  EXPECT_EQ(err, "the LUT surrogate preview is RGB-only");
  TableSet identity;
  identity_rgb_tables_u8(&identity);
  // Identity tables succeed on the grayscale document that was just refused for inverting ones.
  // The caller sees success with no planes and has nothing to draw.
  EXPECT_TRUE(rgb_lut_preview(*grey.doc, grey.id, identity, {}, &rect, &planes, &alpha, &err));
  EXPECT_TRUE(planes.empty()) << "identity tables preview nothing";
}

TEST(SurrogatePreview, runners_blend_by_the_mask_as_the_commit_would) {
  AdjustScene s(Mode::RGB, 8);
  s.doc->selection.bounds = {0, 0, 48, 64};
  s.doc->selection.mask = Plane8::allocate(48, 64, 255);
  // Leaves three bands of columns: 0 to 19 unselected, 20 to 39 at 128 and 40 to 63 fully
  // selected.
  s.doc->selection.mask->fill_rect({0, 0, 48, 20}, 0);
  s.doc->selection.mask->fill_rect({0, 20, 48, 40}, 128);
  s.layer().alpha = Plane8::allocate(48, 64, 200);
  SurrogatePreviewJob job;
  ASSERT_TRUE(extract_layer_rect(*s.doc, s.id, {}, 0, &job));
  ASSERT_TRUE(job.alpha.has_value());
  EXPECT_EQ(job.alpha->row(3)[3], 200);
  std::vector<Plane8> inverted;
  ASSERT_TRUE(run_surrogate_job(kInvert, job, &inverted));
  ASSERT_EQ(inverted.size(), 3u);
  // Both edges of each band, so a mask shifted by a single column would be noticed.
  for (int x : {0, 19, 20, 39, 40, 63}) {
    const int old = testing::pattern8(2, 5, x);
    // The half-selected value is computed with blend_u8 itself, so the expected rounding is the
    // one the shared blend gives.
    const int want = x < 20   ? old
                     : x < 40 ? blend_u8(static_cast<std::uint8_t>(old), static_cast<std::uint8_t>(255 - old), 128)
                              : 255 - old;
    EXPECT_EQ(inverted[2].row(5)[x], want) << x;
  }

  // Tables: plane i through table i; a table that is not 256 bytes leaves its plane.
  std::vector<std::vector<std::uint8_t>> tables(3, std::vector<std::uint8_t>(256));
  for (int i = 0; i < 256; ++i) tables[0][i] = static_cast<std::uint8_t>(255 - i);
  // One byte short of a full table: a sample of 255 would index past its end. The next table is
  // empty, the other way of leaving a plane unchanged.
  tables[1].resize(255);
  tables[2].clear();
  std::vector<Plane8> out;
  ASSERT_TRUE(run_plane_tables_preview(tables, job, &out));
  ASSERT_EQ(out.size(), 3u);
  // Column 50 lies in the fully selected band, so the table's result appears there without
  // blending.
  EXPECT_EQ(out[0].row(5)[50], 255 - testing::pattern8(0, 5, 50));
  EXPECT_EQ(out[0].row(5)[5], testing::pattern8(0, 5, 5)) << "mask 0 keeps the layer's pixel";
  EXPECT_EQ(out[1].row(5)[50], testing::pattern8(1, 5, 50));
  EXPECT_EQ(out[2].row(5)[50], testing::pattern8(2, 5, 50));

  SurrogatePreviewJob empty;
  // out still holds three planes from the previous run, so this also shows that a job without
  // planes empties the output instead of leaving old planes in it.
  ASSERT_TRUE(run_surrogate_job(kInvert, empty, &out));
  EXPECT_TRUE(out.empty());

  IRect rect;
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  ASSERT_TRUE(rgb_fn_preview(*s.doc, s.id, kInvert, {}, &rect, &planes, &alpha));
  ASSERT_TRUE(alpha.has_value());
  EXPECT_EQ(alpha->row(0)[0], 200);
  // Compared row by row over the 64 visible columns, which keeps any padding at the row ends out
  // of the comparison.
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 48; ++y)
      ASSERT_TRUE(std::equal(planes[c].row(y), planes[c].row(y) + 64, inverted[c].row(y)))
          << "the direct preview equals the full-resolution job's";
}

// Hue/Saturation through the queue, as the facade runs a dialog's preview.
class PreviewQueue : public ::testing::Test {
 protected:
  // Results are delivered through the main queue, so the thread running the test has to be
  // registered as the main one before a queue is used.
  void SetUp() override { platform::mark_main_thread(); }
  // The parameters are captured by value, because the returned function runs after this one has
  // returned, possibly on another thread.
  static fast::ByteRowFn hue_turn() {
    HueSaturationParams p;
    p.hue = 90;
    return
        [p](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { hue_saturation_row_fn(p, r, g, b, n); };
  }
};

TEST_F(PreviewQueue, the_latest_job_is_delivered_on_the_main_thread_and_older_ones_dropped) {
  AdjustScene s(Mode::RGB, 8, 200, 300);
  // Shared ownership lets the four submissions use one job and keeps it alive while a background
  // run is reading it.
  auto job = std::make_shared<SurrogatePreviewJob>();
  ASSERT_TRUE(extract_layer_rect(*s.doc, s.id, {}, 20000, job.get()));
  EXPECT_GT(job->step, 1);
  std::vector<std::uint64_t> delivered;
  std::vector<Plane8> planes;
  // Declared after the variables the callbacks write to, so it is destroyed before them.
  SurrogatePreviewQueue queue;
  // The main queue is not run between the submissions, so no callback can fire until all four are
  // in and the first three are out of date.
  for (int i = 0; i < 4; ++i)
    queue.submit_row_fn(job, hue_turn(), [&](SurrogatePreviewResult& r) {
      EXPECT_TRUE(platform::is_main_thread());
      EXPECT_TRUE(r.ok) << r.error;
      delivered.push_back(r.number);
      // The callback gets the result by mutable reference and may take the planes instead of
      // copying them.
      planes = std::move(r.planes);
    });
  const std::uint64_t last = queue.latest();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !delivered.empty() && delivered.back() == last; }, 5s));
  // Waits a little longer after the expected result, so that a stale one still on its way would be
  // recorded and break the comparison below.
  platform::run_main_queue_for(20ms);
  EXPECT_EQ(delivered, std::vector<std::uint64_t>{last}) << "only the latest job reaches the canvas";
  std::vector<Plane8> direct;
  // Running the same job directly gives the reference: the queue may change when and where the
  // work is done, but not its result.
  ASSERT_TRUE(run_surrogate_job(hue_turn(), *job, &direct));
  ASSERT_EQ(planes.size(), 3u);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < planes[c].rows; ++y)
      ASSERT_TRUE(std::equal(planes[c].row(y), planes[c].row(y) + planes[c].cols, direct[c].row(y)));
}

TEST_F(PreviewQueue, an_abandoned_preview_delivers_nothing_and_leaves_the_document_byte_identical) {
  AdjustScene s(Mode::RGB, 16, 300, 400);
  s.doc->selection.bounds = {20, 30, 280, 390};
  // 260 x 360 matches the selection's bounds: 280 - 20 rows and 390 - 30 columns.
  s.doc->selection.mask = Plane8::allocate(260, 360, 180);
  const std::string state_before = testing::DocumentState::of(*s.doc);
  // Taken together with the state text, this covers both the document's structure and its samples.
  const std::vector<std::uint8_t> samples_before = testing::snapshot(*s.doc);

  int delivered = 0;
  {
    SurrogatePreviewQueue queue;
    auto job = std::make_shared<SurrogatePreviewJob>();
    ASSERT_TRUE(extract_layer_rect(*s.doc, s.id, {}, 0, job.get()));
    ASSERT_TRUE(job->mask.has_value());
    queue.submit_row_fn(job, hue_turn(), [&](SurrogatePreviewResult&) { ++delivered; });
    // Cancels the first submission. The second is made afterwards and is dropped by the queue's
    // destruction at the end of the block, so both ways of giving up are covered.
    queue.abandon();
    queue.submit_tables(job, {std::vector<std::uint8_t>(256, 9)}, [&](SurrogatePreviewResult&) { ++delivered; });
  }  // the dialog closes with a run still queued
  // Runs the main queue after the preview queue is gone. A result posted too late would be counted
  // here, which is why the counter lives outside the block.
  platform::run_main_queue_for(50ms);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(testing::DocumentState::of(*s.doc), state_before);
  EXPECT_EQ(testing::snapshot(*s.doc), samples_before);
  EXPECT_TRUE(s.history.steps.empty());
}

TEST_F(PreviewQueue, a_failing_runner_reports_its_sentence) {
  SurrogatePreviewQueue queue;
  std::string error;
  // An empty job is enough, since this runner ignores it. It sets its message before returning
  // false, and the message must reach the callback unchanged.
  queue.submit(
      std::make_shared<SurrogatePreviewJob>(),
      [](const SurrogatePreviewJob&, std::vector<Plane8>*, std::string* err) {
        *err = "could not clone the preview planes";
        return false;
      },
      [&](SurrogatePreviewResult& r) { error = r.ok ? "ok" : r.error; });
  // The wait ends as soon as the text is non-empty. An unexpected success stores "ok", so it fails
  // the comparison at once instead of running into the timeout.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !error.empty(); }, 5s));
  EXPECT_EQ(error, "could not clone the preview planes");
}

}  // namespace
}  // namespace photodoc::pixel_ops
