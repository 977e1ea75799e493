// The tone palettes' refreshes through the raster facade against their peers
// in the same run:
// - Scopes on a 6000 × 4000 document of 20 layers: after a brush-sized
//   change, the displayed composite at 2048 pixels from the canvas's
//   compositor and the quick waveform, against `vips thumbnail` to 2048 plus
//   `ffmpeg -vf waveform` of that thumbnail;
// - Histogram on a 12500 × 8000 photo: the composite and the three channels
//   counted, with their statistics, against `vips hist_find`; aim within 1.5×;
// - a Levels drag on 24 MP: from a new white point to the canvas's next
//   frame of a 2560 × 1440 view; aim under 30 ms an event.
// Each reports its peak resident memory (the peers: their own).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Brenlow/models/adjustments/scope_fallback_images.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "bench/app/headless_raster_canvas.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "raster-engine/adjustments/histogram_stats.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {
namespace {

// Times three palette refreshes in process, and outside programs doing the work of two of them. A
// Document couples a raster model to a headless canvas; the benchmarks ask the model's tonal
// interface for composites, histograms or previews, and reach the canvas's compositor directly to
// mark areas dirty or draw frames. The in-process loops keep their own clocks, so preparation
// inside a pass stays out of the result. For the outside programs a Document only supplies the
// photo file and is gone before timing starts.
void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

// The canvas is bound last, once the layers are filled, and stays unbound if the document cannot
// be created.
struct Document {
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::shared_ptr<HeadlessCanvas> canvas = std::make_shared<HeadlessCanvas>();

