// The lens catalogue's load from Debian's lensfun files, against liblensfun
// loading the same files on its own: the time of one load, the memory the
// loaded catalogue keeps resident and the peak while it loads.

#include <benchmark/benchmark.h>
#include <lensfun.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "raw/raw_engine.h"
#include "testing/peak_memory.h"

using namespace korvi::raw;

namespace {

namespace fs = std::filesystem;

const fs::path kLensData = "/usr/share/lensfun/version_1";

std::vector<std::string> lens_files() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kLensData, ec))
    if (e.path().extension() == ".xml") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Resident memory now, in KiB, freed heap handed back first.
double resident_kb() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_LensCatalogueLoad(benchmark::State& state) {
  const std::vector<std::string> files = lens_files();
  if (files.empty()) return state.SkipWithError("liblensfun-data-v1 is not installed");
  std::vector<std::string> other = files;
  other.push_back((kLensData / "absent.xml").string());
  HeskLensDBDiscover();
  // Resident memory with an empty catalogue, then with the whole one held.
  HeskLensDBSetFiles({});
  HeskLensDBEnsureLoaded();
  const double empty_kb = resident_kb();
  korvi::testing::reset_peak_rss();
  const long peak_base_kb = korvi::testing::peak_rss_kb();
  HeskLensDBSetFiles(files);
  HeskLensDBEnsureLoaded();
  const long peak_kb = korvi::testing::peak_rss_kb();
  const double held_kb = resident_kb() - empty_kb;
  bool flip = false;
  std::int64_t lenses = 0;
  for (auto _ : state) {
    HeskLensDBSetFiles((flip = !flip) ? other : files);  // a new list: the next query loads
    HeskLensDBEnsureLoaded();
    lenses = HeskLensDBLensCount();
  }
  state.counters["lenses"] = double(lenses);
  state.counters["held_MiB"] = held_kb / 1024.0;
  state.counters["load_peak_MiB"] = double(peak_kb - peak_base_kb) / 1024.0;
}
BENCHMARK(BM_LensCatalogueLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// liblensfun's own database of the same files, kept loaded as an
// application that searches it would.
void BM_LiblensfunLoad(benchmark::State& state) {
  const std::vector<std::string> files = lens_files();
  if (files.empty()) return state.SkipWithError("liblensfun-data-v1 is not installed");
  const double empty_kb = resident_kb();
  korvi::testing::reset_peak_rss();
  const long peak_base_kb = korvi::testing::peak_rss_kb();
  auto held = std::make_unique<lfDatabase>();
  for (const std::string& file : files) held->Load(file.c_str());
  const long peak_kb = korvi::testing::peak_rss_kb();
  const double held_kb = resident_kb() - empty_kb;
  std::int64_t lenses = 0;
  for (auto _ : state) {
    lfDatabase db;
    for (const std::string& file : files) db.Load(file.c_str());
    lenses = 0;
    for (const lfLens* const* l = db.GetLenses(); l && *l; ++l) ++lenses;
  }
  state.counters["lenses"] = double(lenses);
  state.counters["held_MiB"] = held_kb / 1024.0;
  state.counters["load_peak_MiB"] = double(peak_kb - peak_base_kb) / 1024.0;
}
BENCHMARK(BM_LiblensfunLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
