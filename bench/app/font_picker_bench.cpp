// The font family picker, each against its peer in the same run:
// - opening the picker's list: the installed families read from
//   fontconfig, sorted in the user's collation with the recents on top,
//   the list built and its first frame drawn with the samples of the
//   visible rows, against `fc-list : family` (its own process). With
//   fonts-noto-core the catalogue holds some 250 families; the 1,500 run
//   pads it with names no font has, whose rows fall back to the interface
//   font, to show how the list scales (target: within twice fc-list and
//   under 150 ms);
// - one hover preview on a 2,000-character area text: the family shown on
//   the text and the canvas frame drawn, against one `pango-view` layout
//   and render of the same text at the same width (target: within twice
//   pango-view and under 50 ms).
// Each reports its peak resident memory (the peers: their own).
// A fonts folder for both sides: FONTCONFIG_FILE, as for any fontconfig
// program.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoFontFamilyListWidget.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/text/WexoFontFamilyList.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "bench/app/bench_qt_app.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

struct BenchFolder {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
};

BenchFolder& folder() {
  static BenchFolder* f = new BenchFolder();
  return *f;
}

void BM_FontPickerOpen_Korvi(benchmark::State& state) {
  app();
  const std::size_t padded = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> recents = {"DejaVu Serif", "Noto Sans", "Noto Serif"};
  std::size_t families = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::vector<std::string> installed = skiabridge::installed_font_families();
    for (std::size_t i = 0; installed.size() < padded; ++i) installed.push_back("Padding Family " + std::to_string(i));
    families = installed.size();
    WexoFontFamilyList::Setup setup;
    setup.families = fontFamilyPickerEntries(installed, "DejaVu Sans", false, recents);
    setup.selection = "DejaVu Sans";
    setup.previewText = "Quick brown fox jumps";
    setup.defaults = &folder().defaults;
    setup.facts.warm = [](std::vector<std::string>) {};
    WexoFontFamilyListWidget list(std::move(setup));
    list.show();
    list.listShown();
    // The first frame: every visible row with its sample font.
    benchmark::DoNotOptimize(list.grab());
    list.listHidden();
  }
  state.counters["families"] = static_cast<double>(families);
  report_rss(state);
}
BENCHMARK(BM_FontPickerOpen_Korvi)->Arg(0)->Arg(1500)->Unit(benchmark::kMillisecond);

void BM_FontPickerOpen_FcList(benchmark::State& state) {
  if (!korvi::testing::program_on_path("fc-list")) {
    state.SkipWithError("fc-list is not installed");
    return;
  }
  for (auto _ : state) {
    std::string out;
    if (!korvi::testing::run_program_output({"fc-list", ":", "family"}, &out)) {
      state.SkipWithError("fc-list failed");
      return;
    }
    benchmark::DoNotOptimize(out);
  }
  long peak_kb = 0;
  korvi::testing::run_program_with_peak({"fc-list", ":", "family"}, &peak_kb);
  report_rss(state, peak_kb);
}
BENCHMARK(BM_FontPickerOpen_FcList)->Unit(benchmark::kMillisecond);

// 2,000 characters of words, wrapped in a 500-point frame.
std::string area_words() {
  std::string words;
  const char* pool[] = {"quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog", "while", "seven",
                        "wizards", "hex", "vexing", "quartz"};
  for (std::size_t i = 0; words.size() < 2000; ++i) {
    if (!words.empty()) words += ' ';
    words += pool[i % (sizeof pool / sizeof *pool)];
  }
  words.resize(2000);
  return words;
}

std::string area_document(const std::string& words) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"560\" height=\"800\">"
         "<rect id=\"f\" data-wexo-nid=\"11\" data-wexo-area-text=\"#t\" x=\"30\" y=\"30\" width=\"500\" "
         "height=\"740\" fill=\"none\"/>"
         "<text id=\"t\" data-wexo-nid=\"12\" data-wexo-area-shape=\"#f\" data-wexo-area=\"500,740\" x=\"30\" "
         "y=\"30\" font-family=\"DejaVu Sans\" font-size=\"12\">" +
         words + "</text></svg>";
}

void BM_FontHoverPreview_AreaText2000_Korvi(benchmark::State& state) {
  app();
  auto engine = WexoSkiaEngine::create();
  if (!engine->bootMaster(area_document(area_words()))) {
    state.SkipWithError("the area text did not load");
    return;
  }
  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"12"});
  auto holder = std::make_unique<skiabridge::WexoSkiaViewWidget>();
  skiabridge::WexoSkiaViewWidget& canvas = *holder;
  canvas.canvas().setMasterModel(engine->native_model.get());
  canvas.resize(600, 840);
  canvas.show();
  engine->onPreviewRepaintNow = [&] { canvas.canvas().refreshAfterExternalPreviewNow(); };
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // Down the installed families, as a pointer moving through the list:
  // each family shaped afresh, not served from a cache of the last two.
  const std::vector<std::string> families = skiabridge::installed_font_families();
  if (families.empty()) {
    state.SkipWithError("no installed families");
    return;
  }
  std::size_t turn = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Until the canvas has drawn the document with the family shown.
    const std::uint64_t epoch = canvas.canvas().docPictureEpoch();
    engine->js_font_preview_apply_now(families[turn++ % families.size()]);
    for (int spins = 0; canvas.canvas().docPictureEpoch() == epoch; ++spins) {
      if (spins == 10000) {
        state.SkipWithError("the canvas never drew the preview");
        return;
      }
      QApplication::processEvents();
      platform::drain_main_queue();
    }
  }
  engine->js_font_preview_end_now(std::nullopt);
  state.counters["families"] = static_cast<double>(families.size());
  report_rss(state);
  // The canvas and the tasks it queued go while the master lives.
  engine->onPreviewRepaintNow = nullptr;
  holder.reset();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  platform::drain_main_queue();
}
BENCHMARK(BM_FontHoverPreview_AreaText2000_Korvi)->Unit(benchmark::kMillisecond);

void BM_FontHoverPreview_AreaText2000_PangoView(benchmark::State& state) {
  if (!korvi::testing::program_on_path("pango-view")) {
    state.SkipWithError("pango-view is not installed (scripts/install-deps --bench)");
    return;
  }
  korvi::testing::TempDir dir;
  const std::string text = (dir / "words.txt").string();
  std::ofstream(text) << area_words();
  const std::vector<std::string> argv = {"pango-view", "-q", "--font=DejaVu Serif 12", "--width=500",
                                         "--wrap=word", "--dpi=72", "--output=" + (dir / "out.png").string(),
                                         text};
  for (auto _ : state) {
    std::string error;
    if (!korvi::testing::run_program(argv, {}, &error)) {
      state.SkipWithError(("pango-view failed: " + error).c_str());
      return;
    }
  }
  long peak_kb = 0;
  korvi::testing::run_program_with_peak(argv, &peak_kb);
  report_rss(state, peak_kb);
}
BENCHMARK(BM_FontHoverPreview_AreaText2000_PangoView)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
