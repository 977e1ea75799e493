// The shared controls, each against its peer in the same run:
// - a key press into a plain QLineEdit with no filter, into the same with the
//   application's numeric-field monitors installed, and into a numeric field
//   (its widget and model) through them;
// - 100,000 typed expressions through the fields' evaluator, against
//   Python's eval of the same list (its own timing, without start-up);
// - user-defaults writes while an arrow key is held on an options-bar field,
//   with write-behind against writing every step.
// Each reports its peak resident memory (Python: its own).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"
#include "Brenlow/models/controls/WexoNumericFieldEditing.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "bench/app/bench_qt_app.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

void report_peak_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

// Types "1" and erases it again, so the text keeps its length.
void type_and_erase(QLineEdit* field) {
  QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
  QApplication::sendEvent(field, &one);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(field, &back);
}

// Runs first: the monitors, once installed, stay for the process.
void key_press_plain_line_edit(benchmark::State& state, bool monitors) {
  app();
  if (monitors) WexoNumericFieldEditing::installMonitors();
  korvi::testing::reset_peak_rss();
  QWidget window;
  auto* field = new QLineEdit("12", &window);
  window.show();
  field->setFocus();
  QApplication::processEvents();
  for (auto _ : state) type_and_erase(field);
  state.SetItemsProcessed(state.iterations() * 2);
  report_peak_rss(state);
}

void BM_KeyPress_PlainLineEdit(benchmark::State& state) { key_press_plain_line_edit(state, false); }
BENCHMARK(BM_KeyPress_PlainLineEdit)->Unit(benchmark::kMicrosecond);

void BM_KeyPress_PlainLineEditThroughMonitors(benchmark::State& state) { key_press_plain_line_edit(state, true); }
BENCHMARK(BM_KeyPress_PlainLineEditThroughMonitors)->Unit(benchmark::kMicrosecond);

void BM_KeyPress_NumericFieldThroughMonitors(benchmark::State& state) {
  app();
  WexoNumericFieldEditing::installMonitors();
  korvi::testing::reset_peak_rss();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  utilities::CRPrefUIObj pref(defaults);
  double value = 12;
  WexoNumberBox::Config config;
  config.value = {[&] { return value; }, [&](double v) { value = v; }};
  QWidget window;
  auto* box = new WexoNumberBoxWidget(config, pref, &window);
  window.show();
  box->textField()->setFocus();
  QApplication::processEvents();
  for (auto _ : state) type_and_erase(box->textField());
  state.SetItemsProcessed(state.iterations() * 2);
  report_peak_rss(state);
}
BENCHMARK(BM_KeyPress_NumericFieldThroughMonitors)->Unit(benchmark::kMicrosecond);

// Valid expressions of the kind typed into fields: a few numbers with
// operators, signs and parentheses.
std::vector<std::string> expressions(int count) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
  std::vector<std::string> list;
  static const char* ops[] = {"+", "-", "*", "/"};
  while (static_cast<int>(list.size()) < count) {
    std::string e;
    const int terms = 1 + pick(4);
    for (int i = 0; i < terms; ++i) {
      if (i) e += ops[pick(4)];
      std::string number = std::to_string(1 + pick(999));
      if (pick(3) == 0) number += "." + std::to_string(pick(10));
      e += pick(4) == 0 ? "(" + number + "+" + std::to_string(1 + pick(99)) + ")" : number;
    }
    list.push_back(e);
  }
  return list;
}

constexpr int kExpressions = 100000;

