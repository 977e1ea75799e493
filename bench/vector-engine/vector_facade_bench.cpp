// The vector facade on large documents: resolving the nids the interface
// sends, and nudging 10,000 shapes against Inkscape's transform-translate.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "bench/vector-geometry/inkscape_peer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

// One Inkscape layer of `shapes` elements with ids and nids (1 to shapes),
// rectangles, paths and circles in turn; `groups` adds that many groups of
// two leaves each, so the document holds shapes + 3 × groups elements.
std::string document_text(int shapes, int groups) {
  std::string out =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
      R"(width="2000" height="2000"><g id="layer1" inkscape:groupmode="layer" inkscape:label="Layer 1">)";
  for (int i = 0; i < shapes; ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string x = std::to_string(i % 200 * 10);
    const std::string y = std::to_string(i / 200 * 10);
    switch (i % 3) {
      case 0:
        out += "<rect id=\"s" + n + "\" data-wexo-nid=\"" + n + "\" x=\"" + x + "\" y=\"" + y +
               "\" width=\"8\" height=\"6\" fill=\"#c00\"/>";
        break;
      case 1:
        out += "<path id=\"s" + n + "\" data-wexo-nid=\"" + n + "\" d=\"m " + x + "," + y +
               " c 2,-2 6,-2 8,0 l 0,6 h -8 z\" fill=\"#0c0\"/>";
        break;
      default:
        out += "<circle id=\"s" + n + "\" data-wexo-nid=\"" + n + "\" cx=\"" + x + "\" cy=\"" + y +
               "\" r=\"4\" fill=\"#00c\"/>";
        break;
    }
  }
  for (int g = 0; g < groups; ++g) {
    out += "<g><rect width=\"1\" height=\"1\"/><circle r=\"1\"/></g>";
  }
  return out + "</g></svg>";
}

std::vector<std::string> nid_list(int count, int step) {
  std::vector<std::string> nids;
  for (int i = 0; i < count; ++i) nids.push_back(std::to_string(1 + (i * step) % 30000));
  return nids;
}

// 20,000 nids resolved in a document of 50,000 nodes, as one command does.
void BM_ResolveNids(benchmark::State& state) {
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(document_text(30000, 6667));
  const std::vector<std::string> nids = nid_list(20000, 7);
  korvi::testing::reset_peak_rss();
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<std::uint64_t> ids = model.masterNodeIdsForNids(nids);
    found = ids.size();
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["resolved"] = static_cast<double>(found);
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nids.size()));
}

// Manual time: Inkscape's transform-translate of all 10,000 shapes, start-up,
// loading and saving subtracted. Counters: both times, their ratio (Korvi
// over Inkscape) and both peaks.
void BM_Nudge10000_VsInkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  const std::string text = document_text(10000, 0);
  const korvi::bench::PeerSvgFile file("korvi-bench-nudge", text);
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(text);
  const std::vector<std::string> nids = nid_list(10000, 1);
  const std::filesystem::path moved = file.dir / "moved.svg";
  korvi::bench::PeerRun run;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!korvi::bench::run_against_inkscape(state, file, "select-all:all", "transform-translate:3,4", moved,
                                            [&] { benchmark::DoNotOptimize(model.masterNudgeSelection(nids, 3, 4)); },
                                            run)) {
      return;
    }
    model.undo();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_translate_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_nudge_ms"] = run.korvi_seconds / n * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  state.counters["korvi_peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

}  // namespace

BENCHMARK(BM_ResolveNids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nudge10000_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
