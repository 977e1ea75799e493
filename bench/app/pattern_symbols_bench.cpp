// The Symbols palette's listing and a user pattern's raster tile, each beside
// a peer in the same run:
// - the symbols refresh of a 10 MB SVG with 500 symbols (the engine's listing
//   with use counts, names and previews) against
//   `xmllint --xpath 'count(//*[local-name()="symbol"])'` on the file;
// - a 2048 × 2048 tile of a user pattern of 5,000 elements against
//   `rsvg-convert -w 2048 -h 2048` drawing the same SVG text.
// Each side reports its own peak resident memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/WexoSkiaSymbolCommands.h"
#include "Brenlow/models/patterns/WexoUserPatternStore.h"
#include "bench/raster-formats/process_timing.h"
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

// Generates two inputs from fixed random seeds, a large symbol document and a pattern of small
// rectangles, and gives each to our code in this process and to a command-line tool as a file. Our
// two benchmarks finish their set-up first, then time one call per iteration and check its result.
// The two tool benchmarks skip when the program is not on the path, write their input, then leave
// the runs to time_process.
constexpr int kSymbols = 500, kTileElements = 5000, kTileSide = 2048;
constexpr std::size_t kDocumentBytes = std::size_t{10} << 20;

// One folder for all four benchmarks, created on first use; the file names in it differ, so the
// two defaults files do not mix.
korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

std::string fixed(double v) { return platform::format_fixed(v, 1); }

// 500 symbols in the defs, then uses of them and plain paths until 10 MB.
const std::string& symbol_document() {
  static const std::string svg = [] {
    std::mt19937 rng(11);
    // The ranges keep a 20 by 20 use inside the page: 1900 + 20 = 1920 and 1060 + 20 = 1080.
    std::uniform_real_distribution<double> x(0, 1900), y(0, 1060), r(3, 20);
    std::string out = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                      "width='1920' height='1080'>\n<defs>\n";
    for (int i = 0; i < kSymbols; ++i) {
      // Over the 500 symbols the fill runs from #100 to #599, three digits each time and so a
      // valid short hex colour.
      out += "<symbol id='s" + std::to_string(i) + "' viewBox='0 0 40 40'><title>Symbol " + std::to_string(i) +
             "</title><path d='M2 20C2 2 38 2 38 20S2 38 2 20Z' fill='#" + std::to_string(100 + i % 900) +
             "'/></symbol>\n";
    }
    out += "</defs>\n<g id='layer1'><title>Layer 1</title>\n";
    // Stops after the element that reaches 10,485,760 bytes; the closing tags come on top, so the
    // text ends slightly larger.
    for (int i = 0; out.size() < kDocumentBytes; ++i) {
      if (i % 4 == 0) {
        // Here i is a multiple of 4, and so is 500, so the uses land on symbols 0, 4, 8 and so on
        // to 496: 125 symbols share them and the other 375 have none.
        out += "<use href='#s" + std::to_string(i % kSymbols) + "' x='" + fixed(x(rng)) + "' y='" + fixed(y(rng)) +
               "' width='20' height='20'/>\n";
      } else {
        const double cx = x(rng), cy = y(rng), s = r(rng);
        out += "<path fill='#4a8' stroke='#222' d='M" + fixed(cx - s) + " " + fixed(cy) + "C" + fixed(cx - s) + " " +
               fixed(cy - s) + " " + fixed(cx + s) + " " + fixed(cy - s) + " " + fixed(cx + s) + " " + fixed(cy) +
               "Z'/>\n";
      }
    }
    return out + "</g>\n</svg>\n";
  }();
  return svg;
}

