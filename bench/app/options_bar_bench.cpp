// The options bar: 1,000 option changes made in its controls (a check box
// clicked, a number typed and committed, in turn), each followed by the
// main-queue turn in which the bar redraws, with the user defaults holding
// their writes for the application's interval, against the same changes
// written to the file one by one. Reports the mean, 99th percentile and
// slowest change, the file writes and the peak resident memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarFocus.h"
#include "Brenlow/palettes/options-bar/WexoOptionsBarView.h"
#include "bench/app/bench_qt_app.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// The kit's widgets carry no meta-object of their own: found by type and name.
template <class View>
View* find_view(const QWidget* root, const char* name) {
  for (QWidget* child : root->findChildren<QWidget*>()) {
    auto* view = dynamic_cast<View*>(child);
    if (view && child->objectName() == name) return view;
  }
  return nullptr;
}

void commit_text(QLineEdit* field, const std::string& text) {
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
  field->insert(QString::fromStdString(text));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(field, &enter);
}

void option_changes(benchmark::State& state, std::chrono::milliseconds write_behind) {
  app();
  korvi::testing::reset_peak_rss();
  constexpr int kChanges = 1000;
  std::vector<double> each_ms;
  std::uint64_t writes = 0;
  for (auto _ : state) {
    korvi::testing::TempDir dir;
    platform::UserDefaults defaults(dir / "defaults.json");
    defaults.set_write_behind(write_behind);
    utilities::CRPrefUIObj pref(defaults);
    WexoPaletteManager manager(defaults);
    WexoToolOptionsModel opts(defaults, nullptr);
    WexoOptionsBarFocus focus;
    WexoOptionsBarView bar(manager, opts, focus, pref);
    bar.setTool(wexo_tool::tool_wand);
    bar.resize(900, 40);
    bar.show();
    QApplication::processEvents();
    platform::drain_main_queue();
    QCheckBox* contiguous = find_view<QCheckBox>(&bar, "wexo.opt.wand.contiguous");
    WexoNumberBoxWidget* tolerance = find_view<WexoNumberBoxWidget>(&bar, "wexo.opt.wand.tolerance");
    if (!contiguous || !tolerance) {
      state.SkipWithError("the wand row has no Contiguous box or Tolerance field");
      return;
    }
    const std::uint64_t writes_before = defaults.file_writes();
    each_ms.clear();
    auto timed_total = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < kChanges; ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (i % 2 == 0) {
        contiguous->click();
      } else {
        commit_text(tolerance->textField(), std::to_string(i % 256));
      }
      // The turn in which the bar redraws from the model.
      QApplication::processEvents();
      platform::drain_main_queue();
      const auto spent = std::chrono::steady_clock::now() - start;
      timed_total += spent;
      each_ms.push_back(std::chrono::duration<double, std::milli>(spent).count());
    }
    defaults.flush();
    writes = defaults.file_writes() - writes_before;
    state.SetIterationTime(std::chrono::duration<double>(timed_total).count());
    benchmark::DoNotOptimize(opts.wandTolerance());
  }
  std::vector<double> sorted = each_ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double ms : sorted) sum += ms;
  state.counters["changes"] = kChanges;
  state.counters["mean_ms"] = sorted.empty() ? 0 : sum / static_cast<double>(sorted.size());
  state.counters["p99_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
  state.counters["max_ms"] = sorted.empty() ? 0 : sorted.back();
  state.counters["file_writes"] = static_cast<double>(writes);
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

void BM_OptionsBar1000Changes_WriteBehind500ms(benchmark::State& state) {
  option_changes(state, std::chrono::milliseconds(500));
}
BENCHMARK(BM_OptionsBar1000Changes_WriteBehind500ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OptionsBar1000Changes_WriteEveryChange(benchmark::State& state) {
  option_changes(state, std::chrono::milliseconds(0));
}
BENCHMARK(BM_OptionsBar1000Changes_WriteEveryChange)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
