// The welcome window's recent rows: 20 rows of 50-megapixel JPEG photos
// (probe, pixel size and a 34-point picture at scale 2, nothing cached; the
// slowest first row and the mean time a row of the last pass),
// against `vipsthumbnail -s 68` over the same 20 files in one process
// (start-up included). Target: each row under 200 ms. Each reports its peak
// resident memory (vipsthumbnail: its own).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoSplashThumbnails.h"
#include "bench/app/bench_qt_app.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

constexpr int kRows = 20;

// Twenty distinct 8660 × 5773 JPEG files, made once.
const std::vector<std::string>& photos() {
  static korvi::testing::TempDir dir;
  static const std::vector<std::string> files = [] {
    std::vector<std::string> made;
    const std::string first = (dir.path() / "photo-0.jpg").string();
    korvi::testing::run_program({"convert", "-size", "8660x5773", "plasma:fractal", "-quality", "90", first});
    for (int i = 0; i < kRows; ++i) {
      const std::string path = (dir.path() / ("photo-" + std::to_string(i) + ".jpg")).string();
      if (i > 0) std::filesystem::copy_file(first, path);
      made.push_back(path);
    }
    return made;
  }();
  return files;
}

void BM_SplashRows50MP(benchmark::State& state) {
  app();
  const std::vector<std::string>& files = photos();
  korvi::testing::reset_peak_rss();
  double first_ms = 0;
  double mean_ms = 0;
  int scale_step = 0;
  for (auto _ : state) {
    // A new scale each pass: a new pixel size misses the cache.
    const double scale = 2 + (++scale_step) / 34.0;
    int done = 0;
    QElapsedTimer timer;
    timer.start();
    std::vector<double> finished;
    for (const std::string& path : files) {
      WexoSplashThumbnails::shared().loadInfo(path, 34, scale, [&](const WexoSplashRecentInfo&) {
        ++done;
        finished.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      });
    }
    while (done < kRows) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    first_ms = std::max(first_ms, finished.front());
    mean_ms = finished.back() / kRows;
  }
  state.counters["first_row_ms"] = first_ms;
  state.counters["mean_row_ms"] = mean_ms;
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_SplashRows50MP)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VipsThumbnail50MP(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vipsthumbnail")) {
    state.SkipWithError("vipsthumbnail is not installed");
    return;
  }
  korvi::testing::TempDir out;
  std::vector<std::string> argv{"vipsthumbnail", "-s", "68", "-o", (out.path() / "%s.png").string()};
  for (const std::string& path : photos()) argv.push_back(path);
  long peak = 0;
  for (auto _ : state) korvi::testing::run_program_with_peak(argv, &peak);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_VipsThumbnail50MP)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace brenlow
