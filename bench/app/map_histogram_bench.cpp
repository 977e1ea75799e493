// Arbitrary Map and the Histogram dialog through the window's commands
// against libvips in the same run:
// - an Arbitrary Map pencil drag on a 6000 × 4000 RGB layer seen through a
//   2560 × 1440 view: from a pencil segment to the view's frame drawn with
//   the preview, against `vips maplut` of the view's crop (start-up
//   included); aim within 1.5×;
// - Arbitrary Map's OK on the whole 24 MP layer against `vips maplut` of
//   the whole image with the same 256 × 1 table;
// - opening the Histogram dialog with a selection of half the image: the
//   four histograms it shows, against `vips hist_find` of every band.
// Each reports its peak resident memory (vips: its own).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Brenlow/models/dialogs/WexoArbitraryMapDialog.h"
#include "Brenlow/models/dialogs/WexoHistogramDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "bench/app/headless_raster_canvas.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Times the Arbitrary Map and Histogram dialogs by running the window's own commands on a headless
// canvas, with vips doing the matching work as a separate program. Each fixture holds a model with
// a photo-like layer, and its hooks catch the dialog that a command presents so that the benchmark
// can drive it. The in-process runs set manual time around just the step of interest, which leaves
// set-up and clean-up out. The vips runs first write their input files from such a fixture, then
// time the program.
constexpr int kLayerWidth = 6000, kLayerHeight = 4000, kViewWidth = 2560, kViewHeight = 1440;
// The view spans x 1700 to 4260 and y 1200 to 2640, wholly inside the layer, so the crop written
// for vips has the view's full size.
constexpr int kViewX = 1700, kViewY = 1200;

struct Fixture {
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::shared_ptr<skiabridge::HeadlessCanvas> canvas = std::make_shared<skiabridge::HeadlessCanvas>();
  std::shared_ptr<WexoAdjustCommands> commands;
  std::shared_ptr<WexoArbitraryMapDialog> mapDialog;
  std::shared_ptr<WexoHistogramDialog> histogramDialog;

  Fixture() {
    platform::mark_main_thread();
    std::string error;
    if (!model->files().newDocumentWithWidth(kLayerWidth, kLayerHeight, 72, 3, 1, 0xFFFFFF, &error)) return;
    skiabridge::fill_photo_like(*static_cast<photodoc::PixelLayer*>(model->activeLayer()));
    canvas->visible[0] = kViewX;
    canvas->visible[1] = kViewY;
    canvas->visible[2] = kViewWidth;
    canvas->visible[3] = kViewHeight;
    model->bindToSkiaView(canvas);
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // Keeps the dialog instead of showing it and reports success. The hooks capture this, so the
    // fixture must not move while its commands live.
    hooks.presentArbitraryMap = [this](std::shared_ptr<WexoArbitraryMapDialog> d, auto) {
      mapDialog = std::move(d);
      return true;
    };
    hooks.presentHistogram = [this](std::shared_ptr<WexoHistogramDialog> d, auto) {
      histogramDialog = std::move(d);
      return true;
    };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // A destructor's body runs before the members are destroyed, so work still queued finds the
  // model, canvas and dialogs in place.
  ~Fixture() { platform::drain_main_queue(); }
};

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

// The red map of the drag: a falling line whose end moves with the pointer.
void draw_step(WexoArbitraryMapDialog& dialog, int i) {
  // i % 50 moves the end through 200 to 249: i = 1 ends at 201, i = 50 at 200 again. Neighbouring
  // steps differ, so each asks for a new line.
  dialog.drawCanvasLine({0, 0}, {255, 200 + i % 50});
}

// The table the drag leaves, as vips reads it: 256 × 1, three bands.
std::string red_line_lut() {
  // A 13-byte header and 256 pixels of three bytes make 781 bytes. Only the first byte of a pixel
  // comes from the map; the other two hold v itself, so vips leaves green and blue as they are.
  std::string lut = "P6\n256 1\n255\n";
  WexoArbitraryMapConfiguration c;
  c.maps = WexoAdjArbitraryMaps::identity();
  c.showsColorBands = true;
  // The segment goes to the red band with the same end, 220, as in BM_ArbitraryMapApply24MP, so
  // both programs apply the same table.
  c.selectedBand = ArbitraryMapPanelBand::red;
  const WexoAdjArbitraryMaps maps = c.applyingPencilSegment({0, 0}, {255, 220})->maps;
  for (int v = 0; v < 256; ++v) {
    lut.push_back(static_cast<char>(maps.red[static_cast<std::size_t>(v)]));
    lut.push_back(static_cast<char>(v));
    lut.push_back(static_cast<char>(v));
  }
  return lut;
}

void BM_ArbitraryMapDragToPreview(benchmark::State& state) {
  Fixture fixture;
  fixture.commands->showArbitraryMap();
  if (!fixture.mapDialog) {
    state.SkipWithError("the dialog did not open");
    return;
  }
  fixture.mapDialog->selectBandIndex(1);
  // The view's frame at 100 %: the visible document pixels, drawn as the canvas draws them.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight);
  cairo_t* cr = cairo_create(surface);
  // Puts document pixel (1700, 1200) at the surface's origin, so the surface holds just the view.
  cairo_translate(cr, -kViewX, -kViewY);
  const photodoc::CompositeOptions options;
  // One draw ahead of the timing, so that the first step does not pay for the first frame.
  fixture.canvas->compositor.draw(cr, *fixture.model->divuzDocument(), options);
  korvi::testing::reset_peak_rss();
  int i = 0;
  for (auto _ : state) {
    // Read before the step: if the preview changed during the step itself, a later reading would
    // miss it and the wait below would not end.
    const int before = fixture.canvas->previewChanges;
    const auto start = std::chrono::steady_clock::now();
    draw_step(*fixture.mapDialog, ++i);
    // Nothing else drains the main queue here, so the wait runs it itself and yields when there
    // was nothing to run. It has no time limit and relies on each step changing the preview.
    while (fixture.canvas->previewChanges == before) {
      if (platform::drain_main_queue() == 0) std::this_thread::yield();
    }
    fixture.canvas->compositor.draw(cr, *fixture.model->divuzDocument(), options);
    // Makes cairo finish any pending drawing, so the clock stops on a complete frame.
    cairo_surface_flush(surface);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
  fixture.model->tonal().clearPreview();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_ArbitraryMapDragToPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// vips on a crop (the view) or the whole layer, the files made outside the timing.
void vips_maplut(benchmark::State& state, bool wholeImage) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    // The inner scope frees the document before vips is timed, while dir lives on to keep the
    // files.
    Fixture fixture;
    const int x = wholeImage ? 0 : kViewX, y = wholeImage ? 0 : kViewY;
    const int w = wholeImage ? kLayerWidth : kViewWidth, h = wholeImage ? kLayerHeight : kViewHeight;
    // The PPM files become vips' own .v format here, so that the timed run does not parse them.
    // The chain stops at the first step that fails.
    if (!skiabridge::write_ppm_crop(*static_cast<photodoc::PixelLayer*>(fixture.model->activeLayer()),
                                    dir / "in.ppm", x, y, w, h) ||
        !platform::write_file_atomically(dir / "lut.ppm", red_line_lut()) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "in.ppm").string(), (dir / "in.v").string()}) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "lut.ppm").string(), (dir / "lut.v").string()})) {
      state.SkipWithError("the image could not be written");
      return;
    }
  }
  korvi::bench::time_process(state, {"vips", "maplut", (dir / "in.v").string(), (dir / "mapped.v").string(),
                                     (dir / "lut.v").string()});
}

