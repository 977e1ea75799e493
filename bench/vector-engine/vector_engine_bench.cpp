// The native engine's commands with their commit tail on a 10,000-element
// document: 100 nudges and 100 moves of 1,000 selected elements against
// Inkscape's transform-translate of the same selection, 100 fill changes of
// all 10,000 elements in a document carrying 20 MB of embedded images
// against Inkscape's object-set-attribute on a select-all (a change must not
// write the document out, so the images cost nothing), the commit tail of
// such a change alone, and a 500-step jump through the history and back;
// Delete and Convert to Path of every other element as the window asks
// them, with their undo, at 1,000 and 10,000 elements, to show that they
// grow linearly.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "bench/vector-geometry/inkscape_peer.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

constexpr int kElements = 10000;
constexpr int kSelected = 1000;
constexpr int kSteps = 100;
// Inkscape runs its step this many times in one run, so that the step is
// not lost in the spread of its start-up.
constexpr int kPeerRepeats = 20;
// The app writes its settings at most this often.
constexpr std::chrono::milliseconds kSettingsWriteBehind{500};

// `step` and `other` taking turns, kPeerRepeats steps in all.
std::string peer_steps(const std::string& step, const std::string& other) {
  std::string out;
  for (int i = 0; i < kPeerRepeats; ++i) out += (out.empty() ? "" : ";") + (i % 2 ? other : step);
  return out;
}

// What a window controller does with the tail: take the position and the
// selection report.
struct TailSink : brenlow::WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
  void note_undo_stack_pointer(std::optional<std::int64_t> pointer) override { last = pointer.value_or(0); }
  void refresh_menu_availability(const std::optional<brenlow::SVGSelectedPanel>& panel) override {
    reports += panel.has_value();
  }
  bool editor_is_ready() const override { return true; }
  std::int64_t last = 0;
  std::int64_t reports = 0;
};

std::string document_text(int elements = kElements) {
  std::string out =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
      R"(width="2000" height="2000"><g id="layer1" inkscape:groupmode="layer" inkscape:label="Layer 1">)"
      R"(<title>Layer 1</title>)";
  for (int i = 0; i < elements; ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string x = std::to_string(i % 200 * 10);
    const std::string y = std::to_string(i / 200 * 10);
    if (i % 2 == 0) {
      out += "<rect id=\"s" + n + "\" data-wexo-nid=\"" + n + "\" x=\"" + x + "\" y=\"" + y +
             "\" width=\"8\" height=\"6\" fill=\"#c00\"/>";
    } else {
      out += "<path id=\"s" + n + "\" data-wexo-nid=\"" + n + "\" d=\"m " + x + "," + y +
             " c 2,-2 6,-2 8,0 l 0,6 h -8 z\" fill=\"#0c0\"/>";
    }
  }
  return out + "</g></svg>";
}

// The same document with 20 images of 1 MB of embedded data each.
std::string document_with_images() {
  std::string out = document_text();
  out.resize(out.size() - std::string("</g></svg>").size());
  constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::uint32_t seed = 12345;
  for (int i = 0; i < 20; ++i) {
    std::string data(1 << 20, 'A');
    for (char& c : data) {
      seed = seed * 1664525u + 1013904223u;
      c = kBase64[seed >> 26];
    }
    out += "<image id=\"img" + std::to_string(i) + "\" data-wexo-nid=\"" + std::to_string(kElements + 1 + i) +
           "\" x=\"0\" y=\"0\" width=\"64\" height=\"64\" href=\"data:image/png;base64," + data + "\"/>";
  }
  return out + "</g></svg>";
}

// Every tenth element: nids and the ids Inkscape selects by.
std::vector<std::string> selected_nids() {
  std::vector<std::string> nids;
  for (int i = 0; i < kSelected; ++i) nids.push_back(std::to_string(1 + i * (kElements / kSelected)));
  return nids;
}

std::string inkscape_selection() {
  std::string select = "select-by-id:";
  const std::vector<std::string> nids = selected_nids();
  for (std::size_t i = 0; i < nids.size(); ++i) select += (i ? ",s" : "s") + nids[i];
  return select;
}

struct EngineDocument {
  EngineDocument() : engine(brenlow::WexoSkiaEngine::create()) {
    engine->set_gui_delegatex(sink);
    engine->bootMaster(document_text());
    skiabridge::WexoSkiaModel& master = *engine->native_model;
    master.masterScene()->selection = master.masterNodeIdsForNids(selected_nids());
  }
  std::shared_ptr<TailSink> sink = std::make_shared<TailSink>();
  std::shared_ptr<brenlow::WexoSkiaEngine> engine;
};

