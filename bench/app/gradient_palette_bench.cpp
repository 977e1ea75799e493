// The Gradient palette against its peers in the same run, with peak resident
// memory beside each time (the peers: their own process):
// - an angle drag's previews on 200 gradient-filled shapes, each preview
//   the facade's live gradient on all 200 and a redraw of the page by the
//   canvas's renderer (target: under 16 ms a preview), against rsvg-convert
//   drawing the saved file once;
// - the import of a 500-gradient version 5 GRD library, written by our own
//   writer, read and added to a preset store, against the python3 reader
//   of the format's public layout reading the same file;
// - Apply of a black-to-white ramp across an 8000 × 8000 RGB layer against
//   ImageMagick's `convert -size 8000x8000 gradient:` making the same ramp.
// A program of its own: it needs the facades and the view models only.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/gradients/WexoGradientLibraryFiles.h"
#include "Brenlow/models/gradients/WexoGradientPresetStore.h"
#include "Brenlow/models/swatch-library/WexoGRDLibrary.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "korvi_build_paths.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

constexpr int kShapes = 200;
constexpr int kPageWidth = 1200, kPageHeight = 900;
constexpr int kGradients = 500;
constexpr int kApplySide = 8000;

korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

void report_rss_kb(benchmark::State& state, long kb) {
  state.counters["peak_rss_MiB"] = static_cast<double>(kb) / 1024.0;
}

// A peer run `runs` times; its time per run is the benchmark's, its largest
// peak the counter.
void time_peer(benchmark::State& state, const std::vector<std::string>& argv) {
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak(argv, &run_peak)) {
      state.SkipWithError((argv[0] + " failed").c_str());
      return;
    }
    peak = std::max(peak, run_peak);
  }
  report_rss_kb(state, peak);
}

// ---- angle drag ----

std::string num(double v) { return platform::format_fixed(v, 1); }

// 200 shapes in a 20 × 10 grid, rectangles and ellipses by turns, each with
// its own three-stop linear gradient.
const std::string& gradient_page() {
  static const std::string svg = [] {
    std::string defs, shapes;
    for (int i = 0; i < kShapes; ++i) {
      const std::string id = "g" + std::to_string(i);
      defs += "<linearGradient id='" + id + "' x1='0' y1='0' x2='1' y2='0'><stop offset='0' stop-color='#" +
              std::string(i % 2 ? "ff0000" : "0040c0") + "'/><stop offset='0.5' stop-color='#ffff00'/>" +
              "<stop offset='1' stop-color='#" + std::string(i % 3 ? "00a000" : "202020") + "'/></linearGradient>";
      const double x = 10 + (i % 20) * 59, y = 10 + (i / 20) * 88;
      const std::string common = " id='s" + std::to_string(i) + "' data-wexo-nid='" + std::to_string(i + 1) +
                                 "' fill='url(#" + id + ")' stroke='#303030'";
      if (i % 2)
        shapes += "<ellipse" + common + " cx='" + num(x + 25) + "' cy='" + num(y + 38) + "' rx='25' ry='38'/>";
      else
        shapes += "<rect" + common + " x='" + num(x) + "' y='" + num(y) + "' width='50' height='76'/>";
    }
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kPageWidth) + "' height='" +
           std::to_string(kPageHeight) + "'><defs>" + defs + "</defs><g id='L1'><title>Layer 1</title>" + shapes +
           "</g></svg>";
  }();
  return svg;
}

std::filesystem::path dragged_file() { return folder() / "dragged.svg"; }

// The canvas keeps one renderer on the scene, told of every change.
struct PageRedraw {
  svgscene::Scene& scene;
  svgscene::SceneRenderer renderer;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPageWidth, kPageHeight);

  explicit PageRedraw(svgscene::Scene& s) : scene(s), renderer(s) { scene.observers.push_back(&renderer); }
  ~PageRedraw() {
    auto& list = scene.observers;
    list.erase(std::remove(list.begin(), list.end(), &renderer), list.end());
    cairo_surface_destroy(surface);
  }
  PageRedraw(const PageRedraw&) = delete;
  PageRedraw& operator=(const PageRedraw&) = delete;

  void draw() {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    renderer.render(cr, svgscene::Rect{});
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
};

