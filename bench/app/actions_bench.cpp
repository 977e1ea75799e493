// The recorded-actions store and the hand-drawn lists, each against its peer
// or budget in the same run:
// - recording one step into a 1 MB library (the whole file rewritten
//   atomically), against `cp` of the same bytes (the floor: one process that
//   only copies them);
// - reading a 20 MB action document with the JSON value reader, against
//   nlohmann-json in this process and Python's json.loads (timed inside its
//   own process, start-up and file reading left out);
// - painting 300 layer rows with thumbnails at backing scale 2 (budget: one
//   16 ms frame).
// Each reports its peak resident memory (the peers' processes: their own).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/views/WexoDivuzLayersListView.h"
#include "bench/app/bench_qt_app.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "raster-engine/actions/actions_document.h"
#include "raster-engine/actions/json_value.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// The default argument is evaluated at the call, so a plain call after the loop reads this
// process's own peak at that moment; the benchmarks that time a child process pass the child's
// peak instead. The figure comes in KiB, and dividing by 1024 gives MiB.
void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

// A library of about `bytes` bytes: sets of actions of recorded steps with
// argument objects of the sizes raster commands record.
std::string library_text(std::size_t bytes) {
  std::vector<photodoc::actions::ActionSet> sets;
  std::string text;
  // Whole sets are added, and the entire document is written again after each, until the text is
  // long enough. The result is therefore a complete document of at least `bytes` bytes, too long
  // by about one set at most. For 0 the loop does not run and the text stays empty.
  for (int s = 0; text.size() < bytes; ++s) {
    photodoc::actions::ActionSet set;
    set.name = "Set " + std::to_string(s);
    for (int a = 0; a < 20; ++a) {
      photodoc::actions::Action action;
      // The escapes are é in UTF-8, so the names carry text beyond ASCII. The plain t also ends
      // the hex escape before it, since it is not a hex digit.
      action.name = "Action " + std::to_string(a) + " \xC3\xA9t\xC3\xA9";
      action.fkey = a % 13;
      for (int k = 0; k < 10; ++k) {
        photodoc::actions::ActionStep step;
        step.tool = "bq_gaussian_blur";
        step.label = "Gaussian Blur";
        step.dialog_capable = true;
        // Raw strings let the backslashes reach the JSON text as written. For k = 3 and a = 5 the
        // radius is 3.5 and the name decodes to Layer "copy" 5, so a reader has to deal with
        // escaped quotes in every step.
        step.args = R"({"radius":)" + std::to_string(k) + R"(.5,"mode":"normal","edges":[1,2,3,4],"preview":true,)"
                    R"("name":"Layer \"copy\" )" + std::to_string(a) + R"("})";
        action.steps.push_back(step);
      }
      set.actions.push_back(std::move(action));
    }
    sets.push_back(std::move(set));
    text = photodoc::actions::write_actions_document(sets);
  }
  return text;
}

// A temporary data directory with a library of the given size in it. `dir` must stay above `file`:
// members are initialised in declaration order and `file` is built from its path. The benchmark
// makes this before its store, so that the variable and the file are in place by then.
struct LibraryHome {
  korvi::testing::TempDir dir;
  std::filesystem::path file = dir.path() / "Korvi" / "Actions.bqactions.json";
  LibraryHome(std::size_t bytes) {
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    // A new temporary directory has no Korvi folder yet, and the file cannot be written until its
    // parent exists.
    std::filesystem::create_directories(file.parent_path());
    platform::write_file_atomically(file, library_text(bytes));
  }
};