void BM_SymbolsRefresh10MB500Symbols(benchmark::State& state) {
  platform::mark_main_thread();
  platform::UserDefaults defaults{folder() / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  // The engine gets prefs and defaults by address; declared earlier, they are destroyed after this
  // handle to it.
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create({&prefs, &defaults});
  if (!engine->bootMaster(symbol_document())) return state.SkipWithError("the document did not load");
  WexoSkiaSymbolCommands commands(engine);
  // The document is loaded by now, but no baseline is subtracted, so the peak reported is that of
  // the whole process.
  korvi::testing::reset_peak_rss();
  std::size_t listed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto symbols = commands.js_list_symbols_a();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // A listing that fails counts as 0, so the check after the loop, which sees the last
    // iteration, rejects it.
    listed = symbols ? symbols->size() : 0;
  }
  if (listed != kSymbols) return state.SkipWithError("the listing missed symbols");
  state.counters["document_MB"] = static_cast<double>(symbol_document().size()) / (1 << 20);
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  // Runs what is still queued while the engine, prefs and defaults are alive.
  platform::drain_main_queue();
}
BENCHMARK(BM_SymbolsRefresh10MB500Symbols)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_XmllintCountsSymbols10MB(benchmark::State& state) {
  if (!korvi::testing::program_on_path("xmllint")) return state.SkipWithError("xmllint is not installed");
  const std::filesystem::path file = folder() / "symbols.svg";
  if (!platform::write_file_atomically(file, symbol_document())) return state.SkipWithError("not written");
  // local-name() ignores namespaces; the document's elements are in the SVG namespace, where a
  // plain //symbol would match nothing.
  korvi::bench::time_process(state, {"xmllint", "--xpath", "count(//*[local-name()=\"symbol\"])", file.string()});
}
BENCHMARK(BM_XmllintCountsSymbols10MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A 400 × 400 box of 5,000 small shapes, as Define Pattern captures them.
WexoUserPattern big_pattern() {
  std::mt19937 rng(3);
  // The largest corner, 390, plus the largest side, 10, just reaches the 400 edge of the box.
  std::uniform_real_distribution<double> at(0, 390), side(2, 10);
  WexoUserPattern p;
  p.id = "BENCH";
  p.name = "Bench";
  p.w = 400;
  p.h = 400;
  for (int i = 0; i < kTileElements; ++i) {
    const std::string x = fixed(at(rng)), y = fixed(at(rng)), s = fixed(side(rng));
    const std::string fill = i % 2 ? "#c33" : "#36c";
    p.markup += "<rect x='" + x + "' y='" + y + "' width='" + s + "' height='" + s + "' fill='" + fill + "'/>";
    // Built from the same strings as the markup, so both forms describe the same rectangle; change
    // them together.
    p.children.push_back({"rect", {{"x", x}, {"y", y}, {"width", s}, {"height", s}, {"fill", fill}}});
  }
  return p;
}

void BM_UserPatternTile2048From5000(benchmark::State& state) {
  platform::mark_main_thread();
  platform::UserDefaults defaults{folder() / "tile-defaults.json"};
  WexoUserPatternStore store(defaults, folder() / "Patterns");
  const WexoUserPattern pattern = big_pattern();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<WexoPatternImage> tile = store.tileImage(pattern, kTileSide, kTileSide);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!tile || tile->width != kTileSide) return state.SkipWithError("no tile");
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_UserPatternTile2048From5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RsvgConvertTile2048From5000(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) return state.SkipWithError("rsvg-convert is not installed");
  const std::string side = std::to_string(kTileSide);
  const std::filesystem::path file = folder() / "tile.svg";
  // The seed is fixed, so this call yields the same 5,000 rectangles that the store's benchmark
  // draws.
  if (!platform::write_file_atomically(file, big_pattern().svgText(side, side, "none")))
    return state.SkipWithError("not written");
  // Each run of the tool also starts a process and writes tile.png.
  korvi::bench::time_process(state, {"rsvg-convert", "-w", side, "-h", side, "-o", (folder() / "tile.png").string(),
                                     file.string()});
}
BENCHMARK(BM_RsvgConvertTile2048From5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace brenlow
