// The AI agent's own costs, each against its peer in the same run:
// - 100 svg_create_path calls through the tool dispatcher on a vector
//   document (wrapped body, fresh script context, one undo step each)
//   against Debian's `jsc` running each call's same script with the object
//   models over a scene object written in JavaScript, a process per call as
//   each of ours gets a fresh context, and all 100 in one process (target:
//   at most 2×, under 50 ms a call); beside them, the floor of every call:
//   an empty script in a fresh context;
// - svg_list_elements on 10,000 elements against `inkscape --query-all` of
//   the same file (target: at most 1×);
// Each reports its peak resident memory (the peers' processes: their own).
// A program of its own: it needs the view models only.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAITool.h"
#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "korvi_build_paths.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using brenlow::ai::WexoAITool;

// Called without a peak it reads this process's own at that moment; the jsc and Inkscape
// benchmarks pass the peak of the program they ran.
void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

// The scripts come from the source tree, through a path fixed at build time, so an installed copy
// plays no part.
fs::path assets() { return fs::path(KORVI_SOURCE_DIR) / "script-engine" / "resources"; }

// The three benchmarks that make an engine call this first. The jsc runs take their files from the
// same folder, so both sides execute the same object models.
void use_source_assets() {
  skiabridge::WexoSkiaScripting::setAssetRootWithIllustratorDir((assets() / "illustrator").string() + "/",
                                                                (assets() / "scripting_dom.js").string());
}

// `i` moves the start of the path, so the calls differ from one another: 7 gives a path that
// begins with M 7 10. Both jsc benchmarks use the same arguments as ours.
json path_args(int i) {
  return {{"d", "M " + std::to_string(i) + " 10 C 40 0, 60 20, 90 10 S 120 40, 150 10 Z"}, {"fill", "#336699"}};
}

void BM_AICreatePath100(benchmark::State& state) {
  platform::mark_main_thread();
  use_source_assets();
  korvi::testing::TempDir dir;
  // The settings file lies in the temporary directory, which keeps the user's own out of play.
  // `prefs` is built on `defaults`, and the engine receives pointers to both, so they are declared
  // outside the loop and outlive every engine made in it.
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Making the engine is off the clock. It is new for each iteration, so every batch of 100
    // calls starts from the same document with one empty layer, and the paths of earlier batches
    // do not slow later ones.
    state.PauseTiming();
    auto engine = brenlow::WexoSkiaEngine::create({&prefs, &defaults});
    engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\"><g id=\"L1\">"
                       "<title>Layer 1</title></g></svg>");
    brenlow::WexoSkiaAIConsoleEngine tools(engine);
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) {
      const std::string r = WexoAITool::run("svg_create_path", path_args(i), tools);
      // A refused call comes back as an ordinary string, so it has to be checked for here;
      // otherwise failing calls would be timed as if they had drawn a path.
      if (WexoAITool::resultIsError(r)) {
        state.SkipWithError(r.c_str());
        return;
      }
    }
    // Whatever the calls left on the main queue is run while their engine still exists, and off
    // the clock, so it does not spill into the next iteration.
    state.PauseTiming();
    platform::drain_main_queue();
    state.ResumeTiming();
  }
  report_rss(state);
}

// The floor under every tool call: an empty script in a fresh context.
void BM_AIEmptyToolRun100(benchmark::State& state) {
  platform::mark_main_thread();
  use_source_assets();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  // One engine serves the whole run, unlike above: the script is just the expression 1, which
  // leaves the document as it was.
  auto engine = brenlow::WexoSkiaEngine::create({&prefs, &defaults});
  engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\"/>");
  brenlow::WexoSkiaAIConsoleEngine tools(engine);
  korvi::testing::reset_peak_rss();
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(tools.run_tool_script("1", 45, "AI: empty").ok);
  report_rss(state);
}

// A scene object in JavaScript with the members the tool's body reaches.
const char* const kJsScene =
    "var __n = [null, {tag: 'svg', a: {id: 'svgcontent'}, kids: [], parent: 0}], __ids = 0;"
    "var __scene = { getElementById: function (id) { for (var i = 1; i < __n.length; i++)"
    "  if (__n[i].a.id === id) return i; return 0; },"
    " create: function (t) { __n.push({tag: t, a: {}, kids: [], parent: 0}); return __n.length - 1; },"
    " nextId: function () { return 'svg_' + (++__ids); }, currentLayer: function () { return 0; },"
    " setAttr: function (h, k, v) { __n[h].a[k] = String(v); }, getAttr: function (h, k) {"
    "  var v = __n[h].a[k]; return v === undefined ? null : v; },"
    " append: function (p, c) { __n[p].kids.push(c); __n[c].parent = p; }, parent: function (h) { return __n[h].parent; },"
    " tag: function (h) { return __n[h] ? __n[h].tag : ''; }, children: function (h) { return __n[h].kids.slice(); },"
    " selection: function () { return []; }, setSelection: function () {}, descendants: function () { return []; },"
    " fontList: function () { return []; } };"
    "var ace_wk_logger = { log: function () {} }; var self = this, window = this;"
    "var AIConfig = {coordinateSystem: 'topdown'};\n";

