// Adjustment layers through the raster facade against libvips in the same run:
// - Flatten of a 6000 × 4000 RGB picture under a Levels and a Curves
//   adjustment layer (the composite the Flatten, exports and saves draw),
//   against `vips maplut` of the picture with the two tables composed;
//   aim within 1.5×;
// - a preview frame of a 2560 × 1440 window under both layers: new Levels
//   parameters previewed on the layer, then the frame composited and drawn;
//   aim under 30 ms.
// Each reports its peak resident memory (vips: its own).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "bench/app/headless_raster_canvas.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// The larger size is for the flatten and its vips peer. The preview benchmark makes its document
// at the frame's size, so the whole document is visible.
constexpr int kWidth = 6000, kHeight = 4000, kFrameWidth = 2560, kFrameHeight = 1440;

// The first band carries the change and the other three are alike. Its six numbers are repeated in
// the vips benchmark's call of levels_mode_plane_tables and have to stay equal to it, or the two
// sides would compute different pictures.
const char* const kLevels =
    R"({"kind":"levels","mode":3,"bands":[[12,128,235,0,255,120],[0,128,255,0,255,100],[0,128,255,0,255,100],[0,128,255,0,255,100]]})";
// The same holds here: the knots (0, 0), (128, 150) and (255, 255) appear again in the vips
// benchmark's call of curves_tables.
const char* const kCurves = R"({"kind":"curves","mode":3,"bands":[[0,0,128,150,255,255],[],[],[]]})";

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A photo-like pixel layer with a Levels and a Curves layer added to it. `levels` keeps the id of
// the first adjustment layer for the preview benchmark; it stays 0 when the constructor returns
// early, and ready() then reports false.
struct Fixture {
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::shared_ptr<HeadlessCanvas> canvas = std::make_shared<HeadlessCanvas>();
  std::uint64_t levels = 0;

  Fixture(int width, int height) {
    platform::mark_main_thread();
    WexoDivuzModel::initializeClass();
    std::string error;
    if (!model->files().newDocumentWithWidth(width, height, 72, 3, 1, 0xFFFFFF, &error)) return;
    fill_photo_like(*static_cast<photodoc::PixelLayer*>(model->activeLayer()));
    canvas->visible[2] = width;
    canvas->visible[3] = height;
    model->bindToSkiaView(canvas);
    // Levels is added before Curves, and the lookup table for vips composes the two in that order.
    // Swapping the calls would change the picture on this side alone.
    levels = model->adjustments().newAdjustmentLayer("levels", bytes(kLevels), "", &error);
    model->adjustments().newAdjustmentLayer("curves", bytes(kCurves), "", &error);
  }
  // Three roots means the photo and both adjustment layers. The id returned for Curves is not
  // kept, so the count is what reveals that it is missing. The id is tested first, so the document
  // is not touched when the set-up stopped early.
  bool ready() const { return levels != 0 && model->divuzDocument()->layers.roots.size() == 3; }
};

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

void BM_FlattenLevelsAndCurvesLayers24MP(benchmark::State& state) {
  Fixture fixture(kWidth, kHeight);
  if (!fixture.ready()) {
    state.SkipWithError("the adjustment layers could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    // Calls the compositor directly, with no view or queue in between. The clock is stopped before
    // the result is checked, and the bitmap is freed at the end of the loop body, outside the
    // measured time.
    photodoc::RgbaBitmap flat = fixture.canvas->compositor.flatten(*fixture.model->divuzDocument(), &error);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // An empty bitmap is how a failed flatten shows; `error` then supplies the reason for the
    // report.
    if (flat.empty()) {
      state.SkipWithError(("flatten: " + error).c_str());
      break;
    }
    benchmark::DoNotOptimize(flat.pixels.data());
  }
  report_rss(state);
}
BENCHMARK(BM_FlattenLevelsAndCurvesLayers24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VipsMaplutLevelsThenCurves24MP(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    Fixture fixture(kWidth, kHeight);
    std::vector<std::vector<std::uint8_t>> levels;
    // Yields one table per colour channel, read below as levels[channel][value]. Unlike the
    // layer's parameters, the call passes just the first band.
    photodoc::pixel_ops::levels_mode_plane_tables(photodoc::Mode::RGB, 3, {{12, 128, 235, 0, 255, 120}}, &levels);
    const photodoc::ColorTable curves =
        photodoc::pixel_ops::curves_tables({{{0, 0}, {128, 150}, {255, 255}}}, photodoc::Mode::RGB);
    const std::uint8_t* curve[3] = {curves.r, curves.g, curves.b};
    std::string lut = "P6\n256 1\n255\n";
    // Each entry sends the value through Levels first and looks the result up in the curve. If
    // Levels turned 40 into 31, entry 40 would hold the curve's value at 31. One maplut thus does
    // the work of both layers.
    for (int v = 0; v < 256; ++v)
      for (int c = 0; c < 3; ++c) lut.push_back(static_cast<char>(curve[c][levels[static_cast<std::size_t>(c)][v]]));
    // The photo is taken from the bottom of the layer list and not as the active layer, because
    // two more layers have been added since. Its own pixels are written, without the adjustments.
    if (!write_ppm_crop(*static_cast<photodoc::PixelLayer*>(fixture.model->divuzDocument()->layers.roots[0].get()),
                        dir / "photo.ppm", 0, 0, kWidth, kHeight) ||
        !platform::write_file_atomically(dir / "lut.ppm", lut) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "photo.ppm").string(), (dir / "photo.v").string()}) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "lut.ppm").string(), (dir / "lut.v").string()})) {
      state.SkipWithError("the picture could not be written");
      return;
    }
  }
  korvi::bench::time_process(state, {"vips", "maplut", (dir / "photo.v").string(), (dir / "mapped.v").string(),
                                     (dir / "lut.v").string()});
}
BENCHMARK(BM_VipsMaplutLevelsThenCurves24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AdjustmentLayerPreviewFrame2560x1440(benchmark::State& state) {
  Fixture fixture(kFrameWidth, kFrameHeight);
  if (!fixture.ready()) {
    state.SkipWithError("the adjustment layers could not be made");
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrameWidth, kFrameHeight);
  cairo_t* cr = cairo_create(surface);
  photodoc::CompositeOptions options;
  // One frame is drawn before the clock starts, so the first measured iteration is not also the
  // compositor's first draw of this document.
  fixture.canvas->compositor.draw(cr, *fixture.model->divuzDocument(), options);
  korvi::testing::reset_peak_rss();
  int i = 0;
  for (auto _ : state) {
    // The first number runs from 6 to 24 and then drops to 5, so the 20 iterations each preview
    // different parameters. The text is built before the clock starts.
    const std::string params = R"({"kind":"levels","mode":3,"bands":[[)" + std::to_string(5 + (++i % 20)) +
                               R"(,128,235,0,255,120]]})";
    const auto start = std::chrono::steady_clock::now();
    // The id directs the preview to the existing Levels layer; the Curves layer stays as it is and
    // has to be applied again on top of the new result.
    if (!fixture.model->adjustments().previewAdjustment("levels", bytes(params), fixture.levels)) {
      state.SkipWithError("the preview was refused");
      // Leaves the loop and not the function, so that the preview is still cleared and the cairo
      // objects are still released below.
      break;
    }
    fixture.canvas->compositor.draw(cr, *fixture.model->divuzDocument(), options);
    // Makes cairo finish drawing it may still hold back, so that the whole frame falls within the
    // measured time.
    cairo_surface_flush(surface);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
  fixture.model->tonal().clearPreview();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_AdjustmentLayerPreviewFrame2560x1440)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace skiabridge