void BM_RecordStep_1MBLibrary_Korvi(benchmark::State& state) {
  LibraryHome home(1 << 20);
  WexoActionsStore store;
  store.beginRecordingAt(0, 0);
  // Reset once the library and the store are ready, so that the memory spent on building the text
  // does not set the reported peak.
  korvi::testing::reset_peak_rss();
  nlohmann::json args = {{"radius", 2.5}, {"mode", "normal"}};
  // Every iteration records a further step into the same library, which is why the size is read
  // after the loop, from the file as the last step left it.
  for (auto _ : state) store.recordStepTool("bq_gaussian_blur", args, "Gaussian Blur", true);
  state.counters["library_KiB"] = static_cast<double>(std::filesystem::file_size(home.file)) / 1024.0;
  report_rss(state);
}
BENCHMARK(BM_RecordStep_1MBLibrary_Korvi)->Unit(benchmark::kMillisecond);

// library_text gives the same text for the same size, so cp starts from the very bytes the store
// started from. The copy goes into the same temporary directory and is overwritten by each
// iteration.
void BM_RecordStep_1MBLibrary_Cp(benchmark::State& state) {
  LibraryHome home(1 << 20);
  std::string target = (home.dir.path() / "copy.json").string();
  for (auto _ : state) {
    if (!korvi::testing::run_program({"cp", home.file.string(), target})) {
      state.SkipWithError("cp failed");
      return;
    }
  }
  long peak_kb = 0;
  // The peak is taken from one extra run after the loop, which keeps its measuring out of the
  // timed runs.
  korvi::testing::run_program_with_peak({"cp", home.file.string(), target}, &peak_kb);
  report_rss(state, peak_kb);
}
BENCHMARK(BM_RecordStep_1MBLibrary_Cp)->Unit(benchmark::kMillisecond);

const std::string& document20() {
  // Built on the first call and kept to the end of the process, so the parsers share identical
  // bytes (20u << 20 is 20,971,520) and the slow building happens once. Callers fetch it before
  // their loop to keep that first build off the clock.
  static const std::string text = library_text(20u << 20);
  return text;
}

