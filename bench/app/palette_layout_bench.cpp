// The palettes as a set, each against its peer or budget in the same run:
// - Tab hiding and bringing back 12 palettes over a document window, against
//   as many bare QWidget windows of the same sizes hidden and shown (target:
//   within twice the bare widgets, under 50 ms per round trip);
// - the first show of Layers and of Scopes in a fresh manager, from the
//   request to a settled frame (fitted, placed in its slot and stored;
//   budget 100 ms).
// Each reports its peak resident memory. Offscreen unless QT_QPA_PLATFORM says
// otherwise (xcb under an X server and window manager, for their round trips).
// The offscreen platform shows a window again by repainting it whole and
// making it active; on X the round trip is what a user has: the pair runs
// again in a child of this program on an X server of its own with openbox,
// and reports both round trips and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
#include "korvi_build_paths.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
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

// The pair above under Xvfb and openbox, on the xcb platform: medians of
// five runs each, from a child of this program.
void BM_TabRoundTrip12Palettes_OnX(benchmark::State& state) {
  app();
  if (QGuiApplication::platformName() == "xcb") {
    state.SkipWithError("already on X: the round trips above are the X figures");
    return;
  }
  for (const char* program : {"Xvfb", "xdpyinfo", "xprop", "openbox", "bash"}) {
    if (!korvi::testing::program_on_path(program)) {
      state.SkipWithError((std::string(program) + " is not installed: no X figure").c_str());
      return;
    }
  }
  // The window manager must be managing the screen before a palette maps.
  const std::string session =
      "openbox >/dev/null 2>&1 & for i in $(seq 100); do "
      "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done; "
      "exec \"$@\"";
  double korvi_ms = 0, bare_ms = 0, korvi_rss = 0;
  for (auto _ : state) {
    std::string output, error;
    const bool ran = korvi::testing::run_program_output(
        {std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "-s", "-screen 0 1600x1000x24", "bash", "-c", session,
         "bash", "env", "QT_QPA_PLATFORM=xcb", std::filesystem::read_symlink("/proc/self/exe").string(),
         "--benchmark_filter=^BM_TabRoundTrip12Palettes_(Korvi|BareWidgets)/", "--benchmark_repetitions=5",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"},
        &output, {}, &error);
    const nlohmann::json report = nlohmann::json::parse(output, nullptr, false);
    if (!ran || !report.is_object() || !report.contains("benchmarks")) {
      state.SkipWithError(("the round trips on X did not run: " + error).c_str());
      return;
    }
    for (const nlohmann::json& row : report["benchmarks"]) {
      if (row.value("aggregate_name", "") != "median") continue;
      const std::string name = row.value("run_name", "");
      const double ms = row.value("real_time", 0.0);
      if (name.find("_Korvi") != std::string::npos) {
        korvi_ms = ms;
        korvi_rss = row.value("peak_rss_MiB", 0.0);
      } else if (name.find("_BareWidgets") != std::string::npos) {
        bare_ms = ms;
      }
    }
    if (korvi_ms <= 0 || bare_ms <= 0) {
      state.SkipWithError(("the round trips on X reported no time: " + output).c_str());
      return;
    }
    state.SetIterationTime(korvi_ms / 1000);
  }
  state.counters["bare_widgets_ms"] = bare_ms;
  state.counters["bare_widgets_ratio"] = korvi_ms / bare_ms;
  state.counters["peak_rss_MiB"] = korvi_rss;
}
BENCHMARK(BM_TabRoundTrip12Palettes_OnX)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
