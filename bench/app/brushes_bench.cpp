// The Brushes palette: the import of a 30 MB version 6 ABR library against
// GIMP's brush refresh of the same file (gimp-console, less a run over an
// empty brush folder; target: within 1 times GIMP), a Diameter drag over
// 10 MB of custom brushes with the save at its end (target: under 8 ms an
// event), and 200 vector brush thumbnails against rsvg-convert -w 64 of the
// same SVG (target: within 1 times). Each reports peak resident memory.
//
// Our writer writes version 2 only: the version 6 library comes from
// make_abr6.py beside this file (python3 struct).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/swatch-library/brush_library_transfer.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "bench/raster-formats/process_timing.h"
#include "korvi_build_paths.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

// The app's write-behind, so a drag's saves land in one file write.
constexpr std::chrono::milliseconds kWriteBehind{500};

korvi::testing::TempDir& scratch() {
  static korvi::testing::TempDir dir;
  return dir;
}

// The store and the tool options point at each other, as in the program.
struct Bound {
  explicit Bound(platform::UserDefaults& defaults) : store(defaults, &opts), opts(defaults, &store) {}
  WexoDivuzBrushesStore store;
  WexoToolOptionsModel opts;
};

// ---- import of a 30 MB version 6 library ----

const fs::path& library_folder() {
  static const fs::path folder = [] {
    const fs::path dir = scratch() / "brushes";
    fs::create_directories(dir);
    fs::create_directories(scratch() / "empty");
    std::string error;
    if (!korvi::testing::run_program(
            {"python3", std::string(KORVI_APP_BENCH_DIR) + "/make_abr6.py", (dir / "library.abr").string(), "30"}, {},
            &error))
      fs::remove(dir / "library.abr");
    return dir;
  }();
  return folder;
}

