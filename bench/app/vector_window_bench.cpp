// A vector window's menus and pasted PDF artwork, each against its peer in
// the same run:
// - opening each menu of a vector window holding 10,000 objects, all of them
//   selected (every row validated as the menu opens), and its Object menu
//   alone, against a bare QMenu bar with the same rows whose states are
//   fixed in advance (budget 5 ms a menu);
// - Edit ▸ Paste of an A0 PDF page (drawn within the paste's 40 MP, as
//   PNG, placed on the page as one step), against pdftoppm drawing the page
//   at the same size and writing it as PNG (target within 1.2×);
// - a colour picker drag over the fill of 1,000 selected paths, each live
//   colour previewed and drawn on the canvas, then OK as one undo step,
//   against rsvg-convert drawing the page once (target 0.5× a change).
// Each reports its peak resident memory (the peers: their own).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cairo-pdf.h>
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/controls/WexoColorPickerWindow.h"
#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "bench/app/bare_menu_bar.h"
#include "bench/app/bench_qt_app.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

korvi::testing::TempDir& temp() {
  static korvi::testing::TempDir dir;
  return dir;
}

void pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The application's document controller and menu builder, made once, with
// the user's folders in a temporary one.
struct Session {
  WexoNewDocumentController controller;
  WexoMenuBuilder builder;
  Session() { builder.build_main_menu(); }
};

Session& session() {
  static Session* s = [] {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      const std::filesystem::path folder = temp() / name;
      std::filesystem::create_directories(folder);
      setenv(name, folder.c_str(), 1);
    }
    app();
    return new Session();
  }();
  return *s;
}

// One vector window, its menu bar installed, on a page of `objects`
// rectangles (or as many paths) in 100 rows.
struct VectorWindow {
  Document* document = nullptr;
  std::filesystem::path path;

  explicit VectorWindow(int objects, bool paths = false) {
    Session& s = session();
    std::ostringstream svg;
    svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000"><g id="L1"><title>Layer 1</title>)";
    for (int k = 0; k < objects; ++k) {
      const int x = (k % 100) * 20, y = (k / 100) * 20;
      const char* fill = k % 2 ? "d03030" : "3060d0";
      if (paths) {
        svg << R"(<path d="M)" << x << ' ' << y << R"( l15 4 l-4 11 l-11 -6 z" fill="#)" << fill << R"("/>)";
      } else {
        svg << R"(<rect x=")" << x << R"(" y=")" << y << R"(" width="15" height="15" fill="#)" << fill << R"("/>)";
      }
    }
    svg << "</g></svg>";
    path = temp() / ("page-" + std::to_string(objects) + (paths ? "-paths" : "") + ".svg");
    std::ofstream(path) << svg.str();
    s.controller.openDocumentWithContentsOfURL(path, true,
                                               [&](Document* d, bool, const std::string&) { document = d; });
    if (!document) return;
    pump_until([&] { return document->doc_gui->document().boot().editor_data_loaded; }, std::chrono::seconds(60));
    document->end_boot_window();
    s.builder.install_menu_bar(window());
  }
  QMainWindow* window() const { return document ? document->windowController() : nullptr; }
  void select_all() {
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    const std::vector<std::string> nids = master.masterSelectAllNids(std::nullopt);
    master.masterScene()->selection = master.masterNodeIdsForNids(nids);
    document->doc_gui->native_engine().selectedPanel(nids);
    pump_until([] { return false; }, WexoDocManager::kAvailabilityDebounce * 3);
  }
};

VectorWindow& ten_thousand() {
  static VectorWindow* window = [] {
    auto* w = new VectorWindow(10000);
    if (w->document) w->select_all();
    return w;
  }();
  return *window;
}

// Opens and closes `menu` (it validates its rows as it opens, lays itself
// out and shows).
void open_menu(QMenu* menu) {
  menu->popup(QPoint(0, 0));
  QApplication::processEvents();
  menu->hide();
}

void time_menus(benchmark::State& state, QMenuBar* bar, const QString& only) {
  korvi::testing::reset_peak_rss();
  int menus = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    menus = 0;
    for (QAction* top : bar->actions()) {
      if (QMenu* menu = top->menu(); menu && (only.isEmpty() || top->text() == only)) {
        open_menu(menu);
        ++menus;
      }
    }
    if (menus == 0) return state.SkipWithError("no such menu");
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9 / menus);
  }
  state.counters["menus"] = menus;
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_VectorMenuOpening10000Selected_Korvi(benchmark::State& state) {
  VectorWindow& w = ten_thousand();
  if (!w.document) return state.SkipWithError("the page did not open");
  time_menus(state, w.window()->menuBar(), state.range(0) ? "Object" : "");
}
BENCHMARK(BM_VectorMenuOpening10000Selected_Korvi)->ArgName("object_only")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_VectorMenuOpening10000Selected_BareQMenu(benchmark::State& state) {
  VectorWindow& w = ten_thousand();
  if (!w.document) return state.SkipWithError("the page did not open");
  static BareMenuBar* bar = new BareMenuBar(w.window()->menuBar());
  time_menus(state, bar->window.menuBar(), state.range(0) ? "Object" : "");
}
BENCHMARK(BM_VectorMenuOpening10000Selected_BareQMenu)->ArgName("object_only")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// An A0 page (2384 × 3370 points) drawn by Cairo's PDF surface: tinted
// blocks under thin strokes, so its PNG is neither flat nor noise.
const std::string& a0_page() {
  static const std::string pdf = [] {
    std::string out;
    const double width = 2383.94, height = 3370.39;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &out, width, height);
    cairo_t* cr = cairo_create(surface);
    for (int block = 0; block < 24; ++block) {
      cairo_set_source_rgb(cr, 0.1 + 0.035 * block, 0.3, 0.8 - 0.03 * block);
      cairo_rectangle(cr, 80 + (block % 4) * 560, 80 + (block / 4) * 540, 500, 480);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.2);
    for (int line = 0; line < 700; ++line) {
      const double y = 100 + line * 4.6;
      for (int word = 0; word < 50; ++word) {
        const double x = 100 + word * 44 + (line * 7 + word * 13) % 9;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 32 - (word * line) % 11, y + 1.3);
      }
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::ofstream(temp() / "a0.pdf", std::ios::binary) << out;
    return out;
  }();
  return pdf;
}