  Document(int width, int height, int layers) {
    platform::mark_main_thread();
    std::string error;
    if (!model->files().newDocumentWithWidth(width, height, 72, 3, 1, 0xFFFFFF, &error)) return;
    fill_photo_like(*static_cast<photodoc::PixelLayer*>(model->activeLayer()));
    for (int i = 1; i < layers; ++i) {
      // Half-transparent strips over the photo: every layer composites.
      const std::uint64_t id = model->layers().newLayer("Layer " + std::to_string(i), "", 60, &error);
      // Counts on newLayer having made the new layer the active one; a layer that could not be
      // made is passed over.
      auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
      if (id == 0 || !layer) continue;
      // Strips start height / layers rows apart and are a quarter of the height tall, cut off at
      // the bottom edge. With 4000 rows and 20 layers, layer 1 covers rows 0 to 1000, layer 2 rows
      // 200 to 1200 and layer 19 rows 3600 to 4000, so up to five strips overlap on a row.
      const int top = height * (i - 1) / layers, bottom = std::min(height, top + height / 4);
      layer->allocate_planes({top, 0, bottom, width}, 3, false, static_cast<std::uint8_t>(i * 12), 255);
    }
    canvas->visible[2] = 0;
    model->bindToSkiaView(canvas);
  }
  // Writes the background layer alone, not the composite. That is the whole picture for the
  // callers here, whose documents have one layer.
  bool write_ppm(const std::filesystem::path& path, int width, int height) const {
    return write_ppm_crop(*model->divuzDocument()->background_layer(), path, 0, 0, width, height);
  }
};

void BM_ScopesRefresh24MP20Layers(benchmark::State& state) {
  Document doc(6000, 4000, 20);
  photodoc::RasterCompositor& compositor = doc.canvas->compositor;
  // The canvas has shown the document once, as it has when the palette opens.
  auto first = doc.model->tonal().displayedCompositeRGBA(2048);
  if (!first) {
    state.SkipWithError("no composite");
    return;
  }
  korvi::testing::reset_peak_rss();
  int i = 0;
  for (auto _ : state) {
    const std::uint64_t layer = doc.model->layers().activeLayerId();
    // Marks a 100 × 100 square without changing a pixel, so that the compositor has work to redo.
    // It slides by 50 each pass: the first spans 100 to 200, the fourth 250 to 350. This comes
    // before the clock starts.
    compositor.mark_layer_dirty(layer, {100 + (i % 10) * 50, 100, 200 + (i % 10) * 50, 200});
    ++i;
    const auto start = std::chrono::steady_clock::now();
    auto composite = doc.model->tonal().displayedCompositeRGBA(2048);
    auto image = composite ? brenlow::scopeWaveformImage(composite->rgba, composite->width, composite->height, false)
                           : std::nullopt;
    benchmark::DoNotOptimize(image);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
}
// Manual time makes the report use the value given to SetIterationTime, in seconds. Ten passes
// visit each of the ten square positions once.
BENCHMARK(BM_ScopesRefresh24MP20Layers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VipsThumbnailPlusFfmpegWaveform(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips") || !korvi::testing::program_on_path("ffmpeg")) {
    state.SkipWithError("vips or ffmpeg is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    // The inner block destroys the document, with its 24 million pixels, before the peer is timed.
    // The photo is converted to vips's own format here, so that decoding the PPM is not part of
    // the timed command.
    Document doc(6000, 4000, 1);
    if (!doc.write_ppm(dir / "photo.ppm", 6000, 4000) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "photo.ppm").string(), (dir / "photo.v").string()})) {
      state.SkipWithError("the photo could not be written");
      return;
    }
  }
  const std::string thumb = (dir / "thumb.ppm").string();
  // One shell runs both programs, so the time includes both start-ups. The && keeps ffmpeg from
  // reading a thumbnail left by an earlier pass when vips fails, and the null output discards the
  // waveform, so no image file is encoded.
  korvi::bench::time_process(state, {"sh", "-c",
                                     "vips thumbnail '" + (dir / "photo.v").string() + "' '" + thumb +
                                         "' 2048 && ffmpeg -v error -y -i '" + thumb +
                                         "' -vf waveform -frames:v 1 -f null -"});
}
BENCHMARK(BM_VipsThumbnailPlusFfmpegWaveform)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HistogramRefresh100MP(benchmark::State& state) {
  Document doc(12500, 8000, 1);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto records = doc.model->tonal().compositeHistogramsForChannels(-1, 4, false);
    if (!records) {
      state.SkipWithError("no histograms");
      break;
    }
    // Statistics are taken for record 1 only. Its bins are copied into the 64-bit array handed to
    // histogram_stats, and the copy is timed with the rest.
    std::uint64_t counts[256];
    for (int v = 0; v < 256; ++v) counts[v] = (*records)[1].bins[v];
    benchmark::DoNotOptimize(photodoc::histogram_stats(counts, 256));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
}
BENCHMARK(BM_HistogramRefresh100MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VipsHistFind100MP(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    Document doc(12500, 8000, 1);
    if (!doc.write_ppm(dir / "photo.ppm", 12500, 8000) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "photo.ppm").string(), (dir / "photo.v").string()})) {
      state.SkipWithError("the photo could not be written");
      return;
    }
  }
  korvi::bench::time_process(state, {"vips", "hist_find", (dir / "photo.v").string(), (dir / "hist.v").string()});
}
BENCHMARK(BM_VipsHistFind100MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LevelsDragPreview24MP(benchmark::State& state) {
  Document doc(6000, 4000, 1);
  // Left, top, width and height of the view in document pixels. It ends at 4260 across and 2640
  // down, inside the 6000 × 4000 photo, so the whole frame shows pixels.
  doc.canvas->visible[0] = 1700;
  doc.canvas->visible[1] = 1200;
  doc.canvas->visible[2] = 2560;
  doc.canvas->visible[3] = 1440;
  svgscene::cairo::Surface frame(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2560, 1440));
  {
    // The canvas has drawn the view once before the drag.
    cairo_t* cr = cairo_create(frame.get());
    // Brings document point (1700, 1200) to the frame's corner. It must match the visible origin
    // set above.
    cairo_translate(cr, -1700, -1200);
    doc.canvas->compositor.draw(cr, *doc.model->divuzDocument(), photodoc::CompositeOptions{});
    cairo_destroy(cr);
  }
  korvi::testing::reset_peak_rss();
  int i = 0;
  for (auto _ : state) {
    // The first band's third value changes every pass, from 201 in the first to 210 in the tenth,
    // so no pass asks again for the preview already shown.
    photodoc::LevelsBand bands[4] = {{0, 128, 200 + (++i % 40), 0, 255, 100},
                                     {0, 128, 255, 0, 255, 100},
                                     {0, 128, 255, 0, 255, 100},
                                     {0, 128, 255, 0, 255, 100}};
    // Read before the preview is asked for: a change counted during the call itself would
    // otherwise be missed, and the wait below would not end.
    const int before = doc.canvas->previewChanges;
    const auto start = std::chrono::steady_clock::now();
    if (!doc.model->tonal().previewLevelsWithBands(bands)) {
      state.SkipWithError("the preview was refused");
      break;
    }
    // This thread must drain the main queue itself, as no event loop runs here. When nothing is
    // queued it yields, giving other threads a chance to run.
    while (doc.canvas->previewChanges == before) {
      if (platform::drain_main_queue() == 0) std::this_thread::yield();
    }
    // The frame the canvas then draws of its visible part.
    cairo_t* cr = cairo_create(frame.get());
    cairo_translate(cr, -1700, -1200);
    doc.canvas->compositor.draw(cr, *doc.model->divuzDocument(), photodoc::CompositeOptions{});
    cairo_destroy(cr);
    // The time spans the request, the wait for the canvas's change and the drawing of the frame.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
  // Dropped only after the memory is reported, so clearing counts towards neither figure.
  doc.model->tonal().clearPreview();
}
BENCHMARK(BM_LevelsDragPreview24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace skiabridge
