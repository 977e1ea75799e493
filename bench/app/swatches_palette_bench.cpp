// The Swatches palette over a 5,000-swatch library (CMYK, every fifth a tint,
// grouped by fifties), each against its peer in the same run:
// - one find keystroke: the palette model's rows for the new text, handed to
//   the list in its scroll area and the visible part painted, against a
//   QListWidget of the same names and chips hiding what the text does not
//   match and painting the same area (target: within 2 times, under 16 ms);
//   the keystrokes type a word and a number and erase them again;
// - one command's write of the library back to the document (Swatch
//   Options renaming a swatch, an undo step each), against `jq -c .`
//   re-printing the same library text (target: within 2 times). Its peak
//   resident memory is taken after 200 such edits.
// Each reports peak resident memory (jq: its own process's).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QListWidget>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "Brenlow/models/swatch-library/WexoSwatch.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/views/WexoSwatchesListHost.h"
#include "bench/app/bench_qt_app.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

constexpr int kSwatches = 5000, kWidth = 240, kHeight = 480, kChip = 16;

void report_peak_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

void settle() {
  while (platform::drain_main_queue() > 0) {
  }
}

constexpr std::array<const char*, 10> kWords = {"Brick", "Slate", "Moss", "Sand",  "Plum",
                                                 "Coral", "Ink",   "Sky",  "Olive", "Rust"};

std::vector<WexoSwatch> library() {
  std::vector<WexoSwatch> swatches;
  swatches.reserve(kSwatches);
  for (int i = 0; i < kSwatches; ++i) {
    WexoSwatch s("ID-" + std::to_string(i));
    s.name = std::string(kWords[static_cast<std::size_t>(i % 10)]) + " " + std::to_string(i);
    s.c = i % 100;
    s.m = (i * 7) % 100;
    s.y = (i * 13) % 100;
    s.k = (i * 3) % 50;
    s.hex = hexOfInks(*s.c, *s.m, *s.y, *s.k);
    if (i % 5 == 4) {
      s.parentId = "ID-" + std::to_string(i - 1);
      s.tintPercent = 40;
    }
    s.group = "Group " + std::to_string(i / 50);
    swatches.push_back(std::move(s));
  }
  return swatches;
}

// Typing "slate 12" and erasing it, one keystroke a step.
std::vector<std::string> keystrokes() {
  const std::string word = "slate 12";
  std::vector<std::string> texts;
  for (std::size_t n = 1; n <= word.size(); ++n) texts.push_back(word.substr(0, n));
  for (std::size_t n = word.size(); n-- > 0;) texts.push_back(word.substr(0, n));
  return texts;
}

// A window's engine holding the library, its swatches model loaded.
struct Document {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  WexoDefaultSwatchesStore store{dir / "DefaultSwatches.json"};
  std::shared_ptr<WexoSkiaEngine> engine;
  WexoSwatchesVM vm;
  std::filesystem::path libraryFile;
  Document() {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults, nullptr});
    engine->bootMaster(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
        "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#336699\"/></svg>");
    engine->js_swatch_set_library_a(encodeSwatchLibrary(library()), false);
    vm.useDefaultStore(store);
    vm.setJs(engine);
    vm.load(true);
    settle();
    libraryFile = dir / "library.json";
    platform::write_file_atomically(libraryFile, engine->js_swatch_get_library_a());
  }
};

Document& document() {
  static Document* d = new Document();
  return *d;
}

void BM_SwatchesFindKeystroke_Korvi(benchmark::State& state) {
  app();
  Document& d = document();
  if (d.vm.swatches().size() < kSwatches) return state.SkipWithError("the library did not load");
  WexoSwatchesPaletteModel palette(d.vm);
  palette.showFind = true;
  WexoSwatchesListHost host;
  host.resize(kWidth, kHeight);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  const std::vector<std::string> texts = keystrokes();
  const std::int64_t mode = state.range(0);
  std::size_t step = 0;
  std::size_t rows = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    palette.findText = texts[step++ % texts.size()];
    std::vector<WexoSwatchRowItem> items = palette.rowItems();
    rows += items.size();
    host.updateList(mode, palette.reorderEnabled(), std::move(items), {});
    image.fill(Qt::transparent);
    host.render(&image);
  }
  report_peak_rss(state);
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SwatchesFindKeystroke_Korvi)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The rows alone, to show how a keystroke's time divides.
void BM_SwatchesFindKeystroke_KorviRowsOnly(benchmark::State& state) {
  Document& d = document();
  WexoSwatchesPaletteModel palette(d.vm);
  palette.showFind = true;
  const std::vector<std::string> texts = keystrokes();
  std::size_t step = 0;
  for (auto _ : state) {
    palette.findText = texts[step++ % texts.size()];
    benchmark::DoNotOptimize(palette.rowItems());
  }
  report_peak_rss(state);
}
BENCHMARK(BM_SwatchesFindKeystroke_KorviRowsOnly)->Unit(benchmark::kMillisecond);

