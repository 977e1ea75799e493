// The menu bar, each against its peer in the same run:
// - opening each menu of a window (every item validated against the
//   window's document snapshot) with 20 documents and a 100-layer Grayscale
//   one open, against a bare QMenu bar with the same rows whose states are
//   fixed in advance (target within 2×, budget 5 ms a menu);
// - the symbol scan (the SVG reader's tree, its symbol elements counted)
//   over a 20 MB SVG document with 2,000 symbols, against
//   `xmllint --xpath 'count(//*[local-name()="symbol"])'` (its own process,
//   start-up included; target: faster).
// Each reports its peak resident memory (xmllint: its own).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "bench/app/bare_menu_bar.h"
#include "bench/app/bench_qt_app.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/svg_reader.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

// Twenty small documents and one Grayscale document of 100 layers, each in
// its window; the last window is the one whose menus open.
struct OpenDocuments {
  WexoNewDocumentController controller;
  WexoMenuBuilder builder;
  std::vector<std::unique_ptr<Document>> documents;
  std::vector<std::unique_ptr<WexoDocWindowController>> windows;

  OpenDocuments() {
    app();
    builder.build_main_menu();
    for (int k = 0; k <= 20; ++k) {
      auto document = std::make_unique<Document>();
      controller.addDocument(document.get());
      std::string error;
      const bool big = k == 20;
      document->doc_gui->ensure_divuz_model().files().newDocumentWithWidth(big ? 2000 : 64, big ? 1500 : 48, 72,
                                                                   big ? 1 : 3, 0, 0xFFFFFF, &error);
      if (big) {
        photodoc::DivuzDocument& doc = *document->doc_gui->raster().divuz_model()->divuzDocument();
        for (int layer = 1; layer < 100; ++layer) {
          auto pixels = std::make_unique<photodoc::PixelLayer>();
          pixels->name = "Layer " + std::to_string(layer);
          doc.active_layer = doc.layers.insert(std::move(pixels), 0, -1);
        }
      }
      auto window = std::make_unique<WexoDocWindowController>(document.get());
      builder.install_menu_bar(window.get());
      documents.push_back(std::move(document));
      windows.push_back(std::move(window));
    }
  }
  ~OpenDocuments() {
    for (auto& window : windows) window->detachDocument();
    for (auto& document : documents) controller.removeDocument(document.get());
  }
  QMainWindow& front() { return *windows.back(); }
};

OpenDocuments& open_documents() {
  static OpenDocuments* documents = new OpenDocuments();
  return *documents;
}

// Opens and closes every top-level menu of `bar` once (the menu validates
// its items as it opens, then lays itself out and shows); returns the menu
// count.
int open_each_menu(QMenuBar* bar) {
  int menus = 0;
  for (QAction* top : bar->actions()) {
    if (QMenu* menu = top->menu()) {
      menu->popup(QPoint(0, 0));
      QApplication::processEvents();
      menu->hide();
      ++menus;
    }
  }
  return menus;
}

void BM_OpenEachMenu_Korvi(benchmark::State& state) {
  OpenDocuments& documents = open_documents();
  korvi::testing::reset_peak_rss();
  int menus = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    menus = open_each_menu(documents.front().menuBar());
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9 / menus);
  }
  state.counters["menus"] = menus;
  report_rss(state);
}
BENCHMARK(BM_OpenEachMenu_Korvi)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenEachMenu_BareQMenu(benchmark::State& state) {
  static BareMenuBar* bar = new BareMenuBar(open_documents().front().menuBar());
  korvi::testing::reset_peak_rss();
  int menus = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    menus = open_each_menu(bar->window.menuBar());
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9 / menus);
  }
  state.counters["menus"] = menus;
  report_rss(state);
}
BENCHMARK(BM_OpenEachMenu_BareQMenu)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 20 MB document: 2,000 symbols of about 10 KB of path data each, used
// once each.
struct SymbolDocument {
  korvi::testing::TempDir dir;
  std::string path = (dir.path() / "symbols.svg").string();
  SymbolDocument() {
    std::ofstream out(path);
    out << R"(<?xml version="1.0"?>)" << "\n"
        << R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1000" height="1000">)"
        << "\n<defs>\n";
    std::string path_data;
    for (int k = 0; k < 280; ++k) path_data += "L" + std::to_string(k % 97) + " " + std::to_string((k * 7) % 89) + " ";
    for (int s = 0; s < 2000; ++s) {
      out << R"(<symbol id="sym)" << s << R"(" viewBox="0 0 100 100"><title>Symbol )" << s << "</title>";
      for (int p = 0; p < 5; ++p) out << R"(<path fill="#)" << (100000 + s) << R"(" d="M0 0 )" << path_data << R"(Z"/>)";
      out << "</symbol>\n";
    }
    out << "</defs>\n";
    for (int s = 0; s < 2000; s += 10) out << R"(<use href="#sym)" << s << R"(" x=")" << s % 100 << R"("/>)" << "\n";
    out << "</svg>\n";
  }
};

const SymbolDocument& symbol_document() {
  static SymbolDocument document;
  return document;
}

void BM_SymbolScan20MB_Korvi(benchmark::State& state) {
  const std::string& path = symbol_document().path;
  korvi::testing::reset_peak_rss();
  std::size_t symbols = 0;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const svgscene::Document document = svgscene::parse_svg(text);
    symbols = 0;
    const auto count = [&](const auto& self, const svgscene::Node& node) -> void {
      for (const svgscene::Node& child : node.children) {
        if (child.type == svgscene::NodeType::element && child.tag == "symbol") ++symbols;
        self(self, child);
      }
    };
    count(count, document.root);
    benchmark::DoNotOptimize(symbols);
  }
  if (symbols != 2000) state.SkipWithError("the scan did not find 2,000 symbols");
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  report_rss(state);
}
BENCHMARK(BM_SymbolScan20MB_Korvi)->Unit(benchmark::kMillisecond);

void BM_SymbolScan20MB_Xmllint(benchmark::State& state) {
  if (!korvi::testing::program_on_path("xmllint")) {
    state.SkipWithError("xmllint is not installed (scripts/install-deps)");
    return;
  }
  const std::string& path = symbol_document().path;
  const std::vector<std::string> argv = {"xmllint", "--nonet", "--huge", "--xpath",
                                         "count(//*[local-name()=\"symbol\"])", path};
  for (auto _ : state) {
    std::string out;
    if (!korvi::testing::run_program_output(argv, &out) || std::atoi(out.c_str()) != 2000) {
      state.SkipWithError("xmllint did not count 2,000 symbols");
      return;
    }
  }
  long peak_kb = 0;
  korvi::testing::run_program_with_peak(argv, &peak_kb);
  report_rss(state, peak_kb);
}
BENCHMARK(BM_SymbolScan20MB_Xmllint)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