void BM_Evaluate100k_Korvi(benchmark::State& state) {
  const std::vector<std::string> list = expressions(kExpressions);
  korvi::testing::reset_peak_rss();
  double sum = 0;
  for (auto _ : state) {
    for (const std::string& e : list) sum += WexoNumericFieldEditing::evaluate(e).value_or(0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kExpressions);
  report_peak_rss(state);
}
BENCHMARK(BM_Evaluate100k_Korvi)->Unit(benchmark::kMillisecond);

void BM_Evaluate100k_PythonEval(benchmark::State& state) {
  const char* python = "/usr/bin/python3";
  if (!korvi::testing::program_on_path("python3")) {
    state.SkipWithError("python3 is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    std::ofstream file(dir / "expressions.txt");
    for (const std::string& e : expressions(kExpressions)) file << e << '\n';
  }
  // Python times its own loop, so its start-up is left out.
  const char* script = R"(
import sys, time
lines = [line.rstrip('\n') for line in open(sys.argv[1])]
start = time.perf_counter()
total = 0.0
for text in lines:
    total += eval(text, {'__builtins__': {}}, {})
print(time.perf_counter() - start)
)";
  double seconds = 0;
  for (auto _ : state) {
    std::string out;
    if (!korvi::testing::run_program_output({python, "-c", script, (dir / "expressions.txt").string()}, &out)) {
      state.SkipWithError("python3 failed");
      return;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    platform::parse_double(out, &seconds);
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kExpressions);
  // Python's own peak, measured apart from this large process.
  long python_peak_kb = 0;
  korvi::testing::run_program_with_peak({python, "-c", script, (dir / "expressions.txt").string()}, &python_peak_kb);
  report_peak_rss(state, python_peak_kb);
}
BENCHMARK(BM_Evaluate100k_PythonEval)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// An arrow key held for 3 seconds repeats 30 times a second on the brush
// diameter field of the options bar. Reports the file writes and the most in
// any one flush interval.
void held_arrow_key(benchmark::State& state, std::chrono::milliseconds write_behind) {
  app();
  korvi::testing::reset_peak_rss();
  constexpr int kSteps = 90;
  constexpr std::chrono::milliseconds kRepeat{33};
  std::uint64_t writes = 0;
  std::uint64_t most_in_interval = 0;
  for (auto _ : state) {
    korvi::testing::TempDir dir;
    platform::UserDefaults defaults(dir / "defaults.json");
    defaults.set_write_behind(write_behind);
    utilities::CRPrefUIObj pref(defaults);
    WexoToolOptionsModel opts(defaults, nullptr);
    WexoNumberBox::Config config;
    config.value = {[&] { return opts.brushDiameter(); }, [&](double v) { opts.set_brushDiameter(v); }};
    config.minValue = 1;
    config.maxValue = 999;
    QWidget window;
    auto* box = new WexoNumberBoxWidget(config, pref, &window);
    window.show();
    box->textField()->setFocus();
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::milliseconds window_length = write_behind.count() > 0 ? write_behind : kRepeat;
    std::vector<std::uint64_t> per_interval;
    for (int step = 0; step < kSteps; ++step) {
      QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(box->textField(), &up);
      const auto next = start + kRepeat * (step + 1);
      while (std::chrono::steady_clock::now() < next) QApplication::processEvents(QEventLoop::AllEvents, 2);
      const auto elapsed = std::chrono::steady_clock::now() - start;
      const auto slot = static_cast<std::size_t>(elapsed / window_length);
      if (per_interval.size() <= slot) per_interval.resize(slot + 1, defaults.file_writes());
      per_interval[slot] = defaults.file_writes();
    }
    defaults.flush();
    writes = defaults.file_writes();
    std::uint64_t before = 0;
    most_in_interval = 0;
    for (std::uint64_t total : per_interval) {
      most_in_interval = std::max(most_in_interval, total - before);
      before = total;
    }
    benchmark::DoNotOptimize(opts.brushDiameter());
  }
  state.counters["steps"] = kSteps;
  state.counters["file_writes"] = static_cast<double>(writes);
  state.counters["most_writes_in_one_interval"] = static_cast<double>(most_in_interval);
  state.counters["interval_ms"] = static_cast<double>(write_behind.count());
  report_peak_rss(state);
}

void BM_HeldArrowKey_WriteBehind500ms(benchmark::State& state) {
  held_arrow_key(state, std::chrono::milliseconds(500));
}
BENCHMARK(BM_HeldArrowKey_WriteBehind500ms)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeldArrowKey_WriteEveryStep(benchmark::State& state) { held_arrow_key(state, std::chrono::milliseconds(0)); }
BENCHMARK(BM_HeldArrowKey_WriteEveryStep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
