// Resting on a develop preset in the camera-raw window's preset menu until
// its preview lands, with a 65-point LUT baked by ociobakelut in the preset,
// beside ociocheck loading the same table through an OpenColorIO config in
// the same run. The time is counted from the end of the menu's hover delay
// to the preview drawn. Cases: "repeat" rests on the row again; "first"
// rewrites the table's time stamp and builds the menu afresh before each
// hover, as the first hover after opening the window does (the library's
// warm-up runs during the hover delay); "rewritten" changes the stamp under
// a menu that stays, so the hover itself reads and parses the table.
// Peak resident memory beside each time, and the CPU time the hover took
// on all threads. The peer is skipped with a reason
// when absent (scripts/install-deps --bench).

#include <benchmark/benchmark.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPresets.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "bench/app/bench_qt_app.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kHoverDelayMs = 120;
const char* kPhoto = "/usr/lib/python3/dist-packages/skimage/data/coffee.png";

// The picture developed: a camera file when KORVI_RAW_SAMPLES names a
// folder with one, else a photograph.
fs::path picture() {
  if (const char* folder = std::getenv("KORVI_RAW_SAMPLES")) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".dng") return it->path();
  }
  return fs::exists(kPhoto) ? fs::path(kPhoto) : fs::path();
}

struct Library {
  fs::path dir, cube, config, image;
  std::string error;
  Library() {
    if (!platform::make_private_temp_dir("korvi-bench-presets", &dir, &error)) return;
    image = picture();
    if (image.empty()) {
      error = "no picture: set KORVI_RAW_SAMPLES or install python3-skimage";
      return;
    }
    if (!korvi::testing::program_on_path("ociobakelut")) {
      error = "ociobakelut is not installed";
      return;
    }
    cube = dir / "grade65.cube";
    std::string why;
    if (!korvi::testing::run_program({"ociobakelut", "--slope", "1.1", "0.9", "1.0", "--offset", "0.02", "0", "-0.01",
                                      "--power", "1.2", "1", "0.8", "--sat", "0.8", "--format", "resolve_cube",
                                      "--cubesize", "65", cube.string()},
                                     {}, &why)) {
      error = "ociobakelut failed: " + why;
      return;
    }
    // An OpenColorIO config whose one view applies the table.
    config = dir / "config.ocio";
    std::ofstream(config) << "ocio_profile_version: 2\n"
                             "search_path: " << dir.string() << "\n"
                             "roles:\n  default: raw\n  scene_linear: raw\n"
                             "displays:\n  sRGB:\n    - !<View> {name: Graded, colorspace: graded}\n"
                             "colorspaces:\n"
                             "  - !<ColorSpace>\n    name: raw\n"
                             "  - !<ColorSpace>\n    name: graded\n"
                             "    from_scene_reference: !<FileTransform> {src: grade65.cube, interpolation: linear}\n";
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  ~Library() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Library& library() {
  static const Library l;
  return l;
}

// Sleeps in the event loop between events, so the waiting costs no CPU time.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  QTimer tick;
  tick.start(5);
  while (!done()) {
    if (Clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void BM_PresetHoverToPreview(benchmark::State& state) {
  const int road = int(state.range(0));
  const Library& lib = library();
  if (!lib.error.empty()) return state.SkipWithError(lib.error.c_str());
  brenlow::app();
  QPointer<brenlow::WexoCameraRawWindowController> window =
      brenlow::WexoCameraRawWindowController::developURL(lib.image, "Done", [](auto...) { return true; });
  if (!window) return state.SkipWithError("the window did not open");
  window->show();
  brenlow::HeskZoriVedEditView& view = *window->editView();
  if (!pump_until([&] { return view.develop().hasDevelopedPreview(); }, std::chrono::seconds(60)))
    return state.SkipWithError("no first preview");
  // The preset: a graded develop through the table.
  brenlow::HeskDevelopState graded = view.controls().state();
  graded.adjust[0] = 0.4f;
  graded.lutPath = graded.lutName = graded.lutResolvedPath = lib.cube.string();
  graded.lutEnabled = true;
  std::string why;
  if (brenlow::HeskWritePreset(brenlow::HeskPresetFolder(), "Graded", brenlow::HeskPresetPayload(graded), {}, &why)
          .empty())
    return state.SkipWithError(why.c_str());

  long peak = 0;
  double cpu = 0;
  for (auto _ : state) {
    if (road != 0) fs::last_write_time(lib.cube, fs::last_write_time(lib.cube) + std::chrono::seconds(1));
    if (road == 1) window->invalidatePresetMenu();
    window->choosePreset();
    QMenu* menu = window->presetMenu();
    QAction* row = nullptr;
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
      if (a->text() == "Graded") row = a;
    if (!row) return state.SkipWithError("the preset is not in the menu");
    korvi::testing::reset_peak_rss();
    const double cpuBefore = korvi::testing::process_cpu_ms();
    const qint64 before = view.develop().developedPreview().cacheKey();
    const auto start = Clock::now();
    emit menu->hovered(row);
    if (!pump_until([&] { return view.develop().developedPreview().cacheKey() != before; }, std::chrono::seconds(30)))
      return state.SkipWithError("the preview did not land");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() - kHoverDelayMs / 1000.0;
    state.SetIterationTime(std::max(seconds, 0.0));
    cpu += korvi::testing::process_cpu_ms() - cpuBefore;
    peak = std::max(peak, korvi::testing::peak_rss_kb());
    // Back to the develop from before the menu, untimed.
    const qint64 previewed = view.develop().developedPreview().cacheKey();
    menu->hide();
    pump_until([&] { return view.develop().developedPreview().cacheKey() != previewed; }, std::chrono::seconds(30));
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
  // CPU time of every thread from the hover to the preview, delay included:
  // what the hover costs whatever else the machine runs.
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  delete window.data();
  QCoreApplication::processEvents();
}
// 0 repeat, 1 first, 2 rewritten.
BENCHMARK(BM_PresetHoverToPreview)->ArgName("road")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(12);

void BM_OciocheckLoadsTheTable(benchmark::State& state) {
  const Library& lib = library();
  if (!lib.error.empty()) return state.SkipWithError(lib.error.c_str());
  if (!korvi::testing::program_on_path("ociocheck")) return state.SkipWithError("ociocheck is not installed");
  long peak = 0;
  for (auto _ : state) {
    long kib = 0;
    std::string output;
    if (!korvi::testing::run_program_with_peak({"ociocheck", "--iconfig", lib.config.string()}, &kib, &output))
      return state.SkipWithError("ociocheck failed on the config");
    peak = std::max(peak, kib);
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_OciocheckLoadsTheTable)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
