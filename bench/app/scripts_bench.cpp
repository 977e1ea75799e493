// Script runs and the script editor's colouring, each against its peer in
// the same run:
// - an empty run (fresh global object, the object models loaded, the
//   answer read back) against Debian's `jsc` loading the same files with a
//   scene object written in JavaScript (budget: under 50 ms, at most 1.3×
//   the peer);
// - a walk over 10,000 nodes through the native scene object against the
//   same walk in `jsc` over a tree of script objects;
// - colouring 200,000 characters of JavaScript against `source-highlight`
//   writing HTML of the same file (at most 1×).
// Each reports its peak resident memory (the peers' processes: their own).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Brenlow/models/scripts/WexoJSHighlighter.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "platform/paths.h"
#include "script-engine/run_jsx.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/svg_reader.h"

namespace {

namespace fs = std::filesystem;

// The default is evaluated at each call, so a plain call reads this process's peak at that moment.
// Runs of another program pass that program's peak instead. Figures arrive in KiB and are divided
// by 1024 for MiB.
void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

fs::path assets() { return platform::resources_dir() / "vorpane" / "jsadd"; }

// The walk asks for the children of each node once and the tag of each node below the root once.
// At 10,000 nodes n ends as 10,000, as the root itself is not counted. Keep the text on one line,
// with single quotes and no backslashes: run_in_jsc pastes it unescaped into a double-quoted
// JavaScript string.
const char* const kWalk =
    "var S = __scene, n = 0; function walk(h) { var c = S.children(h); n += c.length;"
    " for (var i = 0; i < c.length; i++) { S.tag(c[i]); walk(c[i]); } } walk(S.getElementById('svgcontent')); n";

// Builds groups of ten nodes, a g and its nine rects, so 10,000 gives 1,000 groups and 9,000
// rects. The svg root is extra, and a count that is not a multiple of ten rounds down.
std::string document_of(int nodes) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  for (int g = 0; g < nodes / 10; ++g) {
    svg += "<g>";
    for (int k = 0; k < 9; ++k) svg += "<rect width=\"1\" height=\"1\"/>";
    svg += "</g>";
  }
  return svg + "</svg>";
}

// The scene object in JavaScript, over a tree of plain objects, for jsc.
std::string js_scene(int nodes) {
  // A handle is an index into __nodes. Slot 0 holds null so that 0 can mean no node, and the root
  // is 1. The first group becomes 2 with rects 3 to 11, the next group 12. The shape must match
  // document_of, or the two walks would cover different trees. children hands out a copy, so a
  // script cannot alter the tree through it.
  return "var __nodes = [null, {tag: 'svg', kids: []}];"
         "for (var g = 0; g < " + std::to_string(nodes / 10) + "; g++) {"
         "  var gi = __nodes.length; __nodes.push({tag: 'g', kids: []}); __nodes[1].kids.push(gi);"
         "  for (var k = 0; k < 9; k++) { __nodes[gi].kids.push(__nodes.length); __nodes.push({tag: 'rect', kids: []}); } }"
         "var __scene = { getElementById: function (id) { return id === 'svgcontent' ? 1 : 0; },"
         "  children: function (h) { return __nodes[h] ? __nodes[h].kids.slice() : []; },"
         "  tag: function (h) { return __nodes[h] ? __nodes[h].tag : ''; },"
         "  create: function () { return 0; }, currentLayer: function () { return 0; },"
         "  selection: function () { return []; }, descendants: function () { return []; },"
         "  fontList: function () { return []; } };"
         "var ace_wk_logger = { log: function () {} }; var self = this, window = this;\n";
}

void run_in_jsc(benchmark::State& state, const std::string& script, int nodes) {
  if (!korvi::testing::program_on_path("jsc")) {
    state.SkipWithError("jsc is not installed (scripts/install-deps --bench)");
    return;
  }
  korvi::testing::TempDir dir;
  // The unnamed stream closes at the end of the statement, so the file is complete before jsc
  // starts.
  std::ofstream(dir / "scene.js") << js_scene(nodes);
  // A failed run comes back as a value in r, so it is thrown here to keep a script error from
  // passing as a finished run.
  std::ofstream(dir / "run.js") << "var r = AI_runJsx(" << '"' << script << '"' << "); if (!r.ok) throw r.error;\n";
  long peak = 0;
  for (auto _ : state) {
    // Order matters: scene.js sets up __scene and window for the files after it, and run.js comes
    // last because it calls AI_runJsx. Each iteration is a new process, so start-up, loading and
    // building the tree are all timed.
    if (!korvi::testing::run_program_with_peak(
            {"jsc", (dir / "scene.js").string(), (assets() / "scripting_dom.js").string(),
             (assets() / "illustrator" / "ai-paint.js").string(), (assets() / "illustrator" / "ai-dom.js").string(),
             (assets() / "illustrator" / "ai-runner.js").string(),
             (dir / "run.js").string()},
            &peak)) {
      state.SkipWithError("jsc failed");
      return;
    }
  }
  report_rss(state, peak);
}

