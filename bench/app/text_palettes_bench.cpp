// The Character and Paragraph palettes on a native vector document, each
// against its peer in the same run:
// - a palette refresh with 1,000 selected texts (families, sizes and weights
//   differing, so every mixed mark is worked out): the engine asked for the
//   selection's attributes and the record loaded into the palette's model,
//   against `xmllint --xpath` reading the same attributes of every text from
//   the saved file (its own process; target: within three times xmllint and
//   under 30 ms);
// - a leading change on 100 area texts of 300 words: the palette's send, one
//   undo step with every frame reflowed, against one `pango-view` run laying
//   out the same 100 texts at the frames' width (as paragraphs of one file,
//   written as PDF so that no raster is drawn; target: within pango-view).
// Each reports its peak resident memory (the peers: their own). A program of
// its own: it needs the view models and the vector engine, not the interface.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/text/WexoCharacterPaletteVM.h"
#include "Brenlow/models/text/WexoParagraphPaletteVM.h"
#include "Brenlow/models/text/WexoTextAttrs.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/text.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

constexpr int kPointTexts = 1000;
constexpr int kAreaTexts = 100;
constexpr int kAreaWords = 300;
constexpr int kFrameWidth = 400;

std::string point_texts_document() {
  static const char* families[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">";
  for (int i = 0; i < kPointTexts; ++i) {
    const std::string nid = std::to_string(100 + i);
    svg += "<text id=\"t" + nid + "\" data-wexo-nid=\"" + nid + "\" x=\"" + std::to_string(20 + (i % 20) * 95) +
           "\" y=\"" + std::to_string(30 + (i / 20) * 38) + "\" font-family=\"" + families[i % 3] +
           "\" font-size=\"" + std::to_string(10 + i % 7) + "\" font-weight=\"" + (i % 5 == 0 ? "bold" : "normal") +
           "\" fill=\"#" + (i % 2 ? "202020" : "a03010") +
           "\" data-wexo-leading=\"auto\" data-wexo-tracking=\"" + std::to_string((i % 4) * 25) +
           "\">Label " + nid + "</text>";
  }
  return svg + "</svg>";
}

// The words of text `index`: each text starts elsewhere in the pool, so no
// two are the same story.
std::string area_words(int index) {
  static const char* pool[] = {"quick", "brown",  "fox",    "jumps", "over",    "the", "lazy",
                               "dog",   "while", "seven", "wizards", "hex", "vexing", "quartz"};
  std::string words;
  for (int i = 0; i < kAreaWords; ++i) {
    if (i) words += ' ';
    words += pool[(i * 5 + index) % (sizeof pool / sizeof *pool)];
  }
  return words;
}

// As the editor saves an area text: the story in "data-wexo-text", its
// lines in tspans (here one, laid out afresh by the first change).
std::string area_texts_document() {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4400\" height=\"6600\">";
  for (int i = 0; i < kAreaTexts; ++i) {
    const std::string frame = std::to_string(1000 + 2 * i);
    const std::string text = std::to_string(1001 + 2 * i);
    const std::string x = std::to_string(20 + (i % 10) * 430);
    const std::string y = std::to_string(20 + (i / 10) * 650);
    const std::string size = std::to_string(kFrameWidth) + ",600";
    svg += "<rect id=\"f" + frame + "\" data-wexo-nid=\"" + frame + "\" data-wexo-area-text=\"#t" + text + "\" x=\"" +
           x + "\" y=\"" + y + "\" width=\"" + std::to_string(kFrameWidth) + "\" height=\"600\" fill=\"none\"/>";
    svg += "<text id=\"t" + text + "\" data-wexo-nid=\"" + text + "\" data-wexo-area-shape=\"#f" + frame +
           "\" data-wexo-area=\"" + size + "\" x=\"" + x + "\" y=\"" + y +
           "\" font-family=\"DejaVu Sans\" font-size=\"12\" data-wexo-text=\"" + area_words(i) + "\"><tspan x=\"" +
           x + "\" y=\"" + y + "\">" + area_words(i) + "</tspan></text>";
  }
  return svg + "</svg>";
}

// A document booted in a native engine with the given texts selected.
struct SelectedTexts {
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create();
  bool booted = false;

  SelectedTexts(const std::string& svg, const std::vector<std::string>& nids) {
    platform::mark_main_thread();
    booted = engine->bootMaster(svg);
    if (booted) engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids(nids);
  }

  WexoTextPaletteEnvironment environment() {
    WexoTextPaletteEnvironment env;
    env.engine = [e = engine]() -> std::shared_ptr<WexoEditorEngine> { return e; };
    env.sendCharacter = [e = engine](const nlohmann::json& options) { sendTextCharOptions(options, *e); };
    env.selectionHasText = [] { return std::optional<bool>(true); };
    return env;
  }
};

std::vector<std::string> point_nids() {
  std::vector<std::string> nids;
  for (int i = 0; i < kPointTexts; ++i) nids.push_back(std::to_string(100 + i));
  return nids;
}

std::vector<std::string> area_nids() {
  std::vector<std::string> nids;
  for (int i = 0; i < kAreaTexts; ++i) nids.push_back(std::to_string(1001 + 2 * i));
  return nids;
}

SelectedTexts& point_texts() {
  static SelectedTexts* texts = new SelectedTexts(point_texts_document(), point_nids());
  return *texts;
}

// Until the palette's model has loaded a record and lowered its guard.
template <typename Model>
bool refreshed(Model& vm, int& loads) {
  const int before = loads;
  vm.refresh();
  platform::run_main_queue_until([&] { return loads > before && !vm.syncing; }, std::chrono::seconds(10));
  return loads > before && !vm.syncing;
}

template <typename Model>
void palette_refresh(benchmark::State& state) {
  SelectedTexts& texts = point_texts();
  if (!texts.booted) return state.SkipWithError("the document did not load");
  Model vm(texts.environment());
  int loads = 0;
  vm.add_observer([&] { ++loads; });
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!refreshed(vm, loads)) return state.SkipWithError("the palette never loaded the attributes");
  }
  if (!vm.attrs.isText || !vm.attrs.familyMixed) return state.SkipWithError("the record is not the selection's");
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["texts"] = kPointTexts;
}

