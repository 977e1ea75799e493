// The Help menu's windows over the live menu bar, each against its peer in
// the same run:
// - building the help text and the shortcut catalogue from the menu bar
//   (about 600 items read, pieces made and written as rich text) against
//   QTextDocument::setHtml of the finished text (target within 2×, under
//   50 ms);
// - each top-level menu opening with its icon pass against the same opening
//   less that pass, timed alone (target within 1.2×, under 5 ms a menu).
// Each reports its peak resident memory.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>

#include <memory>

#include "Brenlow/WexoHelpWindow.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/menu_bar_snapshot.h"
#include "Brenlow/menu_icons.h"
#include "Brenlow/models/dialogs/help_text.h"
#include "bench/app/bench_qt_app.h"
#include "testing/peak_memory.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

struct MenuWindow {
  // The application before any widget.
  bool started = (app(), true);
  WexoMenuBuilder builder;
  QMainWindow window;
  MenuWindow() {
    builder.build_main_menu();
    builder.install_menu_bar(&window);
  }
  std::size_t item_count() const {
    std::size_t n = 0;
    std::function<void(const QMenu*)> walk = [&](const QMenu* m) {
      for (const QAction* a : m->actions()) {
        ++n;
        if (a->menu()) walk(a->menu());
      }
    };
    for (const QAction* top : window.menuBar()->actions())
      if (top->menu()) walk(top->menu());
    return n;
  }
};

MenuWindow& menus() {
  static MenuWindow* w = new MenuWindow();
  return *w;
}

void BM_HelpTextAndCatalogue_Korvi(benchmark::State& state) {
  MenuWindow& m = menus();
  QTextDocument document;
  std::size_t rows = 0;
  for (auto _ : state) {
    const std::vector<WexoShortcutMenuNode> bar = menu_bar_snapshot(m.window.menuBar());
    WexoHelpWindow::write_help(&document, build_help_text(help_facts_from_build_info(), bar));
    rows = shortcut_count(shortcut_catalogue(bar));
    benchmark::DoNotOptimize(rows);
  }
  state.counters["menu_items"] = static_cast<double>(m.item_count());
  state.counters["shortcuts"] = static_cast<double>(rows);
  report_rss(state);
}
BENCHMARK(BM_HelpTextAndCatalogue_Korvi)->Unit(benchmark::kMillisecond);

void BM_HelpTextSetHtml_Peer(benchmark::State& state) {
  MenuWindow& m = menus();
  QTextDocument finished;
  WexoHelpWindow::write_help(&finished,
                             build_help_text(help_facts_from_build_info(), menu_bar_snapshot(m.window.menuBar())));
  const QString html = finished.toHtml();
  QTextDocument document;
  for (auto _ : state) {
    document.setHtml(html);
    benchmark::DoNotOptimize(document.blockCount());
  }
  report_rss(state);
}
BENCHMARK(BM_HelpTextSetHtml_Peer)->Unit(benchmark::kMillisecond);

// Time per top-level menu, averaged over the menus.
template <class Step>
void each_menu(benchmark::State& state, Step step) {
  MenuWindow& m = menus();
  std::vector<std::pair<QMenu*, std::string>> tops;
  for (QAction* top : m.window.menuBar()->actions())
    if (top->menu()) tops.emplace_back(top->menu(), top->text().toStdString());
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    for (auto& [menu, title] : tops) step(menu, title);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9 / static_cast<double>(tops.size()));
  }
  report_rss(state);
}

void BM_MenuOpenWithIcons_Korvi(benchmark::State& state) {
  each_menu(state, [](QMenu* menu, const std::string&) { emit menu->aboutToShow(); });
}
BENCHMARK(BM_MenuOpenWithIcons_Korvi)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The icon pass alone: the opening without it is the difference.
void BM_MenuIconPassOnly(benchmark::State& state) {
  each_menu(state, [](QMenu* menu, const std::string& title) { apply_top_menu_icons(menu, title); });
}
BENCHMARK(BM_MenuIconPassOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace brenlow