// Manual time: one Inkscape translate of the selection (the mean of
// kPeerRepeats in one run), start-up, loading and saving subtracted; Korvi's figure is the mean of 100 steps with the
// commit tail. Counters: both times, their ratio and both peaks.
void run_steps_vs_inkscape(benchmark::State& state, bool move) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  EngineDocument document;
  const korvi::bench::PeerSvgFile file("korvi-bench-engine", document_text());
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  const std::filesystem::path moved = file.dir / "moved.svg";
  korvi::bench::PeerRun run;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const bool ran = korvi::bench::run_against_inkscape(
        state, file, inkscape_selection(), peer_steps("transform-translate:1,0", "transform-translate:1,0"), moved,
        [&] {
          for (int step = 0; step < kSteps; ++step) {
            if (move) {
              document.engine->js_move_selected_a(1, 0);
            } else {
              document.engine->nudgeSelection(1, 0, false);
            }
          }
        },
        run, kPeerRepeats);
    if (!ran) return;
    document.engine->historyJumpTo(0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_translate_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_step_ms"] = run.korvi_seconds / n / kSteps * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / kSteps / run.inkscape_seconds;
  state.counters["korvi_peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

// Manual time: one Inkscape fill change of every object (the mean of
// kPeerRepeats in one run), start-up, loading and saving subtracted; Korvi's figure is the mean of 100 fill changes of
// the whole selection, each one step with its commit tail.
void BM_Fill10000With20MBImages_VsInkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  const std::string text = document_with_images();
  const korvi::bench::PeerSvgFile file("korvi-bench-fill", text);
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  // A paint change also becomes the current paint, kept in the settings:
  // those of the run's own folder, not the user's, held and written
  // together as the app's are; the write of each run's steps is timed.
  platform::UserDefaults defaults{file.dir / "defaults.json"};
  defaults.set_write_behind(kSettingsWriteBehind);
  utilities::CRPrefUIObj prefs{defaults};
  const std::shared_ptr<TailSink> sink = std::make_shared<TailSink>();
  const std::shared_ptr<brenlow::WexoSkiaEngine> engine = brenlow::WexoSkiaEngine::create({&prefs, &defaults});
  engine->set_gui_delegatex(sink);
  engine->bootMaster(text);
  skiabridge::WexoSkiaModel& master = *engine->native_model;
  std::vector<std::string> all;
  for (int i = 0; i < kElements; ++i) all.push_back(std::to_string(i + 1));
  master.masterScene()->selection = master.masterNodeIdsForNids(all);
  korvi::bench::PeerRun run;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const bool ran = korvi::bench::run_against_inkscape(
        state, file, "select-all:all", peer_steps("object-set-attribute:fill,#f00", "object-set-attribute:fill,#00f"),
        file.dir / "filled.svg",
        [&] {
          for (int step = 0; step < kSteps; ++step) engine->js_set_paint_a("fill", step % 2 ? "#0000ff" : "#ff0000");
          if (!defaults.flush()) state.SkipWithError("the settings could not be written");
        },
        run, kPeerRepeats);
    if (!ran) return;
    engine->historyJumpTo(0);
  }
  if (master.serializeMaster()->find("fill=\"#0000ff\"") != std::string::npos) {
    state.SkipWithError("the history jump did not restore the fills");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_fill_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_fill_ms"] = run.korvi_seconds / n / kSteps * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / kSteps / run.inkscape_seconds;
  state.counters["korvi_peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

// The commit tail alone, after a fill change of all 10,000 elements: the
// selection report, the paint shown and the delegate's calls that end every
// step. Counter: the reports the delegate took.
void BM_CommitTailAfterFill10000(benchmark::State& state) {
  const korvi::bench::PeerSvgFile file("korvi-bench-tail", "");
  if (!file.ok) {
    state.SkipWithError("the settings folder could not be made");
    return;
  }
  platform::UserDefaults defaults{file.dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  const std::shared_ptr<TailSink> sink = std::make_shared<TailSink>();
  const std::shared_ptr<brenlow::WexoSkiaEngine> engine = brenlow::WexoSkiaEngine::create({&prefs, &defaults});
  engine->set_gui_delegatex(sink);
  engine->bootMaster(document_text());
  skiabridge::WexoSkiaModel& master = *engine->native_model;
  std::vector<std::string> all;
  for (int i = 0; i < kElements; ++i) all.push_back(std::to_string(i + 1));
  master.masterScene()->selection = master.masterNodeIdsForNids(all);
  engine->js_set_paint_a("fill", "#ff0000");
  sink->reports = 0;
  for (auto _ : state) engine->mirrorMasterToPageAsync();
  state.counters["reports"] = static_cast<double>(sink->reports);
}

void BM_Nudge1000Of10000_VsInkscape(benchmark::State& state) { run_steps_vs_inkscape(state, false); }
void BM_Move1000Of10000_VsInkscape(benchmark::State& state) { run_steps_vs_inkscape(state, true); }

// 500 nudges made once, then a jump to the document as loaded and back.
void BM_HistoryJump500(benchmark::State& state) {
  EngineDocument document;
  for (int step = 0; step < 500; ++step) document.engine->nudgeSelection(1, 0, false);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    document.engine->historyJumpTo(0);
    document.engine->historyJumpTo(500);
  }
  state.counters["cursor"] = static_cast<double>(document.engine->native_model->undoCursor());
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.SetItemsProcessed(state.iterations() * 1000);
}

// A document of `count` elements with every other one (the rects) selected,
// as the window holds it.
struct HalfSelected {
  explicit HalfSelected(int count) : engine(brenlow::WexoSkiaEngine::create()) {
    engine->set_gui_delegatex(sink);
    engine->bootMaster(document_text(count));
    std::vector<std::string> nids;
    for (int i = 0; i < count; i += 2) nids.push_back(std::to_string(i + 1));
    skiabridge::WexoSkiaModel& master = *engine->native_model;
    master.masterScene()->selection = master.masterNodeIdsForNids(nids);
  }
  std::shared_ptr<TailSink> sink = std::make_shared<TailSink>();
  std::shared_ptr<brenlow::WexoSkiaEngine> engine;
};

using WindowCommand = void (*)(brenlow::WexoSkiaEngine&);

struct Timed {
  double step_ms = 0;
  double undo_ms = 0;
  bool intact = false;  // the step changed the document and its undo gave it back
};

// The calling thread's processor time in milliseconds: on a shared machine
// a longer step is preempted more often, which wall time would count as
// growth of the step.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The command once on a fresh document, and its undo; the document is made
// and dropped outside the timing.
Timed time_command(int count, WindowCommand command) {
  Timed t;
  auto document = std::make_unique<HalfSelected>(count);
  skiabridge::WexoSkiaModel& master = *document->engine->native_model;
  const std::string before = *master.serializeMaster();
  double start = thread_cpu_ms();
  command(*document->engine);
  t.step_ms = thread_cpu_ms() - start;
  const bool changed = *master.serializeMaster() != before;
  start = thread_cpu_ms();
  const bool undone = master.undo();
  t.undo_ms = thread_cpu_ms() - start;
  t.intact = changed && undone && *master.serializeMaster() == before;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Both sizes interleaved, kRounds each, in the main thread's processor time
// (the step's band loops are short). Counters: the medians at 1,000 and
// 10,000 elements with their ranges, the undo's, and 10,000's over 1,000's
// (a linear step: about 10, aim at most 12).
void run_sizes(benchmark::State& state, WindowCommand command) {
  constexpr int kRounds = 9;
  std::vector<double> small, large, small_undo, large_undo;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (const int count : {1000, 10000}) {
        const Timed t = time_command(count, command);
        if (!t.intact) {
          state.SkipWithError("the step did not change the document, or its undo did not give it back");
          return;
        }
        (count == 1000 ? small : large).push_back(t.step_ms);
        (count == 1000 ? small_undo : large_undo).push_back(t.undo_ms);
      }
    }
    state.SetIterationTime(median(large) / 1000);
  }
  const auto range = [&](const char* name, const std::vector<double>& v) {
    state.counters[std::string(name) + "_ms"] = median(v);
    state.counters[std::string(name) + "_min_ms"] = *std::min_element(v.begin(), v.end());
    state.counters[std::string(name) + "_max_ms"] = *std::max_element(v.begin(), v.end());
  };
  range("at1000", small);
  range("at10000", large);
  state.counters["undo_at1000_ms"] = median(small_undo);
  state.counters["undo_at10000_ms"] = median(large_undo);
  state.counters["x10_growth"] = median(large) / median(small);
  state.counters["undo_x10_growth"] = median(large_undo) / median(small_undo);
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

void BM_DeleteHalf_1000And10000(benchmark::State& state) {
  run_sizes(state, [](brenlow::WexoSkiaEngine& engine) { engine.deleteSelection(); });
}

void BM_ConvertToPathHalf_1000And10000(benchmark::State& state) {
  run_sizes(state, [](brenlow::WexoSkiaEngine& engine) { engine.js_convert_to_path_a(); });
}

}  // namespace

BENCHMARK(BM_Nudge1000Of10000_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Move1000Of10000_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Fill10000With20MBImages_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_CommitTailAfterFill10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryJump500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteHalf_1000And10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ConvertToPathHalf_1000And10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
