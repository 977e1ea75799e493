// Object ▸ Rasterize of 1,000 filled and stroked paths at 300 dpi through the
// native engine (picture drawn, encoded and put in place of the paths, one
// undo step) against rsvg-convert -d 300 drawing the same paths to a PNG, in
// the same run. Each reports its peak resident memory (rsvg-convert: its own
// process; ours beside what it added over the loaded program).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

constexpr int kPaths = 1000;
// A 400 × 300 point page: 1,667 × 1,250 pixels at 300 dpi.
constexpr int kWidth = 400, kHeight = 300;

std::string num(double v) { return platform::format_fixed(v, 1); }

// The paths alone, each with a nid as the editor's documents have.
std::string paths() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(40, kWidth - 40), y(40, kHeight - 40), r(4, 36), c(0, 255);
  std::string svg;
  for (int i = 0; i < kPaths; ++i) {
    const double cx = x(rng), cy = y(rng), s = r(rng);
    svg += "<path data-wexo-nid='" + std::to_string(i + 1) + "' fill='rgb(" + std::to_string(int(c(rng))) + "," +
           std::to_string(int(c(rng))) + "," + std::to_string(int(c(rng))) +
           ")' fill-opacity='0.8' stroke='#222' stroke-width='1.5' d='M" + num(cx - s) + " " + num(cy) + "C" +
           num(cx - s) + " " + num(cy - s) + " " + num(cx + s) + " " + num(cy - s) + " " + num(cx + s) + " " +
           num(cy) + "S" + num(cx - s * 0.3) + " " + num(cy + s * 1.2) + " " + num(cx - s) + " " + num(cy) + "Z'/>";
  }
  return svg;
}

const std::string& document() {
  static const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kWidth) +
                                 "' height='" + std::to_string(kHeight) + "'><g id='L1'><title>Layer 1</title>" +
                                 paths() + "</g></svg>";
  return svg;
}

korvi::testing::TempDir& temp() {
  static korvi::testing::TempDir dir;
  return dir;
}

void report_rss(benchmark::State& state, long peak_kb) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

void BM_RasterizeThousandPaths300Dpi(benchmark::State& state) {
  platform::mark_main_thread();
  platform::UserDefaults defaults{temp() / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create({&prefs, &defaults});
  std::vector<std::string> nids;
  for (int i = 1; i <= kPaths; ++i) nids.push_back(std::to_string(i));
  std::size_t picture_bytes = 0;
  korvi::testing::reset_peak_rss();
  // What the process held before: the program, its libraries, the engine.
  const long before_kb = korvi::testing::peak_rss_kb();
  for (auto _ : state) {
    state.PauseTiming();
    if (!engine->bootMaster(document())) {
      state.SkipWithError("the drawing did not load");
      return;
    }
    skiabridge::WexoSkiaModel& master = *engine->native_model;
    master.masterScene()->selection = master.masterNodeIdsForNids(nids);
    state.ResumeTiming();
    engine->js_rasterize_selection_a(false, 300);
    state.PauseTiming();
    const std::string svg = master.serializeMaster().value_or("");
    if (svg.find("<path") != std::string::npos || svg.find("data:image/png;base64,") == std::string::npos) {
      state.SkipWithError("the paths were not rasterized");
      return;
    }
    picture_bytes = svg.size();
    platform::drain_main_queue();
    state.ResumeTiming();
  }
  state.counters["document_MB"] = static_cast<double>(picture_bytes) / 1e6;
  const long peak_kb = korvi::testing::peak_rss_kb();
  report_rss(state, peak_kb);
  state.counters["added_rss_MiB"] = static_cast<double>(peak_kb - before_kb) / 1024.0;
}
BENCHMARK(BM_RasterizeThousandPaths300Dpi)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_RasterizeThousandPaths300Dpi_RsvgConvert(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) {
    state.SkipWithError("rsvg-convert is not installed");
    return;
  }
  // The page in points so that -d 300 gives the same pixel size.
  const std::string in = (temp() / "paths.svg").string(), out = (temp() / "paths.png").string();
  platform::write_file_atomically(in, "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kWidth) +
                                          "pt' height='" + std::to_string(kHeight) + "pt' viewBox='0 0 " +
                                          std::to_string(kWidth) + " " + std::to_string(kHeight) + "'>" + paths() +
                                          "</svg>");
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak({"rsvg-convert", "-d", "300", "-p", "300", "-o", out, in}, &run_peak)) {
      state.SkipWithError("rsvg-convert failed");
      return;
    }
    peak = std::max(peak, run_peak);
  }
  report_rss(state, peak);
}
BENCHMARK(BM_RasterizeThousandPaths300Dpi_RsvgConvert)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

}  // namespace brenlow