void BM_Parse20MB_Korvi(benchmark::State& state) {
  const std::string& text = document20();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Declared inside the loop, so freeing the parsed value is timed together with parsing. The
    // nlohmann loop does the same, and so does the Python script, where CPython frees the unused
    // result before the clock is read again.
    photodoc::json::JsonValue value;
    if (!photodoc::json::parse_json_document(text, &value)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  report_rss(state);
}
BENCHMARK(BM_Parse20MB_Korvi)->Unit(benchmark::kMillisecond);

void BM_Parse20MB_ActionsDocument_Korvi(benchmark::State& state) {
  const std::string& text = document20();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::vector<photodoc::actions::ActionSet> sets;
    // Goes as far as the action sets library_text started from, where the benchmark above stops at
    // the plain JSON value.
    if (!photodoc::actions::parse_actions_document(text, &sets)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(sets);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  report_rss(state);
}
BENCHMARK(BM_Parse20MB_ActionsDocument_Korvi)->Unit(benchmark::kMillisecond);

void BM_Parse20MB_NlohmannJson(benchmark::State& state) {
  const std::string& text = document20();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // No callback and no exceptions: a text that cannot be parsed comes back as a discarded value,
    // which the next line tests.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) state.SkipWithError("refused");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  report_rss(state);
}
BENCHMARK(BM_Parse20MB_NlohmannJson)->Unit(benchmark::kMillisecond);

void BM_Parse20MB_PythonJsonLoads(benchmark::State& state) {
  const char* python = "/usr/bin/python3";
  if (!std::filesystem::exists(python)) {
    state.SkipWithError("Debian's python3 is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  std::string path = (dir.path() / "doc.json").string();
  platform::write_file_atomically(path, document20());
  // The clock is read right before and after json.loads, and the difference is the script's one
  // line of output. Python's start-up and the file reading thus stay out of the figure.
  const std::string script =
      "import json,sys,time\n"
      "d=open(sys.argv[1],encoding='utf-8').read()\n"
      "t=time.perf_counter()\n"
      "json.loads(d)\n"
      "print(time.perf_counter()-t)\n";
  for (auto _ : state) {
    std::string out;
    if (!korvi::testing::run_program_output({python, "-c", script, path}, &out)) {
      state.SkipWithError("python3 failed");
      return;
    }
    double seconds = 0;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // print ends its line with a newline, so the text is trimmed above to leave just the number,
    // in seconds as SetIterationTime expects.
    platform::parse_double(out, &seconds);
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document20().size()));
  long peak_kb = 0;
  korvi::testing::run_program_with_peak({python, "-c", script, path}, &peak_kb);
  report_rss(state, peak_kb);
}
// UseManualTime makes the library report the seconds the script printed; otherwise it would report
// how long the whole python3 process took.
BENCHMARK(BM_Parse20MB_PythonJsonLoads)->UseManualTime()->Unit(benchmark::kMillisecond);

// Thumbnails already made: the refill is not part of painting.
class SolidModel : public WexoListThumbnailModel {
 public:
  // A grey picture of the full width asked for and three quarters of the height: asked for 40 × 40
  // it returns 40 × 30 pixels, 4,800 bytes, and sets `ow` and `oh` to match.
  std::vector<std::uint8_t> layerThumbnailRGBA(std::uint64_t, int w, int h, int* ow, int* oh) override {
    *ow = w;
    *oh = h * 3 / 4;
    return std::vector<std::uint8_t>(static_cast<std::size_t>(*ow) * *oh * 4, 0x80);
  }
  std::vector<std::uint8_t> layerMaskThumbnailRGBA(std::uint64_t l, int w, int h, int* ow, int* oh) override {
    return layerThumbnailRGBA(l, w, h, ow, oh);
  }
  std::vector<std::uint8_t> channelThumbnailRGBA(std::int64_t, int, int, int*, int*) override { return {}; }
  std::int64_t cols() const override { return 4000; }
  std::int64_t rows() const override { return 3000; }
};

void BM_PaintLayerRows300(benchmark::State& state) {
  // Qt needs its application object before a widget is made, so this call has to stay first.
  app();
  auto model = std::make_shared<SolidModel>();
  WexoDivuzLayersListView view;
  view.resize(320, 10);
  view.setModel(model);
  std::vector<WexoDivuzLayersRowData> rows(300);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].layerId = i + 1;
    rows[i].name = "Layer " + std::to_string(i + 1);
    // The remainders spread the decorations over the rows: 100 have a mask, 60 blending options,
    // 18 are groups and 75 have a label colour, while the depth cycles through 0, 1 and 2. Row 0
    // has all four decorations; row 7 is the one active row.
    rows[i].hasMask = i % 3 == 0;
    rows[i].hasBlendingOptions = i % 5 == 0;
    rows[i].isGroup = i % 17 == 0;
    rows[i].depth = static_cast<std::int64_t>(i % 3);
    rows[i].labelHex = i % 4 == 0 ? "#e14b41" : "";
    rows[i].isActive = i == 7;
  }
  view.setRowData(rows);
  // Both conditions are needed: the refill must have stopped draining and have nothing left
  // pending, or thumbnails would still arrive while the painting is timed. The wait gives up after
  // 30 seconds.
  platform::run_main_queue_until([&] { return !view.refill().draining() && view.refill().pending().empty(); },
                                 std::chrono::seconds(30));
  platform::run_main_queue_for(std::chrono::milliseconds(300));
  PanelColours colours;
  const double screen = 600;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Screenful by screenful, as scrolling through the whole list paints it.
    for (double top = 0; top < view.contentHeight(); top += screen) {
      // Each screenful gets a new surface, 640 × 1200 device pixels at scale 2, and making it is
      // part of the time. One iteration covers the whole list: a content height of 1,500 would
      // take three surfaces, at 0, 600 and 1,200.
      PanelSurface surface(320, screen, 2, 0, top);
      view.paintRows(surface.cr(), {0, top, 320, screen}, colours);
      benchmark::DoNotOptimize(surface.pixel(0, 0));
    }
  }
  // The budget is just printed beside the measured time; nothing here compares the two.
  state.counters["budget_ms"] = 16;
  report_rss(state);
}
BENCHMARK(BM_PaintLayerRows300)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