VectorWindow& empty_page() {
  static VectorWindow* window = new VectorWindow(1);
  return *window;
}

// The pixel size the paste draws the page at, for the peer.
WexoArtworkPasteRoad::PDFArtwork& a0_artwork() {
  static WexoArtworkPasteRoad::PDFArtwork art = WexoArtworkPasteRoad::rasterizedPDF(a0_page()).value_or(
      WexoArtworkPasteRoad::PDFArtwork{});
  return art;
}

void BM_PasteA0PDF_Korvi(benchmark::State& state) {
  VectorWindow& w = empty_page();
  if (!w.document) return state.SkipWithError("the page did not open");
  const std::string& pdf = a0_page();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!w.document->doc_gui->roads().artwork_paste().paste_pdf_artwork(pdf)) return state.SkipWithError("nothing was pasted");
    state.PauseTiming();
    w.document->doc_gui->vector().skia_model()->undo();
    state.ResumeTiming();
  }
  const WexoArtworkPasteRoad::PDFArtwork& art = a0_artwork();
  state.counters["pixels_MP"] = static_cast<double>(art.pixel_width) * art.pixel_height / 1e6;
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_PasteA0PDF_Korvi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteA0PDF_Pdftoppm(benchmark::State& state) {
  if (!korvi::testing::program_on_path("pdftoppm")) return state.SkipWithError("pdftoppm is not installed");
  a0_page();
  const WexoArtworkPasteRoad::PDFArtwork& art = a0_artwork();
  if (art.pixel_width <= 0) return state.SkipWithError("the page gave no picture");
  korvi::bench::time_process(state, {"pdftoppm", "-png", "-singlefile", "-scale-to-x", std::to_string(art.pixel_width),
                                     "-scale-to-y", std::to_string(art.pixel_height), (temp() / "a0.pdf").string(),
                                     (temp() / "a0-page").string()});
  state.counters["pixels_MP"] = static_cast<double>(art.pixel_width) * art.pixel_height / 1e6;
}
BENCHMARK(BM_PasteA0PDF_Pdftoppm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The colour picker over the fill of 1,000 selected paths: a drag's 60 live
// colours, each previewed and drawn on the canvas, then OK (one undo step);
// beside rsvg-convert drawing the page once, as a peer redrawing per change.
VectorWindow& thousand_paths() {
  static VectorWindow* window = [] {
    auto* w = new VectorWindow(1000, true);
    if (w->document) w->select_all();
    return w;
  }();
  return *window;
}

void BM_PickerDrag1000Paths_Korvi(benchmark::State& state) {
  VectorWindow& w = thousand_paths();
  if (!w.document) return state.SkipWithError("the page did not open");
  WexoDocManager& m = *w.document->doc_gui;
  auto* canvas = w.window()->findChild<skiabridge::WexoSkiaViewWidget*>();
  if (!canvas) return state.SkipWithError("no canvas");
  korvi::testing::reset_peak_rss();
  std::int64_t steps = 0;
  bool previewed = false;
  int round = 0;
  for (auto _ : state) {
    ++round;
    const std::int64_t before = m.vector().skia_model()->undoCursor();
    m.native_engine().pick_color("#ff0000", SVGPanelEnumColorType::fill);
    platform::drain_main_queue();
    WexoColorPickerWindow* picker = m.color_picker().color_window();
    if (!picker) return state.SkipWithError("the picker did not open");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 60; ++i) {
      char hex[7];
      std::snprintf(hex, sizeof hex, "%02X%02X%02X", (i * 4) & 0xFF, 255 - ((i * 4) & 0xFF), (round * 40) & 0xFF);
      picker->picker().model().commitHex(hex);
      canvas->repaint();
    }
    previewed = m.native_engine().paintPreviewActive;
    picker->picker().model().ok();
    QApplication::processEvents();
    canvas->repaint();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9 / 60);
    platform::drain_main_queue();
    pump_until([] { return false; }, std::chrono::milliseconds(50));
    steps = m.vector().skia_model()->undoCursor() - before;
  }
  state.counters["undo_steps"] = static_cast<double>(steps);
  state.counters["previewed"] = previewed ? 1 : 0;
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_PickerDrag1000Paths_Korvi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_PickerDrag1000Paths_RsvgConvert(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) return state.SkipWithError("rsvg-convert is not installed");
  VectorWindow& w = thousand_paths();
  korvi::bench::time_process(state, {"rsvg-convert", "-f", "png", "-o", (temp() / "paths.png").string(), w.path.string()});
}
BENCHMARK(BM_PickerDrag1000Paths_RsvgConvert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

}  // namespace brenlow