void BM_GradientAngleDragPreview200Shapes(benchmark::State& state) {
  skiabridge::WexoSkiaModel model;
  if (!model.loadMasterSVG(gradient_page()) || !model.masterScene()) {
    state.SkipWithError("the page did not load");
    return;
  }
  std::vector<std::string> nids;
  for (int i = 1; i <= kShapes; ++i) nids.push_back(std::to_string(i));
  const std::vector<skiabridge::WexoGradientStopArgs> stops = {
      {0.0, std::string("#0040c0"), 1.0}, {0.5, std::string("#ffff00"), 1.0}, {1.0, std::string("#00a000"), 0.8}};
  PageRedraw page(*model.masterScene());
  page.draw();  // the canvas has shown the page before the drag
  korvi::testing::reset_peak_rss();
  double angle = 0, worst_ms = 0;
  for (auto _ : state) {
    angle = angle >= 357 ? -180 : angle + 3;
    const auto start = std::chrono::steady_clock::now();
    if (!model.paint().setGradientPreview(nids, "fill", "linear", angle, "pad", stops, std::nullopt)) {
      state.SkipWithError("the preview was refused");
      return;
    }
    page.draw();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worst_ms = std::max(worst_ms, seconds * 1e3);
    state.SetIterationTime(seconds);
  }
  report_rss_kb(state, korvi::testing::peak_rss_kb());
  state.counters["worst_ms"] = worst_ms;
  if (model.paint().commitGradientPreview("fill") != 1) {
    state.SkipWithError("the drag did not end in one step");
    return;
  }
  platform::write_file_atomically(dragged_file(), model.serializeMaster().value_or(""));
}
BENCHMARK(BM_GradientAngleDragPreview200Shapes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_GradientAngleDragPreview200Shapes_RsvgConvert(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert") || !std::filesystem::exists(dragged_file())) {
    state.SkipWithError("rsvg-convert is not installed, or the dragged page is missing");
    return;
  }
  time_peer(state, {"rsvg-convert", "-o", (folder() / "dragged.png").string(), dragged_file().string()});
}
BENCHMARK(BM_GradientAngleDragPreview200Shapes_RsvgConvert)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// ---- GRD import ----

