// The Tools palette against a bare QStackedWidget, in the same run: making
// every tool of the palette's cells and flyouts current in turn, each switch
// until the palette has redrawn (the grid's refresh on the main queue, then
// a repaint), against switching a stacked widget of as many pages of 20
// buttons and repainting it. Target: within 2 × the stacked widget and
// under 16 ms a switch. Each reports its peak resident memory.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGridLayout>
#include <QPushButton>
#include <QStackedWidget>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/palettes/tools_palette_cells.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/tools/WexoToolsPaletteRoot.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "bench/app/bench_qt_app.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

// Runs `switch_to(i)` for i in 0 … count − 1 per iteration, timing the
// whole pass, and reports the mean time of one switch.
template <class Switch>
void time_switches(benchmark::State& state, std::size_t count, Switch switch_to) {
  korvi::testing::reset_peak_rss();
  double total_ms = 0;
  double switches = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    for (std::size_t i = 0; i < count; ++i) switch_to(i);
    const double ns = static_cast<double>(timer.nsecsElapsed());
    state.SetIterationTime(ns / 1e9);
    total_ms += ns / 1e6;
    switches += static_cast<double>(count);
  }
  state.counters["ms_per_switch"] = switches > 0 ? total_ms / switches : 0;
  report_rss(state);
}

// Every tool a cell or a flyout row of the palette makes current.
std::vector<wexo_tool> palette_tools() {
  std::vector<wexo_tool> tools;
  for (wexo_tool listed : tools_palette_list(true)) {
    for (wexo_tool tool : tool_slot_tools(listed)) tools.push_back(tool);
  }
  return tools;
}

void BM_ToolsPaletteSwitchEveryTool_Korvi(benchmark::State& state) {
  app();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir.path() / "defaults.json");
  // As the application's: slot faces written on a switch coalesce.
  defaults.set_write_behind(std::chrono::milliseconds(500));
  WexoToolOptionsModel options(defaults, nullptr);
  auto manager = std::make_unique<WexoPaletteManager>(defaults);
  auto controller = std::make_shared<WexoDocManager>();
  std::string error;
  if (!controller->ensure_divuz_model().files().newDocumentWithWidth(64, 64, 72, 3, 1, 0xFFFFFF, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  manager->setActiveDoc(controller);
  auto root = std::make_unique<WexoToolsPaletteRoot>(*manager, &options);
  root->show();
  platform::drain_main_queue();
  const std::vector<wexo_tool> tools = palette_tools();
  time_switches(state, tools.size(), [&](std::size_t i) {
    controller->select_tool(tools[i]);
    platform::drain_main_queue();
    root->repaint();
  });
  root.reset();
  manager.reset();
}
BENCHMARK(BM_ToolsPaletteSwitchEveryTool_Korvi)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ToolsPaletteSwitchEveryTool_QStackedWidget(benchmark::State& state) {
  app();
  const std::size_t pages = palette_tools().size();
  QStackedWidget stack;
  for (std::size_t p = 0; p < pages; ++p) {
    auto* page = new QWidget();
    auto* grid = new QGridLayout(page);
    for (int i = 0; i < 20; ++i) {
      auto* button = new QPushButton(QString::number(i));
      button->setCheckable(true);
      button->setChecked(static_cast<std::size_t>(i) == p % 20);
      grid->addWidget(button, i / 2, i % 2);
    }
    stack.addWidget(page);
  }
  stack.show();
  time_switches(state, pages, [&](std::size_t p) {
    stack.setCurrentIndex(static_cast<int>(p));
    stack.repaint();
  });
}
BENCHMARK(BM_ToolsPaletteSwitchEveryTool_QStackedWidget)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
