// Image ▸ Adjustments through the raster facade against libvips in the same
// run:
// - a Curves drag on a 6000 × 4000 RGB layer at 8 and 16 bits seen through
//   a 2560 × 1440 view: from a new knot to the preview handed to the
//   canvas's compositor, against `vips maplut` of the view's crop (start-up
//   included); aim within 1.5× and under 15 ms an event;
// - opening Levels on 24 MP: the four histograms the dialog shows (the
//   composite and each channel), against `vips hist_find` of every band.
// Each reports its peak resident memory (vips: its own).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "bench/app/headless_raster_canvas.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

constexpr int kLayerWidth = 6000, kLayerHeight = 4000, kViewWidth = 2560, kViewHeight = 1440;
// The view reaches from (1700, 1200) to (4260, 2640) and so lies wholly inside the layer. The
// canvas and the crop written for vips both use these constants, which keeps the two sides at the
// same 3,686,400 pixels.
constexpr int kViewX = 1700, kViewY = 1200;

// A model with one photo-like pixel layer, bound to a canvas without a window. If the document
// cannot be made, the constructor returns early and leaves the canvas unbound.
struct Fixture {
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::shared_ptr<HeadlessCanvas> canvas = std::make_shared<HeadlessCanvas>();

  Fixture(int width, int height) {
    // The benchmark's thread takes the part of the main thread, since the drag loop below drains
    // the main queue itself.
    platform::mark_main_thread();
    std::string error;
    if (!model->files().newDocumentWithWidth(width, height, 72, 3, 1, 0xFFFFFF, &error)) return;
    fill_photo_like(*static_cast<photodoc::PixelLayer*>(model->activeLayer()));
    // x, y, width and height of the visible part, set before the binding so that the model meets a
    // canvas that already has its view.
    canvas->visible[0] = kViewX;
    canvas->visible[1] = kViewY;
    canvas->visible[2] = kViewWidth;
    canvas->visible[3] = kViewHeight;
    model->bindToSkiaView(canvas);
  }
  bool write_ppm(const std::filesystem::path& path, int x0, int y0, int w, int h) const {
    return write_ppm_crop(*static_cast<photodoc::PixelLayer*>(model->activeLayer()), path, x0, y0, w, h);
  }
};

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

// The dialog's curve after a drag step: a knot at 128 moving up and down.
WexoCurveBandNumbers drag_step(int i) { return {{0, 0, 128, 140 + (i % 20), 255, 255}}; }

void BM_CurvesDragKnotToPreview(benchmark::State& state) {
  Fixture fixture(kLayerWidth, kLayerHeight);
  // The argument is the bit depth. 8 uses the document as the fixture made it; 16 converts it
  // first, before the peak is reset and the clock starts.
  if (state.range(0) == 16) {
    std::string error;
    if (!fixture.model->modes().convertToBitDepth(16, &error)) {
      state.SkipWithError(("16 bits: " + error).c_str());
      return;
    }
  }
  korvi::testing::reset_peak_rss();
  int i = 0;
  for (auto _ : state) {
    // The count is taken before the request, so a preview delivered during the call itself is
    // noticed too. Read afterwards, it could already include that preview and the loop below would
    // wait for another.
    const int before = fixture.canvas->previewChanges;
    const auto start = std::chrono::steady_clock::now();
    // `i` is raised before use, so the ten iterations put the knot at 141 to 150. No two of them
    // ask for the same curve.
    if (!fixture.model->adjustments().previewCurvesWithBands(drag_step(++i))) {
      state.SkipWithError("the preview was refused");
      break;
    }
    // The preview reaches the canvas through the main queue, which nobody else runs here, so this
    // loop drains it until the count moves. When the queue is empty it yields, leaving the
    // processor to the threads that do the work.
    while (fixture.canvas->previewChanges == before) {
      if (platform::drain_main_queue() == 0) std::this_thread::yield();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
  // Cleared after the peak is reported, so that neither the time nor the memory figure includes
  // it.
  fixture.model->tonal().clearPreview();
}
// Registers two runs, one per bit depth. Manual time limits the figure to the span from the
// request to the preview's arrival.
BENCHMARK(BM_CurvesDragKnotToPreview)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VipsMaplutOfTheViewCrop(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    // The fixture lives in an inner block, so the 24-megapixel document is gone before vips is
    // timed.
    Fixture fixture(kLayerWidth, kLayerHeight);
    // The knot from 128 to 150 is the curve of the drag's tenth step, so vips applies a table of
    // the same kind as the preview does.
    const photodoc::ColorTable tables = photodoc::pixel_ops::curves_tables({{{0, 0}, {128, 150}, {255, 255}}},
                                                                          photodoc::Mode::RGB);
    // The lookup table is a picture 256 pixels wide and one high, where pixel v holds the red,
    // green and blue results for input v. After the 13-byte header follow 768 bytes.
    std::string lut = "P6\n256 1\n255\n";
    for (int v = 0; v < 256; ++v) {
      lut.push_back(static_cast<char>(tables.r[v]));
      lut.push_back(static_cast<char>(tables.g[v]));
      lut.push_back(static_cast<char>(tables.b[v]));
    }
    // The chain stops at the first step that fails. Both pictures are turned into vips' own .v
    // format here, off the clock, so that the timed command does not have to decode PPM.
    if (!fixture.write_ppm(dir / "crop.ppm", kViewX, kViewY, kViewWidth, kViewHeight) ||
        !platform::write_file_atomically(dir / "lut.ppm", lut) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "crop.ppm").string(), (dir / "crop.v").string()}) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "lut.ppm").string(), (dir / "lut.v").string()})) {
      state.SkipWithError("the crop could not be written");
      return;
    }
  }
  // maplut takes its arguments in the order input, output, table.
  korvi::bench::time_process(state, {"vips", "maplut", (dir / "crop.v").string(), (dir / "mapped.v").string(),
                                     (dir / "lut.v").string()});
}
BENCHMARK(BM_VipsMaplutOfTheViewCrop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LevelsOpeningHistograms24MP(benchmark::State& state) {
  Fixture fixture(kLayerWidth, kLayerHeight);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Channel -1 is the composite and 0 to 2 are the colour channels, so one iteration makes the
    // four histograms that an opening dialog needs.
    for (std::int64_t channel = -1; channel < 3; ++channel) {
      auto histogram = fixture.model->tonal().histogramForChannel(channel, false);
      benchmark::DoNotOptimize(histogram);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
}
BENCHMARK(BM_LevelsOpeningHistograms24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VipsHistFindPerBand24MP(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    Fixture fixture(kLayerWidth, kLayerHeight);
    if (!fixture.write_ppm(dir / "photo.ppm", 0, 0, kLayerWidth, kLayerHeight) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "photo.ppm").string(), (dir / "photo.v").string()})) {
      state.SkipWithError("the photo could not be written");
      return;
    }
  }
  // Without a band option hist_find counts every band in a single run. That gives three
  // histograms; the composite one of the benchmark above has no counterpart here.
  korvi::bench::time_process(state, {"vips", "hist_find", (dir / "photo.v").string(), (dir / "hist.v").string()});
}
BENCHMARK(BM_VipsHistFindPerBand24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace skiabridge