void BM_CharacterPaletteRefresh1000_Korvi(benchmark::State& state) { palette_refresh<WexoCharacterPaletteVM>(state); }
BENCHMARK(BM_CharacterPaletteRefresh1000_Korvi)->Unit(benchmark::kMillisecond);

void BM_ParagraphPaletteRefresh1000_Korvi(benchmark::State& state) { palette_refresh<WexoParagraphPaletteVM>(state); }
BENCHMARK(BM_ParagraphPaletteRefresh1000_Korvi)->Unit(benchmark::kMillisecond);

void BM_PaletteRefresh1000_Xmllint(benchmark::State& state) {
  if (!korvi::testing::program_on_path("xmllint")) return state.SkipWithError("xmllint is not installed");
  SelectedTexts& texts = point_texts();
  if (!texts.booted) return state.SkipWithError("the document did not load");
  const std::optional<std::string> saved = texts.engine->native_model->serializeMaster();
  if (!saved) return state.SkipWithError("the document did not serialise");
  korvi::testing::TempDir dir;
  const fs::path file = dir / "texts.svg";
  std::ofstream(file, std::ios::binary) << *saved;
  // What the palette's record holds of a text, for every text.
  std::string names;
  for (const char* name : {"font-family", "font-size", "font-weight", "font-style", "font-variation-settings", "fill",
                           "data-wexo-leading", "data-wexo-tracking", "data-wexo-kerning", "data-wexo-baseline",
                           "data-wexo-hscale", "data-wexo-vscale", "data-wexo-align", "text-anchor"}) {
    names += std::string(names.empty() ? "" : " or ") + "local-name()='" + name + "'";
  }
  korvi::bench::time_process(
      state, {"xmllint", "--xpath", "//*[local-name()='text']/@*[" + names + "]", file.string()});
  state.counters["texts"] = kPointTexts;
}
BENCHMARK(BM_PaletteRefresh1000_Xmllint)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LeadingChange100AreaTexts_Korvi(benchmark::State& state) {
  SelectedTexts texts(area_texts_document(), area_nids());
  if (!texts.booted) return state.SkipWithError("the document did not load");
  WexoCharacterPaletteVM vm(texts.environment());
  int loads = 0;
  vm.add_observer([&] { ++loads; });
  if (!refreshed(vm, loads)) return state.SkipWithError("the palette never loaded the attributes");
  korvi::testing::reset_peak_rss();
  bool tall = false;
  for (auto _ : state) {
    vm.setLeading(tall ? 18 : 20);
    tall = !tall;
    platform::drain_main_queue();
  }
  const nlohmann::json record = texts.engine->native_model->text().textAttrs(area_nids());
  if (!record.contains("leading") || !record["leading"].is_number())
    return state.SkipWithError("the leading did not reach the texts");
  if (record.value("sampleText", std::string()).empty()) return state.SkipWithError("the reflow lost the words");
  if (const char* dump = std::getenv("KORVI_BENCH_DUMP")) {
    std::ofstream(dump) << texts.engine->native_model->serializeMaster().value_or("");
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["texts"] = kAreaTexts;
}
BENCHMARK(BM_LeadingChange100AreaTexts_Korvi)->Unit(benchmark::kMillisecond);

void BM_LeadingChange100AreaTexts_PangoView(benchmark::State& state) {
  if (!korvi::testing::program_on_path("pango-view"))
    return state.SkipWithError("pango-view is not installed (scripts/install-deps --bench)");
  korvi::testing::TempDir dir;
  const fs::path words = dir / "words.txt";
  {
    std::ofstream out(words, std::ios::binary);
    for (int i = 0; i < kAreaTexts; ++i) out << area_words(i) << '\n';
  }
  korvi::bench::time_process(state, {"pango-view", "-q", "--font=DejaVu Sans 12",
                                     "--width=" + std::to_string(kFrameWidth), "--wrap=word", "--dpi=72",
                                     "--output=" + (dir / "out.pdf").string(), words.string()});
  state.counters["texts"] = kAreaTexts;
}
BENCHMARK(BM_LeadingChange100AreaTexts_PangoView)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace brenlow
