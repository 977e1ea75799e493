// Live previews of the raster facade against libvips in the same run:
// - a Gaussian Blur radius drag around 20 px on a 6000 × 4000 layer seen
//   through a 2560 × 1440 view: from a new value to the preview planes
//   handed to the canvas, against `vips gaussblur` of the same crop (start-up
//   included); aim within 1.5× and under 100 ms;
// - a Levels surrogate preview of a 12 MP CMYK layer fitted in a
//   2560 × 1440 view (per-plane tables on the background queue, sampled to
//   the view's budget): from the new value to delivery, against
//   `vips maplut` of the same four-band 12 MP;
//   aim at least 20 previews a second.
// Each reports its peak resident memory (vips: its own).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "bench/app/headless_raster_canvas.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// A photo-like RGB document of width × height bound to a headless canvas.
struct Fixture {
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::shared_ptr<HeadlessCanvas> canvas = std::make_shared<HeadlessCanvas>();
  double now = 100;

  // mode 3: RGB, 4: CMYK.
  Fixture(int width, int height, int mode = 3) {
    platform::mark_main_thread();
    std::string error;
    if (!model->files().newDocumentWithWidth(width, height, 72, mode, 1, 0xFFFFFF, &error)) return;
    fill_photo_like(*static_cast<photodoc::PixelLayer*>(model->activeLayer()));
    model->filters().setPreviewClock([this] { return now; });
    model->bindToSkiaView(canvas);
  }

  // The layer's pixels inside `rect` (x, y, w, h) as a binary PPM.
  bool write_ppm(const std::filesystem::path& path, int x0, int y0, int w, int h) const {
    return write_ppm_crop(*static_cast<photodoc::PixelLayer*>(model->activeLayer()), path, x0, y0, w, h);
  }
};

constexpr int kLayerWidth = 6000, kLayerHeight = 4000, kViewWidth = 2560, kViewHeight = 1440;
constexpr int kViewX = 1700, kViewY = 1200;

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

void BM_GaussianDragValueToArmedPreview(benchmark::State& state) {
  Fixture fixture(kLayerWidth, kLayerHeight);
  korvi::testing::reset_peak_rss();
  int installed = 0;
  fixture.model->filterPreviewInstalled = [&installed](const photodoc::IRect&,
                                                      const std::vector<const photodoc::Plane8*>&) { ++installed; };
  double radius = 20;
  for (auto _ : state) {
    radius = radius == 20 ? 20.5 : 20;  // the slider moves between two values
    fixture.now += 1;                   // apart from the throttle's interval
    const int before = installed;
    const auto start = std::chrono::steady_clock::now();
    fixture.model->filters().previewFilter("gaussian_blur", {{"radius", radius}}, kViewX, kViewY, kViewWidth, kViewHeight);
    while (installed == before) {
      if (platform::drain_main_queue() == 0) std::this_thread::yield();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
  fixture.model->tonal().clearPreview();
}
BENCHMARK(BM_GaussianDragValueToArmedPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VipsGaussblurOfTheViewCrop(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    Fixture fixture(kLayerWidth, kLayerHeight);
    if (!fixture.write_ppm(dir / "crop.ppm", kViewX, kViewY, kViewWidth, kViewHeight) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "crop.ppm").string(), (dir / "crop.v").string()})) {
      state.SkipWithError("the crop could not be written");
      return;
    }
  }
  korvi::bench::time_process(state, {"vips", "gaussblur", (dir / "crop.v").string(), (dir / "blurred.v").string(), "20"});
}
BENCHMARK(BM_VipsGaussblurOfTheViewCrop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LevelsSurrogatePreview12MP(benchmark::State& state) {
  // CMYK previews Levels through per-plane tables on the surrogate queue.
  Fixture fixture(4000, 3000, 4);
  korvi::testing::reset_peak_rss();
  double gamma = 1.0;
  for (auto _ : state) {
    gamma = gamma >= 2 ? 0.6 : gamma + 0.1;
    photodoc::pixel_ops::LevelsParams params;
    params.in_black = 12;
    params.gamma = gamma;
    const int before = fixture.canvas->previewChanges;
    const auto start = std::chrono::steady_clock::now();
    if (!fixture.model->tonal().previewLevelsWithParams(params)) {
      state.SkipWithError("the surrogate preview was not armed");
      break;
    }
    while (fixture.canvas->previewChanges == before) {
      if (platform::drain_main_queue() == 0) std::this_thread::yield();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["previews_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
  report_rss(state);
  fixture.model->tonal().clearPreview();
}
BENCHMARK(BM_LevelsSurrogatePreview12MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_VipsMaplut12MP(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    Fixture fixture(4000, 3000);
    // The same Levels table as one 256 × 1 three-band image.
    photodoc::pixel_ops::LevelsParams params;
    params.in_black = 12;
    params.gamma = 1.5;
    const photodoc::ColorTable tables = photodoc::pixel_ops::levels_params_tables(params);
    std::string lut = "P6\n256 1\n255\n";
    for (int i = 0; i < 256; ++i) {
      lut.push_back(static_cast<char>(tables.r[i]));
      lut.push_back(static_cast<char>(tables.g[i]));
      lut.push_back(static_cast<char>(tables.b[i]));
    }
    // Four bands, as the CMYK layer has: the fourth repeats the first.
    const std::string photo = (dir / "photo.v").string(), lut3 = (dir / "lut3.v").string();
    if (!fixture.write_ppm(dir / "photo.ppm", 0, 0, 4000, 3000) || !platform::write_file_atomically(dir / "lut.ppm", lut) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "photo.ppm").string(), (dir / "photo3.v").string()}) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "lut.ppm").string(), lut3}) ||
        !korvi::testing::run_program({"vips", "extract_band", (dir / "photo3.v").string(), (dir / "k.v").string(), "0"}) ||
        !korvi::testing::run_program({"vips", "extract_band", lut3, (dir / "klut.v").string(), "0"}) ||
        !korvi::testing::run_program({"vips", "bandjoin", (dir / "photo3.v").string() + " " + (dir / "k.v").string(), photo}) ||
        !korvi::testing::run_program({"vips", "bandjoin", lut3 + " " + (dir / "klut.v").string(), (dir / "lut.v").string()})) {
      state.SkipWithError("the photo could not be written");
      return;
    }
  }
  korvi::bench::time_process(state, {"vips", "maplut", (dir / "photo.v").string(), (dir / "mapped.v").string(),
                                     (dir / "lut.v").string()});
}
BENCHMARK(BM_VipsMaplut12MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace skiabridge
