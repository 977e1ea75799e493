// The palettes as a set, each against its peer or budget in the same run:
// - Tab hiding and bringing back 12 palettes over a document window, against
//   as many bare QWidget windows of the same sizes hidden and shown (target:
//   within twice the bare widgets, under 50 ms per round trip);
// - the first show of Layers and of Scopes in a fresh manager, from the
//   request to a settled frame (fitted, placed in its slot and stored;
//   budget 100 ms).
// Each reports its peak resident memory. Offscreen unless QT_QPA_PLATFORM says
// otherwise (xcb under an X server and window manager, for their round trips).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/window_order.h"
#include "bench/app/bench_qt_app.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

constexpr const char* kTwelve[] = {"Tools",  "Swatches",  "Layers",  "Channels", "Paths",  "History",
                                   "Info",   "Colors",    "Stroke",  "Navigator", "Align", "Character"};

// A fresh manager over its own defaults with one shown, active document
// window; the window and the manager go with it.
struct Session {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.json"};
  std::unique_ptr<WexoPaletteManager> manager;
  Document* doc = nullptr;

  Session() {
    app();
    // As the application holds its defaults: written together 500 ms later.
    defaults.set_write_behind(std::chrono::milliseconds(500));
    WexoAppActivation::shared().set_active_for_testing(true);
    manager = std::make_unique<WexoPaletteManager>(defaults);
    doc = new Document();
    doc->makeWindowControllers();
    QWidget* window = doc->windowController();
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(100, 100, 700, 500);
    doc->showWindows();
    manager->setActiveDoc(doc->doc_gui);
    make_key();
  }
  // Showing a palette may take the activation; the document's keys need it.
  void make_key() {
    QWidget* window = doc->windowController();
    window->activateWindow();
    // The window system activates asynchronously; a window manager on a
    // busy machine may take a while.
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != window && waited.elapsed() < 2000) QApplication::processEvents();
    wexo_note_window_activated(window);
    manager->windowDidBecomeKey(window);
    QApplication::processEvents();
  }
  ~Session() {
    doc->close();
    QApplication::processEvents();
    manager.reset();
    QApplication::processEvents();
  }
  QWidget* window() const { return doc->windowController(); }
};

void BM_TabRoundTrip12Palettes_Korvi(benchmark::State& state) {
  Session session;
  for (const char* name : kTwelve) session.manager->showPalette(name, session.window());
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
  session.make_key();
  korvi::testing::reset_peak_rss();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  bool handled = true;
  for (auto _ : state) {
    double seconds = 0;
    for (int half = 0; half < 2; ++half) {
      // Offscreen, a palette shown again may take the activation, which a
      // window manager would leave with the document; that is not timed.
      if (QApplication::activeWindow() != session.window()) session.make_key();
      QElapsedTimer clock;
      clock.start();
      handled = session.manager->handleTabKey(&tab, session.window()) && handled;
      QApplication::processEvents();
      seconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
    state.SetIterationTime(seconds);
  }
  if (!handled) state.SkipWithError("Tab did not reach the palettes");
  int shown = 0;
  for (const char* name : kTwelve) shown += session.manager->isPaletteVisible(name) ? 1 : 0;
  if (shown != 12) state.SkipWithError("Tab did not bring all 12 palettes back");
  state.counters["budget_ms"] = 50;
  report_rss(state);
}
BENCHMARK(BM_TabRoundTrip12Palettes_Korvi)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TabRoundTrip12Palettes_BareWidgets(benchmark::State& state) {
  Session session;
  for (const char* name : kTwelve) session.manager->showPalette(name, session.window());
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
  std::vector<std::unique_ptr<QWidget>> bare;
  for (const char* name : kTwelve) {
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    widget->setGeometry(session.manager->panel(name)->geometry());
    widget->show();
    bare.push_back(std::move(widget));
  }
  for (const char* name : kTwelve) session.manager->hidePalette(name);
  QApplication::processEvents();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    for (auto& widget : bare) widget->hide();
    QApplication::processEvents();
    for (auto& widget : bare) widget->show();
    QApplication::processEvents();
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  report_rss(state);
}
BENCHMARK(BM_TabRoundTrip12Palettes_BareWidgets)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the request to the frame the deferred fit and slot pass leave: turns
// run until the palette is shown, no longer queued and its frame stored.
void first_show(benchmark::State& state, const std::string& name) {
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<Session>();
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    session->manager->showPalette(name, session->window());
    WexoPalettePanel* panel = session->manager->panel(name);
    int turns = 0;
    for (; turns < 50; ++turns) {
      QApplication::processEvents();
      if (panel && panel->isVisible() && !session->manager->isPendingCanonical(panel) &&
          rect_from_string(session->defaults.get_string(palette_frame_key(name), "")) == window_frame(panel)) {
        break;
      }
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1000);
    if (turns == 50) state.SkipWithError("the palette did not settle in 50 turns");
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.counters["budget_ms"] = 100;
  report_rss(state);
}

void BM_FirstShowLayers_Korvi(benchmark::State& state) { first_show(state, "Layers"); }
BENCHMARK(BM_FirstShowLayers_Korvi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FirstShowScopes_Korvi(benchmark::State& state) { first_show(state, "Scopes"); }
BENCHMARK(BM_FirstShowScopes_Korvi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

}  // namespace brenlow