void run_here(benchmark::State& state, const std::string& script, int nodes) {
  skiabridge::WexoSkiaScripting::ensureBundleAssets();
  // Parsed before the peak is reset and outside the timed loop. One scene serves all iterations,
  // so a script passed here should leave the tree as it found it; kWalk only reads.
  svgscene::Scene scene(svgscene::parse_svg(document_of(nodes)));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    svgscene::JsxResult r = svgscene::run_jsx(script, scene, {}, {}, "", "");
    if (!r.ok) {
      state.SkipWithError(r.error.c_str());
      return;
    }
  }
  report_rss(state);
}

void BM_ScriptEmptyRun(benchmark::State& state) { run_here(state, "", 10); }
void BM_ScriptEmptyRunJsc(benchmark::State& state) { run_in_jsc(state, "", 10); }
void BM_ScriptWalk10000(benchmark::State& state) { run_here(state, kWalk, 10000); }
void BM_ScriptWalk10000Jsc(benchmark::State& state) { run_in_jsc(state, kWalk, 10000); }

std::string javascript_of(std::size_t characters) {
  const std::string block =
      "// Lay out a grid\nvar doc = app.activeDocument, step = 12.5;\n/* block\n comment */\n"
      "function box(i) { if (i % 2 === 0) { return doc.pathItems.rectangle(-i * step, i, 0x10, .5); } "
      "return \"none\"; }\nfor (var i = 0; i < 100; i++) { try { box(i); } catch (e) { $.writeln('x' + e); } }\n";
  std::string text;
  while (text.size() < characters) text += block;
  // Cuts the last block to the exact length, so the text may end inside a line or a token.
  text.resize(characters);
  return text;
}

void BM_HighlightJavaScript200k(benchmark::State& state) {
  const std::string text = javascript_of(200000);
  // Widens byte by byte, which is right only because the sample is pure ASCII.
  const std::u16string units(text.begin(), text.end());
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Line by line, as the editor colours a pushed text.
    brenlow::WexoJSOpen open = brenlow::WexoJSOpen::none;
    std::size_t count = 0;
    for (std::size_t start = 0; start < units.size();) {
      std::size_t end = units.find(u'\n', start);
      // The last line may have no newline. For "ab\ncd" the lines are 0 to 2 and 3 to 5; start
      // then becomes 6, past the size, and the loop ends.
      end = end == std::u16string::npos ? units.size() : end;
      brenlow::WexoJSScan scan = brenlow::scan_javascript(units, start, end, open);
      // Carries an unfinished construct into the next line; without it the second line of the
      // sample's block comment would be scanned as code.
      open = scan.open;
      count += scan.tokens.size();
      start = end + 1;
    }
    benchmark::DoNotOptimize(count);
  }
  report_rss(state);
}

void BM_HighlightJavaScript200kSourceHighlight(benchmark::State& state) {
  if (!korvi::testing::program_on_path("source-highlight")) {
    state.SkipWithError("source-highlight is not installed (scripts/install-deps --bench)");
    return;
  }
  korvi::testing::TempDir dir;
  // The same 200,000 characters as our own run, written once; the peer's time also covers its
  // start-up, reading this file and writing the HTML.
  std::ofstream(dir / "script.js") << javascript_of(200000);
  long peak = 0;
  for (auto _ : state) {
    if (!korvi::testing::run_program_with_peak({"source-highlight", "-s", "javascript", "-f", "html", "-i",
                                                (dir / "script.js").string(), "-o", (dir / "out.html").string()},
                                               &peak)) {
      state.SkipWithError("source-highlight failed");
      return;
    }
  }
  report_rss(state, peak);
}

}  // namespace

// Registered in pairs, ours and then the peer, so the two figures stand next to each other in the
// report.
BENCHMARK(BM_ScriptEmptyRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptEmptyRunJsc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptWalk10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptWalk10000Jsc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightJavaScript200k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightJavaScript200kSourceHighlight)->Unit(benchmark::kMillisecond);
