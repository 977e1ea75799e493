// Type ▸ Tracking…'s live preview on 500 selected texts of a 2,000-text
// document: one value shown after the debounce (the manual clock skips the
// 200 ms wait, so the time is the work that follows it), outside the undo
// history, against `inkscape --actions` setting letter-spacing on the same
// 500 texts of the saved file (its own process, start-up included; target:
// within inkscape and under 100 ms). Each reports its peak resident memory.
// A program of its own: it needs the view models and the vector engine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoTextValuePreview.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/WexoTextValueCommands.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Measures one new value of a tracking preview on 500 of 2,000 texts, and Inkscape making a like
// change in a process of its own. Both benchmarks build the same SVG and pick the same texts. The
// first sets the scene's selection, makes the preview from the engine and the tracking command,
// then feeds it values through a hand-driven clock. Results are checked only after the timed loop,
// so the checks cost no measured time.
constexpr int kTexts = 2000;
constexpr int kSelected = 500;

// Texts stand 20 to a row, 95 apart across and 38 down, so the last one (i = 1999) sits at x 1825,
// y 3792, still inside the 2000 × 4000 page. No text is given a letter-spacing, which the counts
// after the loops rely on.
std::string texts_document() {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"4000\">";
  for (int i = 0; i < kTexts; ++i) {
    const std::string nid = std::to_string(100 + i);
    svg += "<text id=\"t" + nid + "\" data-wexo-nid=\"" + nid + "\" x=\"" + std::to_string(20 + (i % 20) * 95) +
           "\" y=\"" + std::to_string(30 + (i / 20) * 38) +
           "\" font-family=\"DejaVu Sans\" font-size=\"14\">Label " + nid + "</text>";
  }
  return svg + "</svg>";
}

// Every fourth text.
std::vector<std::string> selected_nids() {
  // The step is 2000 / 500 = 4, giving nids 100, 104 … 2096. It is an integer division, so
  // kSelected must divide kTexts or the list grows too long: 300 would give a step of 6 and 334
  // nids.
  std::vector<std::string> nids;
  for (int i = 0; i < kTexts; i += kTexts / kSelected) nids.push_back(std::to_string(100 + i));
  return nids;
}

void BM_TrackingPreview500Of2000_Korvi(benchmark::State& state) {
  platform::mark_main_thread();
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create();
  if (!engine->bootMaster(texts_document())) return state.SkipWithError("the document did not load");
  skiabridge::WexoSkiaModel& master = *engine->native_model;
  master.masterScene()->selection = master.masterNodeIdsForNids(selected_nids());
  const WexoTextValueCommand& tracking = *textValueCommand("x_text_tracking");
  const std::int64_t steps_before = master.undoCursor();
  platform::ManualTimerClock clock;
  auto preview = std::make_shared<WexoTextValuePreview>(textValuePreviewOperations(engine, tracking), 0);
  korvi::testing::reset_peak_rss();
  double value = 1;
  for (auto _ : state) {
    preview->update(value);
    clock.advance(WexoTextValuePreview::kDelay);
    // Alternating 1 and 2 makes each update differ from the one before, so no round repeats the
    // value already shown.
    value = value == 1 ? 2 : 1;
  }
  std::vector<std::string> all;
  for (int i = 0; i < kTexts; ++i) all.push_back(std::to_string(100 + i));
  // Counts over all 2,000 texts, not just the selected ones, so a preview that spread to others as
  // well gives more than 500.
  const auto spaced = [&] {
    int count = 0;
    for (std::uint64_t id : master.masterNodeIdsForNids(all)) {
      const svgscene::Node* node = master.masterScene()->find(id);
      count += node && !node->attr("letter-spacing").empty() ? 1 : 0;
    }
    return count;
  };
  if (spaced() != kSelected) return state.SkipWithError("the preview did not show on the selected texts only");
  if (master.undoCursor() != steps_before) return state.SkipWithError("the preview entered the history");
  preview->revert();
  if (spaced() != 0) return state.SkipWithError("the preview was not taken back");
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["texts"] = kSelected;
}
BENCHMARK(BM_TrackingPreview500Of2000_Korvi)->Unit(benchmark::kMillisecond);

void BM_Tracking500Of2000_Inkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) return state.SkipWithError("inkscape is not installed");
  korvi::testing::TempDir dir;
  const fs::path file = dir / "texts.svg";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // Inkscape opens it.
  std::ofstream(file, std::ios::binary) << texts_document();
  std::string ids;
  for (const std::string& nid : selected_nids()) ids += (ids.empty() ? "t" : ",t") + nid;
  const std::string actions = "select-by-id:" + ids + ";object-set-attribute:letter-spacing,2px;export-filename:" +
                              (dir / "out.svg").string() + ";export-plain-svg;export-do";
  korvi::bench::time_process(state, {"inkscape", "--actions=" + actions, file.string()});
  std::ifstream written(dir / "out.svg", std::ios::binary);
  const std::string out((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  std::size_t set = 0;
  for (std::size_t at = out.find("letter-spacing"); at != std::string::npos; at = out.find("letter-spacing", at + 1))
    ++set;
  // One text may carry the name more than once, so 500 is a lower limit, not an exact match. A
  // missing output file reads as empty and counts 0.
  if (set < kSelected) state.SkipWithError("inkscape did not set the letter spacing");
  state.counters["texts"] = kSelected;
}
BENCHMARK(BM_Tracking500Of2000_Inkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace brenlow
