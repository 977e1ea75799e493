// The palette system, each against its peer or budget in the same run:
// - a selection record of 5,000 elements read into the selection model
//   (file read, JSON parse, every key read), against jq reading the same
//   file (`jq length`, its own process, start-up included);
// - switching the active document between two windows with ten palettes
//   open: the palettes move to the other window and re-read its models
//   (budget 100 ms per switch).
// Each reports its peak resident memory (jq: its own).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "bench/app/bench_qt_app.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

// A multiple selection as the engine describes it: every element with its
// attributes, a box and one child, and the paints of the selection.
std::string selection_record(int elements) {
  std::ostringstream out;
  out << R"({"multiselected":)" << elements << R"(,"has_selection":true,"opacity":75,"blur":0,"angle":0,)"
      << R"("paintbox":"{\"fill\":{\"type\":\"solid\",\"paint\":{\"solidColor\":\"#336699\",\"alpha\":100}}}",)"
      << R"("fill_paint":{"type":"linear","id":"g","stops":[{"offset":0,"color":"#fff"},{"offset":1,"color":"#000"}]},)"
      << R"("svgMultiElements":[)";
  for (int i = 0; i < elements; ++i) {
    if (i) out << ',';
    out << R"({"tag":"rect","attributes":{"id":"r)" << i << R"(","fill":"#)" << (100000 + i)
        << R"(","stroke":"#000000","stroke-width":")" << (i % 7) + 0.5 << R"(","x":)" << i * 3 << R"(,"y":)" << i * 2
        << R"j(,"width":40,"height":"30","rx":"3.5","transform":"translate(1 2)"},)j"
        << R"("children":[{"tag":"title","text":"Element )" << i << R"("}]})";
  }
  out << R"(],"svgMultiElementsFrame":{"x":0,"y":0,"width":15000,"height":10000}})";
  return out.str();
}

struct RecordFile {
  korvi::testing::TempDir dir;
  std::string path = (dir.path() / "selection.json").string();
  RecordFile() { std::ofstream(path) << selection_record(5000); }
};

const RecordFile& record_file() {
  static RecordFile file;
  return file;
}

void BM_SelectionRecord5000_Korvi(benchmark::State& state) {
  const std::string& path = record_file().path;
  korvi::testing::reset_peak_rss();
  std::size_t elements = 0;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<SVGSelectedPanel> panel = SVGSelectedPanel::from_json_text(text);
    elements = panel ? panel->svgMultiElements.size() : 0;
    benchmark::DoNotOptimize(panel);
  }
  if (elements != 5000) state.SkipWithError("the record did not read back 5,000 elements");
  report_rss(state);
}
BENCHMARK(BM_SelectionRecord5000_Korvi)->Unit(benchmark::kMillisecond);

void BM_SelectionRecord5000_Jq(benchmark::State& state) {
  if (!korvi::testing::program_on_path("jq")) {
    state.SkipWithError("jq is not installed (scripts/install-deps --bench)");
    return;
  }
  const std::string& path = record_file().path;
  for (auto _ : state) {
    std::string out;
    if (!korvi::testing::run_program_output({"jq", "length", path}, &out)) {
      state.SkipWithError("jq failed");
      return;
    }
  }
  long jq_peak_kb = 0;
  korvi::testing::run_program_with_peak({"jq", "length", path}, &jq_peak_kb);
  report_rss(state, jq_peak_kb);
}
BENCHMARK(BM_SelectionRecord5000_Jq)->Unit(benchmark::kMillisecond);

void BM_SwitchActiveDocument_TenPalettes(benchmark::State& state) {
  app();
  WexoAppActivation::shared().set_active_for_testing(true);
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir.path() / "defaults.json");
  auto manager = std::make_unique<WexoPaletteManager>(defaults);
  Document* docs[2];
  for (int i = 0; i < 2; ++i) {
    docs[i] = new Document();
    docs[i]->makeWindowControllers();
    docs[i]->windowController()->setWindowState(Qt::WindowNoState);
    docs[i]->windowController()->setGeometry(100 + 50 * i, 100, 600, 450);
    docs[i]->showWindows();
  }
  manager->setActiveDoc(docs[0]->doc_gui);
  const char* palettes[] = {"Tools", "Layers", "Swatches", "Info", "Colors",
                            "Stroke", "Navigator", "History", "Character", "Align"};
  for (const char* name : palettes) manager->showPalette(name);
  QApplication::processEvents();
  korvi::testing::reset_peak_rss();
  int next = 1;
  double worst_ms = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    manager->setActiveDoc(docs[next]->doc_gui);
    // The palettes re-read the new window's models on the next turn.
    QApplication::processEvents();
    QApplication::processEvents();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    worst_ms = std::max(worst_ms, ms);
    state.SetIterationTime(ms / 1000);
    next = 1 - next;
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["budget_ms"] = 100;
  report_rss(state);
  for (Document* doc : docs) doc->close();
  QApplication::processEvents();
  manager.reset();
  QApplication::processEvents();
}
BENCHMARK(BM_SwitchActiveDocument_TenPalettes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