void BM_SwatchesFindKeystroke_QListWidget(benchmark::State& state) {
  app();
  Document& d = document();
  const bool chips = state.range(0) != 0;
  QListWidget list;
  list.setUniformItemSizes(true);
  if (chips) {
    list.setViewMode(QListView::IconMode);
    list.setGridSize(QSize(kChip + 4, kChip + 4));
    list.setResizeMode(QListView::Adjust);
  }
  list.setIconSize(QSize(kChip, kChip));
  std::vector<QString> names;
  for (const WexoSwatch& s : d.vm.swatches()) {
    QPixmap chip(kChip, kChip);
    chip.fill(QColor(QString::fromStdString(s.hex)));
    names.push_back(QString::fromStdString(s.name));
    auto* item = new QListWidgetItem(QIcon(chip), chips ? QString() : names.back(), &list);
    item->setToolTip(QString::fromStdString(s.hex));
  }
  list.resize(kWidth, kHeight);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  const std::vector<std::string> texts = keystrokes();
  std::size_t step = 0;
  std::size_t rows = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const QString query = QString::fromStdString(texts[step++ % texts.size()]).trimmed();
    for (int i = 0; i < list.count(); ++i) {
      const bool shown = query.isEmpty() || names[static_cast<std::size_t>(i)].contains(query, Qt::CaseInsensitive);
      list.item(i)->setHidden(!shown);
      rows += shown;
    }
    list.doItemsLayout();
    image.fill(Qt::transparent);
    list.render(&image);
  }
  report_peak_rss(state);
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SwatchesFindKeystroke_QListWidget)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 200 renames, each one undo step writing the whole library, on a document
// of its own so that every run starts with an empty history.
void BM_SwatchCommandWrite_Korvi(benchmark::State& state) {
  auto fresh = std::make_unique<Document>();
  Document& d = *fresh;
  if (!d.vm.load_completed()) return state.SkipWithError("the library did not load");
  // A tint's name follows its base, so only base colours are renamed.
  std::vector<std::string> ids;
  for (const WexoSwatch& s : d.vm.swatches()) {
    if (s.isCMYK() && !s.isTint()) ids.push_back(s.id);
  }
  const std::size_t steps_before = d.engine->undoStackLabels().size();
  std::size_t n = 0;
  korvi::testing::reset_peak_rss();
  // What the process held before the edits, for the history's growth beside it.
  state.counters["rss_before_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
  for (auto _ : state) {
    const std::string& id = ids[(n * 7) % ids.size()];
    const WexoSwatch s = *std::find_if(d.vm.swatches().begin(), d.vm.swatches().end(),
                                       [&](const WexoSwatch& each) { return each.id == id; });
    const WexoCMYKPercent inks{*s.c, *s.m, *s.y, *s.k};
    d.vm.editSwatch(id, "Renamed " + std::to_string(n++), s.hex, true, inks);
    settle();
  }
  report_peak_rss(state);
  state.counters["undo_steps"] = static_cast<double>(d.engine->undoStackLabels().size() - steps_before);
  state.counters["library_KiB"] = static_cast<double>(d.engine->js_swatch_get_library_a().size()) / 1024.0;
}
BENCHMARK(BM_SwatchCommandWrite_Korvi)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_SwatchCommandWrite_JqPeer(benchmark::State& state) {
  if (!korvi::testing::program_on_path("jq")) return state.SkipWithError("jq is not installed");
  Document& d = document();
  std::string out;
  for (auto _ : state) {
    if (!korvi::testing::run_program_output({"jq", "-c", ".", d.libraryFile.string()}, &out)) {
      return state.SkipWithError("jq failed");
    }
  }
  long peak_kb = 0;
  korvi::testing::run_program_with_peak({"jq", "-c", ".", d.libraryFile.string()}, &peak_kb);
  report_peak_rss(state, peak_kb);
}
BENCHMARK(BM_SwatchCommandWrite_JqPeer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brenlow
