// Zipping a 200 MB attachment into the one-entry archive of a feedback
// message, against Info-ZIP's `zip -6` (the same DEFLATE level) packing the
// same file in the same run. Korvi's time is in process; zip's is its whole
// process. Each reports its peak resident memory (zip: its own).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "bench/raster-formats/process_timing.h"
#include "packages/utilities/app-support/feedback_zip.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace utilities {
namespace {

// 200 MB that compress like a document: runs of text with noisy stretches.
struct Attachment {
  korvi::testing::TempDir dir;
  std::string bytes;
  Attachment() {
    const std::size_t size = 200u * 1000 * 1000;
    bytes.reserve(size);
    std::mt19937 gen(19);
    const std::string text = "<path d=\"M 10 20 C 30 40 50 60 70 80\" fill=\"#ff8800\" stroke-width=\"2\"/>\n";
    while (bytes.size() < size) {
      if (gen() % 4 == 0) {
        for (int i = 0; i < 512; ++i) bytes.push_back(static_cast<char>(gen() & 0xFF));
      } else {
        bytes += text;
      }
    }
    bytes.resize(size);
    std::ofstream(dir / "artwork.ai", std::ios::binary) << bytes;
  }
  static Attachment& shared() {
    static Attachment a;
    return a;
  }
};

void BM_FeedbackZip200MB_Korvi(benchmark::State& state) {
  Attachment& a = Attachment::shared();
  korvi::testing::reset_peak_rss();
  std::size_t archive = 0;
  for (auto _ : state) {
    std::optional<std::string> zip = makeSingleEntryZip("artwork.ai", a.bytes);
    if (!zip) return state.SkipWithError("the archive was not built");
    archive = zip->size();
    benchmark::DoNotOptimize(zip->data());
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["archive_MB"] = static_cast<double>(archive) / 1e6;
}
BENCHMARK(BM_FeedbackZip200MB_Korvi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FeedbackZip200MB_Zip6(benchmark::State& state) {
  if (!korvi::testing::program_on_path("zip")) return state.SkipWithError("zip is not installed");
  Attachment& a = Attachment::shared();
  long peak = 0;
  const std::string out = (a.dir / "peer.zip").string();
  for (auto _ : state) {
    std::filesystem::remove(out);
    const auto start = std::chrono::steady_clock::now();
    if (!korvi::testing::run_program_with_peak({"zip", "-6", "-j", "-q", out, (a.dir / "artwork.ai").string()}, &peak))
      return state.SkipWithError("zip failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  korvi::bench::report_memory(state, peak);
  state.counters["archive_MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
}
BENCHMARK(BM_FeedbackZip200MB_Zip6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace utilities