void BM_AICreatePath100Jsc(benchmark::State& state) {
  if (!korvi::testing::program_on_path("jsc")) {
    state.SkipWithError("jsc is not installed (scripts/install-deps --bench)");
    return;
  }
  korvi::testing::TempDir dir;
  std::ofstream(dir / "scene.js") << kJsScene;
  for (int i = 0; i < 100; ++i) {
    // The wrapped script is stored as a JSON string so that dump() gives a quoted and escaped
    // literal, which the line below can paste into JavaScript as the argument of AI_runJsx.
    const json source = WexoAITool::wrapScript(WexoAITool::find("svg_create_path")->body, path_args(i));
    // The run throws unless the runner succeeded and the tool's own answer contains "ok":true. A
    // call that went wrong thus stops the benchmark and is not counted as a fast one.
    std::ofstream(dir / ("run" + std::to_string(i) + ".js"))
        << "var r = AI_runJsx(" << source.dump() << "); if (!r.ok || r.value.indexOf('\"ok\":true') < 0) throw r.value;\n";
  }
  long peak = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      // The order matters, as jsc runs its files one after another in one global scope: the scene
      // and the object models first, the call that uses them last. Every call starts a new process
      // and loads everything again.
      if (!korvi::testing::run_program_with_peak(
              {"jsc", (dir / "scene.js").string(), (assets() / "scripting_dom.js").string(),
               (assets() / "illustrator" / "ai-paint.js").string(), (assets() / "illustrator" / "ai-dom.js").string(),
               (assets() / "illustrator" / "ai-runner.js").string(),
               (dir / ("run" + std::to_string(i) + ".js")).string()},
              &peak)) {
        state.SkipWithError("jsc failed");
        return;
      }
    }
  }
  report_rss(state, peak);
}

// The same 100 scripts in one jsc process, the object models loaded once:
// the scripts' own work without a fresh context per call.
void BM_AICreatePath100JscOneProcess(benchmark::State& state) {
  if (!korvi::testing::program_on_path("jsc")) {
    state.SkipWithError("jsc is not installed (scripts/install-deps --bench)");
    return;
  }
  korvi::testing::TempDir dir;
  std::ofstream(dir / "scene.js") << kJsScene;
  // The shared files are named once, and the 100 run files are appended behind them. Each run
  // declares its result with var, which may be repeated in one global scope.
  std::vector<std::string> argv = {"jsc", (dir / "scene.js").string(), (assets() / "scripting_dom.js").string(),
                                   (assets() / "illustrator" / "ai-paint.js").string(),
                                   (assets() / "illustrator" / "ai-dom.js").string(),
                                   (assets() / "illustrator" / "ai-runner.js").string()};
  for (int i = 0; i < 100; ++i) {
    const json source = WexoAITool::wrapScript(WexoAITool::find("svg_create_path")->body, path_args(i));
    const fs::path run = dir / ("run" + std::to_string(i) + ".js");
    std::ofstream(run) << "var r = AI_runJsx(" << source.dump() << "); if (!r.ok || r.value.indexOf('\"ok\":true') < 0) throw r.value;\n";
    argv.push_back(run.string());
  }
  long peak = 0;
  // Within a process the runs share one scene, so the paths pile up as they do in our document.
  // Each iteration starts a new process and so begins with an empty scene again.
  for (auto _ : state) {
    if (!korvi::testing::run_program_with_peak(argv, &peak)) {
      state.SkipWithError("jsc failed");
      return;
    }
  }
  report_rss(state, peak);
}

// Every group brings nine paths, so ten elements each: 10,000 gives 1,000 groups and 9,000 paths,
// besides the root and the layer. A count that is not a multiple of ten is rounded down.
std::string many_elements(int count) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\"><g id=\"L1\"><title>Layer 1</title>";
  // The groups are laid out 100 to a row, so group 234 is moved by (34, 2). Path numbers continue
  // from group to group, group 1 starting at p9, which keeps the ids unique.
  for (int g = 0; g < count / 10; ++g) {
    svg += "<g id=\"g" + std::to_string(g) + "\" transform=\"translate(" + std::to_string(g % 100) + " " +
           std::to_string(g / 100) + ")\">";
    for (int k = 0; k < 9; ++k)
      svg += "<path id=\"p" + std::to_string(g * 9 + k) + "\" d=\"M 0 0 C 5 -3, 8 9, 12 " + std::to_string(k) +
             " Z\" fill=\"#123456\"/>";
    svg += "</g>";
  }
  return svg + "</g></svg>";
}

void BM_AIListElements10000(benchmark::State& state) {
  platform::mark_main_thread();
  use_source_assets();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  auto engine = brenlow::WexoSkiaEngine::create({&prefs, &defaults});
  // The document is loaded once, before the clock starts; the loop measures the listing alone.
  engine->bootMaster(many_elements(10000));
  brenlow::WexoSkiaAIConsoleEngine tools(engine);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const std::string r = WexoAITool::run("svg_list_elements", json::object(), tools);
    if (WexoAITool::resultIsError(r)) {
      state.SkipWithError(r.c_str());
      return;
    }
    benchmark::DoNotOptimize(r.size());
  }
  report_rss(state);
}

void BM_AIListElements10000Inkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  std::ofstream(dir / "many.svg") << many_elements(10000);
  long peak = 0;
  for (auto _ : state) {
    // Each iteration is a complete Inkscape run, so its start-up and the reading of the file are
    // in the time, while our side has its document loaded beforehand.
    if (!korvi::testing::run_program_with_peak({"inkscape", "--query-all", (dir / "many.svg").string()}, &peak)) {
      state.SkipWithError("inkscape failed");
      return;
    }
  }
  report_rss(state, peak);
}

}  // namespace

// One iteration is 100 calls, so the target of 50 ms a call stands at 5,000 ms here. For the jsc
// and Inkscape runs compare the wall time, since the CPU column does not include the work of child
// processes.
BENCHMARK(BM_AICreatePath100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AIEmptyToolRun100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AICreatePath100Jsc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AICreatePath100JscOneProcess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AIListElements10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AIListElements10000Inkscape)->Unit(benchmark::kMillisecond)->Iterations(3);
