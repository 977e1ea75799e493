// Paint and arrangement of the vector facade on large documents: a fill on
// 10,000 of 100,000 elements in a document with a 500-swatch library against
// Inkscape's object-set-property, and Align of 10,000 against object-align.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/arrangement.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "bench/vector-geometry/inkscape_peer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

// One layer of `shapes` rectangles with ids s1… and nids 1…, scattered over
// the page, and a plain JSON library of `swatches` colours.
std::string document_text(int shapes, int swatches) {
  // With no swatches the loop is skipped and the library is the valid empty array "[]".
  std::string library = "[";
  for (int i = 0; i < swatches; ++i) {
    char hex[8];
    // The mask keeps 24 bits, so there are at most six digits and, with '#' and the terminator,
    // the buffer is exactly full. Swatch 1 is #2880E3; swatch 7 is the first to wrap, giving
    // #1B8635. The product fits a 32-bit int up to i = 809, so a library above 810 swatches needs
    // a wider type.
    std::snprintf(hex, sizeof hex, "#%06X", (i * 2654435) & 0xFFFFFF);
    library += std::string(i ? "," : "") + "{\"id\":\"w" + std::to_string(i) + "\",\"name\":\"W" +
               std::to_string(i) + "\",\"hex\":\"" + hex + "\"}";
  }
  library += "]";
  // The JSON is full of double quotes, so the swatches attribute is delimited by single ones; an
  // apostrophe in a swatch name would end it early.
  std::string out =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
      R"(xmlns:se="http://svg-edit.googlecode.com" se:swatches=')" +
      library + R"(' width="4000" height="4000"><g id="layer1" inkscape:groupmode="layer" inkscape:label="Layer 1">)";
  for (int i = 0; i < shapes; ++i) {
    const std::string n = std::to_string(i + 1);
    // A grid of 400 columns at a pitch of 10, so rectangles of 8 by 6 do not touch. Index 401 sits
    // at x = 10, y = 10. 100,000 shapes fill 250 rows, down to y = 2490; the wrap at 4000 would
    // start to stack shapes from 160,000 on.
    out += "<rect id=\"s" + n + "\" data-wexo-nid=\"" + n + "\" x=\"" + std::to_string(i % 400 * 10) + "\" y=\"" +
           std::to_string(i / 400 * 10 % 4000) + "\" width=\"8\" height=\"6\" fill=\"#00cc00\"/>";
  }
  return out + "</g></svg>";
}

// Every tenth element: 10,000 of 100,000.
std::vector<std::string> every_tenth(int shapes) {
  std::vector<std::string> nids;
  // Nids count from 1, so this gives 1, 11, 21 and so on, up to 99991 for 100,000 shapes.
  for (int i = 0; i < shapes; i += 10) nids.push_back(std::to_string(i + 1));
  return nids;
}

std::string select_by_id(const std::vector<std::string>& nids) {
  std::string out = "select-by-id:";
  // Nids 1 and 11 become "select-by-id:s1,s11". This relies on document_text() giving an element's
  // id and nid the same number, so that both programs work on the same elements.
  for (std::size_t i = 0; i < nids.size(); ++i) out += (i ? ",s" : "s") + nids[i];
  return out;
}

// `what` goes into the counter names, as in "inkscape_fill_ms". The seconds in `run` are totals
// over the iterations, hence the division by n; in the ratio n would cancel out.
void report(benchmark::State& state, const korvi::bench::PeerRun& run, const char* what) {
  const double n = static_cast<double>(state.iterations());
  state.counters[std::string("inkscape_") + what + "_ms"] = run.inkscape_seconds / n * 1000;
  state.counters[std::string("korvi_") + what + "_ms"] = run.korvi_seconds / n * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  state.counters["korvi_peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

void BM_Fill10000Of100000_VsInkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  constexpr int kShapes = 100000;
  const std::string text = document_text(kShapes, 500);
  const korvi::bench::PeerSvgFile file("korvi-bench-fill", text);
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  skiabridge::WexoSkiaModel model;
  // The model loads the very text that was written to the file for Inkscape, so both sides start
  // from the same document.
  model.loadMasterSVG(text);
  const std::vector<std::string> nids = every_tenth(kShapes);
  const std::filesystem::path painted = file.dir / "painted.svg";
  korvi::bench::PeerRun run;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // The lambda holds just the facade's command, and `run` gathers the figures of both sides
    // across iterations. On false the benchmark ends without reaching report().
    if (!korvi::bench::run_against_inkscape(
            state, file, select_by_id(nids), "object-set-property:fill,#ff0000", painted,
            [&] { benchmark::DoNotOptimize(model.paint().setColor(nids, "fill", "#ff0000")); }, run)) {
      return;
    }
    // Restores the green fills, so that each iteration paints over the same starting state.
    model.undo();
  }
  report(state, run, "fill");
}

void BM_Align10000_VsInkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  constexpr int kShapes = 10000;
  // No swatches here, and 10,000 shapes make 25 full rows, with left edges from x = 0 to x = 3990.
  const std::string text = document_text(kShapes, 0);
  const korvi::bench::PeerSvgFile file("korvi-bench-align", text);
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(text);
  std::vector<std::string> nids;
  // Every nid is listed, to match the select-all that Inkscape is given below.
  for (int i = 0; i < kShapes; ++i) nids.push_back(std::to_string(i + 1));
  const std::filesystem::path aligned = file.dir / "aligned.svg";
  korvi::bench::PeerRun run;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!korvi::bench::run_against_inkscape(
            state, file, "select-all:all", "object-align:left selection", aligned,
            [&] { benchmark::DoNotOptimize(model.arrangement().align(nids, "l", "selected")); }, run)) {
      return;
    }
    // Scatters the shapes again; without it a second iteration would align elements that are
    // already in line.
    model.undo();
  }
  report(state, run, "align");
}

}  // namespace

// The counts are kept this low because each iteration also runs Inkscape on the whole document, a
// cost that the manual time need not show.
BENCHMARK(BM_Fill10000Of100000_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Align10000_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