std::filesystem::path library_file() {
  const std::filesystem::path path = folder() / "Library.grd";
  if (std::filesystem::exists(path)) return path;
  std::vector<WexoGRDGradient> gradients;
  for (int i = 0; i < kGradients; ++i) {
    WexoGRDGradient g;
    g.name = "Gradient " + std::to_string(i + 1);
    const int colours = 2 + i % 5;
    for (int s = 0; s < colours; ++s) {
      WexoGRDStop stop;
      stop.location = static_cast<double>(s) / (colours - 1);
      stop.midpoint = 0.3 + 0.1 * (s % 5);
      stop.color = {(i * 37 + s * 91) % 256, (i * 11 + s * 53) % 256, (i * 7 + s * 29) % 256};
      g.colorStops.push_back(stop);
    }
    g.opacityStops = {{0, 0.5, {}, 1.0, false, false}, {1, 0.5, {}, 0.25 + 0.5 * (i % 2), false, false}};
    gradients.push_back(std::move(g));
  }
  const std::vector<std::uint8_t> bytes = WexoGRDLibrary::write(gradients);
  platform::write_file_atomically(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

void BM_GradientLibraryImport500(benchmark::State& state) {
  platform::mark_main_thread();
  const std::filesystem::path file = library_file();
  const std::filesystem::path defaults_file = folder() / "import-defaults.json";
  korvi::testing::reset_peak_rss();
  std::size_t imported = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(defaults_file);
    auto defaults = std::make_unique<platform::UserDefaults>(defaults_file);
    auto store = std::make_unique<WexoGradientPresetStore>(*defaults);
    state.ResumeTiming();
    WexoGradientImport import = readGradientLibrary(file, {0, 0, 0}, {255, 255, 255});
    imported = import.presets.size();
    const WexoGradientImportOutcome outcome = addImportedGradients(std::move(import), *store);
    benchmark::DoNotOptimize(outcome);
    state.PauseTiming();
    store.reset();
    defaults.reset();
    platform::drain_main_queue();
    state.ResumeTiming();
  }
  if (imported != kGradients) {
    state.SkipWithError(("the library gave " + std::to_string(imported) + " presets").c_str());
    return;
  }
  report_rss_kb(state, korvi::testing::peak_rss_kb());
  state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
}
BENCHMARK(BM_GradientLibraryImport500)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_GradientLibraryImport500_Python3Reader(benchmark::State& state) {
  constexpr const char* kPython = "/usr/bin/python3";
  const std::string peer = KORVI_SOURCE_DIR "/Brenlow/models/tests/grd_peer.py";
  if (!std::filesystem::exists(kPython)) {
    state.SkipWithError("python3 is not installed");
    return;
  }
  const std::string file = library_file().string();
  // The peer must read our file whole before its time means anything.
  std::string out, error;
  if (!korvi::testing::run_program_output({kPython, peer, "read", file}, &out, {}, &error)) {
    state.SkipWithError(("the python3 reader cannot read the library: " + error).c_str());
    return;
  }
  const nlohmann::json read = nlohmann::json::parse(out, nullptr, false);
  if (!read.is_array() || read.size() != static_cast<std::size_t>(kGradients)) {
    state.SkipWithError("the python3 reader did not give 500 gradients");
    return;
  }
  time_peer(state, {kPython, peer, "read", file});
}
BENCHMARK(BM_GradientLibraryImport500_Python3Reader)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// ---- raster Apply ----

void BM_GradientApply8000x8000(benchmark::State& state) {
  platform::mark_main_thread();
  const nlohmann::json stops = nlohmann::json::array({{{"offset", 0}, {"rgb", 0x000000}, {"alpha", 255}},
                                                      {{"offset", 1}, {"rgb", 0xFFFFFF}, {"alpha", 255}}});
  std::string error;
  long peak = 0;
  for (auto _ : state) {
    // A fresh document each time: the undo history of earlier Applies would
    // otherwise weigh on the next.
    state.PauseTiming();
    std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
    if (!model->files().newDocumentWithWidth(kApplySide, kApplySide, 72, 3, 1, 0x808080, &error)) {
      state.SkipWithError(("no document: " + error).c_str());
      return;
    }
    korvi::testing::reset_peak_rss();
    state.ResumeTiming();
    if (!model->channelsAndMasks().applyPaletteGradientStops(stops, false, 0, 255, false, false, 50, true, &error)) {
      state.SkipWithError(("Apply was refused: " + error).c_str());
      return;
    }
    state.PauseTiming();
    peak = std::max(peak, korvi::testing::peak_rss_kb());
    model.reset();
    platform::drain_main_queue();
    state.ResumeTiming();
  }
  report_rss_kb(state, peak);
  state.counters["MP"] = static_cast<double>(kApplySide) * kApplySide / 1e6;
}
BENCHMARK(BM_GradientApply8000x8000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GradientApply8000x8000_ConvertGradient(benchmark::State& state) {
  if (!korvi::testing::program_on_path("convert")) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  // The ramp made and dropped: no file format's cost on either side.
  time_peer(state, {"convert", "-size", "8000x8000", "gradient:", "null:"});
}
BENCHMARK(BM_GradientApply8000x8000_ConvertGradient)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace brenlow