void BM_VipsMaplutOfTheViewCrop(benchmark::State& state) { vips_maplut(state, false); }
BENCHMARK(BM_VipsMaplutOfTheViewCrop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ArbitraryMapApply24MP(benchmark::State& state) {
  Fixture fixture;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    fixture.commands->showArbitraryMap();
    if (!fixture.mapDialog) {
      state.SkipWithError("the dialog did not open");
      break;
    }
    // Turned off before the line is drawn, so that no preview work runs beside the apply being
    // timed.
    fixture.mapDialog->setPreviewEnabled(false);
    fixture.mapDialog->selectBandIndex(1);
    fixture.mapDialog->drawCanvasLine({0, 0}, {255, 220});
    const auto start = std::chrono::steady_clock::now();
    fixture.mapDialog->apply();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Releasing the dialog makes the next pass's null check test a newly opened one, and the undo
    // gives that pass the same pixels to map.
    fixture.mapDialog.reset();
    fixture.model->undo();
  }
  report_rss(state);
}
BENCHMARK(BM_ArbitraryMapApply24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VipsMaplut24MP(benchmark::State& state) { vips_maplut(state, true); }
BENCHMARK(BM_VipsMaplut24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HistogramOpeningWithSelection24MP(benchmark::State& state) {
  Fixture fixture;
  std::string error;
  // Selects the left half, 3000 × 4000 = 12 million pixels, once for all the passes.
  if (!fixture.model->selection().selectRect({0, 0, kLayerWidth / 2, kLayerHeight}, 0, 0, false, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fixture.commands->showHistogram();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!fixture.histogramDialog || fixture.histogramDialog->configuration().histograms.bands.size() != 4) {
      state.SkipWithError("the dialog did not open with four histograms");
      break;
    }
    // Dropped so that a later pass cannot take this dialog for its own.
    fixture.histogramDialog.reset();
  }
  report_rss(state);
}
BENCHMARK(BM_HistogramOpeningWithSelection24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VipsHistFindPerBandOfTheSelection(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    Fixture fixture;
    // The crop holds just the pixels that the histogram benchmark selects, so hist_find needs no
    // mask; given no band, it counts each one.
    if (!skiabridge::write_ppm_crop(*static_cast<photodoc::PixelLayer*>(fixture.model->activeLayer()),
                                    dir / "half.ppm", 0, 0, kLayerWidth / 2, kLayerHeight) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "half.ppm").string(), (dir / "half.v").string()})) {
      state.SkipWithError("the image could not be written");
      return;
    }
  }
  korvi::bench::time_process(state, {"vips", "hist_find", (dir / "half.v").string(), (dir / "hist.v").string()});
}
BENCHMARK(BM_VipsHistFindPerBandOfTheSelection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace brenlow
