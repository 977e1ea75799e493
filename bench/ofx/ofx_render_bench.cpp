// The test inverter (rendering in 4 host threads, as real plug-ins split
// their work) applied through the OpenFX host to a 24-megapixel layer
// with transparency, against `vips invert` and `convert -channel RGB -negate`
// inverting the same picture from their own uncompressed files; and a draft
// canvas preview of the same layer, begun, rendered and armed. Each reports
// its peak resident memory (the peers: their own) and its mean against the
// peers' of the same run ("over_vips", "over_convert"). Every render runs in a
// copy of this program started as the render child, so its main hands such
// a start to the child's road before the benchmark library reads arguments.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/values/WexoOFXPreviewJob.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/render_child.h"
#include "bench/platform/loud_failures.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 6000, kHeight = 4000;
const std::string kInverter = "org.korvi.test.BenchInverter";

class HeadlessCanvas : public WexoDivuzCanvas {
 public:
  photodoc::DivuzDocument* shown = nullptr;
  photodoc::RasterCompositor compositor;
  photodoc::DivuzDocument* divuzDocument() const override { return shown; }
  void bindDivuzDocument(photodoc::DivuzDocument* document) override { shown = document; }
  void unbindDivuzDocument() override { shown = nullptr; }
  void divuzSetModel(std::weak_ptr<WexoDivuzModel>) override {}
  void divuzSetPathsScene(void*) override {}
  void divuzDocumentDidChange(double, double, double, double) override {}
  void divuzSelectionOnlyDidChange() override {}
  void divuzLayerPropsDidChange() override {}
  void divuzLayerBoundsDidChange() override {}
  void divuzDocumentDidChangeStructure() override {}
  photodoc::RasterCompositor* divuzPreviewCompositor() override { return &compositor; }
};

// The bench plug-in in a private folder, scanned once.
korvi::testing::TempDir& plugin_folder() {
  static korvi::testing::TempDir* dir = [] {
    auto* d = new korvi::testing::TempDir();
    fs::path executables = d->path() / "BenchInverter.ofx.bundle" / wexoofx::kExecutableFolder;
    fs::create_directories(executables);
    fs::copy_file(KORVI_OFX_BENCH_INVERTER, executables / "BenchInverter.ofx");
    setenv("OFX_PLUGIN_PATH", d->path().c_str(), 1);
    wexoofx::scan_plugins();
    return d;
  }();
  return *dir;
}

// A transparent 24 MP document whose layer holds a ramp at half coverage.
std::shared_ptr<WexoDivuzModel> layer_with_transparency() {
  platform::mark_main_thread();
  auto model = WexoDivuzModel::create();
  std::string error;
  if (!model->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 2, 0xFFFFFF, &error)) return nullptr;
  auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  if (!layer || !layer->alpha) return nullptr;
  for (std::size_t k = 0; k < layer->planes.size(); ++k)
    for (int r = 0; r < layer->planes[k].rows; ++r)
      for (int c = 0; c < layer->planes[k].cols; ++c)
        layer->planes[k].row(r)[c] = static_cast<std::uint8_t>((r + c * 3 + k * 40) & 0xFF);
  for (int r = 0; r < layer->alpha->rows; ++r)
    for (int c = 0; c < layer->alpha->cols; ++c) layer->alpha->row(r)[c] = static_cast<std::uint8_t>(128 + (c & 127));
  return model;
}

