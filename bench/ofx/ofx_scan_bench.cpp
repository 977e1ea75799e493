// The plug-in folder fingerprint over 100 bundles against `find -printf
// '%s %T@'` reading the same metadata of the same tree, and a full scan that
// loads and describes all 100. Each reports its peak resident memory
// (find: its own).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Brenlow/models/ofx/WexoOFXPluginCache.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "platform/paths.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
constexpr int kBundles = 100;

void lay_out_bundles(const fs::path& folder, const std::string& prefix) {
  for (int i = 0; i < kBundles; ++i) {
    const std::string name = prefix + std::to_string(i);
    fs::path executables = folder / (name + ".ofx.bundle") / wexoofx::kExecutableFolder;
    fs::create_directories(executables);
    fs::copy_file(KORVI_OFX_BENCH_PLUGIN, executables / (name + ".ofx"));
    fs::create_directories(folder / (name + ".ofx.bundle") / "Contents/Resources");
  }
}

// 100 bundles of the bench plug-in in a private folder, made once.
const fs::path& plugin_folder() {
  static korvi::testing::TempDir* dir = [] {
    auto* d = new korvi::testing::TempDir();
    lay_out_bundles(d->path(), "Bench");
    return d;
  }();
  return dir->path();
}

void BM_Fingerprint100Bundles(benchmark::State& state) {
  const std::vector<fs::path> folders{plugin_folder()};
  korvi::testing::reset_peak_rss();
  size_t length = 0;
  for (auto _ : state) length = brenlow::WexoOFXPluginCache::fingerprint(folders).size();
  state.counters["bytes"] = static_cast<double>(length);
  state.counters["peak_rss_kb"] = static_cast<double>(korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_Fingerprint100Bundles)->UseRealTime()->Unit(benchmark::kMicrosecond);

// `find` walks the same folders to the executables and prints size and time:
// the metadata the fingerprint reads, plus one process start.
void BM_FindPrintf100Bundles(benchmark::State& state) {
  if (!korvi::testing::program_on_path("find")) {
    state.SkipWithError("find is not installed");
    return;
  }
  const std::string folder = plugin_folder().string();
  std::string output;
  for (auto _ : state) {
    if (!korvi::testing::run_program_output({"find", folder, "-maxdepth", "4", "-not", "-path", "*/Resources*",
                                             "-printf", "%s %T@\\n"},
                                            &output)) {
      state.SkipWithError("find failed");
      return;
    }
  }
  long peak = 0;
  korvi::testing::run_program_with_peak({"find", folder, "-maxdepth", "4", "-printf", "%s %T@\\n"}, &peak);
  state.counters["bytes"] = static_cast<double>(output.size());
  state.counters["peak_rss_kb"] = static_cast<double>(peak);
}
BENCHMARK(BM_FindPrintf100Bundles)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FullScan100Bundles(benchmark::State& state) {
  setenv("OFX_PLUGIN_PATH", plugin_folder().c_str(), 1);
  korvi::testing::reset_peak_rss();
  size_t found = 0;
  for (auto _ : state) {
    skiabridge::FiltersJob::scanOFXPlugins();
    found = skiabridge::FiltersJob::ofxPlugins().size();
  }
  state.counters["plugins"] = static_cast<double>(found);
  state.counters["peak_rss_kb"] = static_cast<double>(korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_FullScan100Bundles)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first scan of bundles never loaded before: every executable is mapped
// and linked anew (a later scan finds them mapped).
void BM_FirstScan100NewBundles(benchmark::State& state) {
  korvi::testing::TempDir dir;
  int round = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = dir.path() / std::to_string(round);
    lay_out_bundles(folder, "First" + std::to_string(round++) + "_");
    setenv("OFX_PLUGIN_PATH", folder.c_str(), 1);
    state.ResumeTiming();
    skiabridge::FiltersJob::scanOFXPlugins();
  }
  state.counters["peak_rss_kb"] = static_cast<double>(korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_FirstScan100NewBundles)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