void BM_ImportABR6Library30MB_Korvi(benchmark::State& state) {
  platform::mark_main_thread();
  korvi::testing::reset_peak_rss();
  const fs::path file = library_folder() / "library.abr";
  if (!fs::exists(file)) {
    state.SkipWithError("python3 could not make the library");
    return;
  }
  std::size_t added = 0;
  for (auto _ : state) {
    korvi::testing::TempDir dir;
    auto defaults = std::make_unique<platform::UserDefaults>(dir / "defaults.json");
    defaults->set_write_behind(kWriteBehind);
    auto bound = std::make_unique<Bound>(*defaults);
    const auto start = std::chrono::steady_clock::now();
    importBrushLibrary(bound->store, file, std::nullopt);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    added = bound->store.customs.size();
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["brushes"] = static_cast<double>(added);
  state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ImportABR6Library30MB_Korvi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The read and decode alone, as the import runs it off the main thread.
void BM_ReadABR6Library30MB_Korvi(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  const fs::path file = library_folder() / "library.abr";
  if (!fs::exists(file)) {
    state.SkipWithError("python3 could not make the library");
    return;
  }
  std::size_t read = 0;
  for (auto _ : state) {
    const WexoBrushLibraryRead result = readBrushLibrary(file, std::nullopt);
    read = result.presets.size();
    benchmark::DoNotOptimize(result);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["brushes"] = static_cast<double>(read);
}
BENCHMARK(BM_ReadABR6Library30MB_Korvi)->Unit(benchmark::kMillisecond)->Iterations(5);

// GIMP loads the folders of its brush-path at a refresh; its own brushes
// are left out by an empty data folder and --no-data.
double gimp_refresh_ms(const fs::path& brush_folder, long* peak_kb, int* count) {
  const fs::path profile = scratch() / "gimp";
  for (const char* sub : {"brushes", "gradients", "patterns", "palettes", "fonts", "dynamics", "tool-presets"})
    fs::create_directories(profile / sub);
  const fs::path rc = scratch() / ("gimprc-" + brush_folder.filename().string());
  std::ofstream(rc) << "(brush-path \"" << brush_folder.string() << "\")\n";
  setenv("GIMP2_DIRECTORY", profile.c_str(), 1);
  setenv("HOME", (scratch() / "home").c_str(), 1);
  fs::create_directories(scratch() / "home");
  // The count of brushes it holds afterwards, written to a file.
  const fs::path counted = scratch() / "gimp-count.txt";
  fs::remove(counted);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = korvi::testing::run_program_with_peak(
      {"gimp-console", "-i", "-d", "-f", "--gimprc", rc.string(), "-b",
       "(begin (gimp-brushes-refresh) (let ((port (open-output-file \"" + counted.string() +
           "\"))) (write (car (gimp-brushes-get-list \"\")) port) (close-output-port port)))",
       "-b", "(gimp-quit 0)"},
      peak_kb);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!ok) return -1;
  std::ifstream in(counted);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *count = text.empty() ? -1 : static_cast<int>(korvi::testing::leading_number(text));
  return ms;
}

void BM_ImportABR6Library30MB_GimpRefresh(benchmark::State& state) {
  if (!korvi::testing::program_on_path("gimp-console")) {
    state.SkipWithError("gimp-console is not installed");
    return;
  }
  if (!fs::exists(library_folder() / "library.abr")) {
    state.SkipWithError("python3 could not make the library");
    return;
  }
  long peak = 0, idle_peak = 0;
  int loaded = 0, idle_count = 0;
  double whole = 0;
  for (auto _ : state) {
    // The fastest of three runs each, so that a cold start is not charged.
    double idle = 1e300, full = 1e300;
    for (int k = 0; k < 3; ++k) {
      long p = 0;
      const double i = gimp_refresh_ms(scratch() / "empty", &p, &idle_count);
      idle_peak = std::max(idle_peak, p);
      const double f = gimp_refresh_ms(library_folder(), &p, &loaded);
      peak = std::max(peak, p);
      if (i < 0 || f < 0) {
        state.SkipWithError("gimp-console failed");
        return;
      }
      idle = std::min(idle, i);
      full = std::min(full, f);
    }
    whole = full;
    state.SetIterationTime(std::max(full - idle, 0.0) / 1000.0);
  }
  korvi::bench::report_memory(state, peak);
  state.counters["idle_peak_rss_MB"] = static_cast<double>(idle_peak) / 1024.0;
  state.counters["process_ms"] = whole;
  state.counters["brushes"] = loaded - idle_count;
}
BENCHMARK(BM_ImportABR6Library30MB_GimpRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- a Diameter drag over 10 MB of custom brushes ----

constexpr int kDragEvents = 120;

void BM_DiameterDrag10MBCustoms(benchmark::State& state) {
  platform::mark_main_thread();
  korvi::testing::reset_peak_rss();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  defaults.set_write_behind(kWriteBehind);
  Bound bound(defaults);
  WexoDivuzBrushesStore& store = bound.store;
  // Forty 512 × 512 sampled tips (10 MB of masks) and the round preset the
  // drag edits; a sampled one would be deselected by the first event.
  std::vector<WexoDivuzBrush> presets;
  std::string mask(512 * 512, '\0');
  for (int i = 0; i < 40; ++i) {
    for (std::size_t k = 0; k < mask.size(); ++k) mask[k] = static_cast<char>((k * 31 + k / 512 * 7 + i) & 255);
    WexoDivuzBrush tip;
    tip.name = "Tip " + std::to_string(i);
    tip.tipRows = 512;
    tip.tipCols = 512;
    tip.diameter = 512;
    tip.tipBase64 = platform::base64_encode(mask);
    tip.group = i % 2 ? std::optional<std::string>("Sampled") : std::nullopt;
    presets.push_back(std::move(tip));
  }
  WexoDivuzBrush round;
  round.name = "Round 30";
  round.diameter = 30;
  round.hardness = 80;
  presets.push_back(round);
  store.addImportedBrushes(presets, std::nullopt);
  defaults.flush();
  const WexoDivuzBrush edited = store.customs.back();
  store.applyRasterBrushPreset(edited);
  const std::uint64_t writes_before = defaults.file_writes();
  double worst = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int e = 0; e < kDragEvents; ++e) {
      const auto t0 = std::chrono::steady_clock::now();
      store.slidersDidChange(20 + (e * 280) / (kDragEvents - 1), std::nullopt, std::nullopt);
      worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // Mouse-up sends the last value once more; the held changes are written.
    store.slidersDidChange(300, std::nullopt, std::nullopt);
    defaults.flush();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(total / (kDragEvents + 1));
  }
  if (store.selectedId != edited.id || store.customs.back().diameter != 300)
    state.SkipWithError("the drag did not reach the selected preset");
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["worst_event_ms"] = worst;
  state.counters["file_writes_per_drag"] = static_cast<double>(defaults.file_writes() - writes_before) /
                                           static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["defaults_MB"] = static_cast<double>(fs::file_size(dir / "defaults.json")) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DiameterDrag10MBCustoms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- 200 vector brush thumbnails ----

constexpr int kThumbs = 200;

// Stars, rings and leaves of 8 to 40 points, some with a gradient of their own.
std::vector<WexoBrushDef> thumbnail_brushes() {
  std::vector<WexoBrushDef> brushes;
  for (int i = 0; i < kThumbs; ++i) {
    WexoBrushDef b;
    b.id = "bench-" + std::to_string(i);
    b.name = "Brush " + std::to_string(i);
    const int points = 8 + i % 33;
    const double r0 = 40 + i % 17, r1 = 12 + i % 9;
    std::string d;
    for (int k = 0; k < points * 2; ++k) {
      const double a = 3.14159265358979 * k / points;
      const double r = k % 2 ? r1 : r0;
      d += (k ? " L" : "M") + brushThumbNumber(50 + r * std::cos(a)) + " " + brushThumbNumber(50 + r * std::sin(a));
    }
    d += " Z";
    const std::string fill = i % 3 == 0 ? "url(#g" + std::to_string(i) + ")" : "#" + std::string(i % 2 ? "2a6" : "a33");
    if (i % 3 == 0)
      b.defs = "<linearGradient id=\"g" + std::to_string(i) +
               "\"><stop offset=\"0\" stop-color=\"#000\"/><stop offset=\"1\" stop-color=\"#c80\"/></linearGradient>";
    b.markup = "<g><path d=\"" + d + "\" fill=\"" + fill + "\" stroke=\"#000\" stroke-width=\"1.5\"/>" +
               "<circle cx=\"50\" cy=\"50\" r=\"" + brushThumbNumber(r1 / 2) + "\" fill=\"none\" stroke=\"#333\"/></g>";
    b.x = 50 - r0;
    b.y = 50 - r0;
    b.w = 2 * r0;
    b.h = 2 * r0;
    brushes.push_back(std::move(b));
  }
  return brushes;
}

void BM_BrushThumbnails200_Korvi(benchmark::State& state) {
  platform::mark_main_thread();
  korvi::testing::reset_peak_rss();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  WexoBrushesStore store(defaults);
  const std::vector<WexoBrushDef> brushes = thumbnail_brushes();
  int drawn = 0;
  for (auto _ : state) {
    store.thumb_cache.clear();
    drawn = 0;
    for (const WexoBrushDef& b : brushes) drawn += store.thumbnail(b) != nullptr;
    benchmark::DoNotOptimize(store.thumb_cache);
  }
  if (drawn != kThumbs) state.SkipWithError("a thumbnail was not drawn");
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_BrushThumbnails200_Korvi)->Unit(benchmark::kMillisecond);

void BM_BrushThumbnails200_RsvgConvert(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) {
    state.SkipWithError("rsvg-convert is not installed");
    return;
  }
  const fs::path dir = scratch() / "thumbs";
  fs::create_directories(dir);
  std::vector<std::vector<std::string>> runs;
  for (const WexoBrushDef& b : thumbnail_brushes()) {
    const fs::path svg = dir / (b.id + ".svg");
    std::ofstream(svg) << brushThumbnailSVG(b, b.defs);
    runs.push_back({"rsvg-convert", "-w", "64", "-o", (dir / (b.id + ".png")).string(), svg.string()});
  }
  long peak = 0;
  for (auto _ : state) {
    double total = 0;
    for (const auto& argv : runs) {
      double whole = 0;
      long run_peak = 0;
      const double t = korvi::bench::run_timed(argv, &whole, &run_peak);
      if (t < 0) {
        state.SkipWithError("rsvg-convert failed");
        return;
      }
      total += t;
      peak = std::max(peak, run_peak);
    }
    state.SetIterationTime(total);
  }
  korvi::bench::report_memory(state, peak);
}
BENCHMARK(BM_BrushThumbnails200_RsvgConvert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brenlow