// The peers run first, so that the rows after them can say how far off they are.
// The peers' input: the same size with four bands, in each one's own raw format.
const korvi::testing::TempDir& peer_files() {
  static korvi::testing::TempDir* dir = [] {
    auto* d = new korvi::testing::TempDir();
    korvi::testing::run_program({"vips", "black", (d->path() / "in4.v").string(), std::to_string(kWidth),
                                 std::to_string(kHeight), "--bands", "4"});
    korvi::testing::run_program({"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                 "xc:rgba(30,60,90,0.5)", (d->path() / "in.miff").string()});
    return d;
  }();
  return *dir;
}

// The peers' mean milliseconds a run in this process, for the ratios of
// the rows after them; negative until a peer ran.
double g_vips_ms = -1, g_convert_ms = -1;

void run_peer(benchmark::State& state, const std::vector<std::string>& argv, const char* program, double* mean_ms) {
  if (!korvi::testing::program_on_path(program))
    return state.SkipWithError((std::string(program) + " is not installed (scripts/install-deps --bench)").c_str());
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!korvi::testing::run_program(argv)) return state.SkipWithError((std::string(program) + " failed").c_str());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  *mean_ms = seconds * 1e3 / static_cast<double>(state.iterations());
  long peak = 0;
  korvi::testing::run_program_with_peak(argv, &peak);
  state.counters["peak_rss_kb"] = static_cast<double>(peak);
}

// Korvi's mean against each peer that ran before it; a missing peer fails
// the row.
void report_ratios(benchmark::State& state, double korvi_seconds) {
  const double ms = korvi_seconds * 1e3 / static_cast<double>(state.iterations());
  if (g_vips_ms <= 0 || g_convert_ms <= 0) return state.SkipWithError("a peer did not run before this row");
  state.counters["over_vips"] = ms / g_vips_ms;
  state.counters["over_convert"] = ms / g_convert_ms;
}

void BM_VipsInvert24MP(benchmark::State& state) {
  const auto& d = peer_files();
  run_peer(state, {"vips", "invert", (d.path() / "in4.v").string(), (d.path() / "out.v").string()}, "vips", &g_vips_ms);
}
BENCHMARK(BM_VipsInvert24MP)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertNegate24MP(benchmark::State& state) {
  const auto& d = peer_files();
  run_peer(state, {"convert", (d.path() / "in.miff").string(), "-channel", "RGB", "-negate", (d.path() / "out.miff").string()},
           "convert", &g_convert_ms);
}
BENCHMARK(BM_ConvertNegate24MP)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OFXInvert24MPLayer(benchmark::State& state) {
  plugin_folder();
  auto model = layer_with_transparency();
  if (!model) return state.SkipWithError("could not make the document");
  korvi::testing::reset_peak_rss();
  std::string error;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!model->ofx().applyOFXPlugin(kInverter, nlohmann::json::object(), &error)) return state.SkipWithError(error.c_str());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    model->undo();
    state.ResumeTiming();
  }
  state.counters["peak_rss_kb"] = static_cast<double>(korvi::testing::peak_rss_kb());
  report_ratios(state, seconds);
}
BENCHMARK(BM_OFXInvert24MPLayer)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OFXDraftPreview24MP(benchmark::State& state) {
  plugin_folder();
  auto model = layer_with_transparency();
  if (!model) return state.SkipWithError("could not make the document");
  auto canvas = std::make_shared<HeadlessCanvas>();
  model->bindToSkiaView(canvas);
  korvi::testing::reset_peak_rss();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto job = model->ofx().beginOFXPreviewForRect({0, 0, kWidth, kHeight}, 0);
    if (!job) return state.SkipWithError("no preview job");
    const std::string error = OFXJob::renderOFXPreviewJob(job.get(), kInverter, nlohmann::json::object());
    if (!error.empty()) return state.SkipWithError(error.c_str());
    if (!model->ofx().armOFXPreviewJob(job)) return state.SkipWithError("not armed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["peak_rss_kb"] = static_cast<double>(korvi::testing::peak_rss_kb());
  report_ratios(state, seconds);
}
BENCHMARK(BM_OFXDraftPreview24MP)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace skiabridge

int main(int argc, char** argv) {
  if (const int status = wexoofx::run_render_child(argc, argv); status >= 0) return status;
  return korvi::bench::run_benchmarks_failing_loudly(argc, argv);
}
