// The text commands of the vector facade against Pango laying out the same
// texts: a family change on 100 area texts of 300 words each (every one is
// reflowed in its frame), and one highlighted family of the font preview on
// an area text of 2,000 characters. Pango's times are pango-view's runs with
// its start-up (a run on an empty text) subtracted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/text.h"
#include "platform/atomic_file.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// Twenty entries, a count repeated as the literal 20 in words(), so the two must change together.
// The é is two bytes in UTF-8, so byte lengths and character counts of the texts differ.
const char* kWords[] = {"area", "text", "breaks", "its", "story", "into", "lines", "that", "fit", "the", "frame",
                        "word", "by", "and", "keeps", "whole", "words", "together", "caf\xC3\xA9", "typography"};

std::string words(int count, int seed) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ' ';
    // 7 and 20 share no factor, so each run of 20 words uses the whole table once before
    // repeating. Seed 3 picks entries 3, 10, 17, 4: "its frame together story".
    out += kWords[(i * 7 + seed) % 20];
  }
  return out;
}

// `texts` area texts of the story, 200 wide, made by the facade.
std::vector<std::string> make_area_texts(skiabridge::WexoSkiaModel& model, int texts, const std::string& story) {
  model.loadMasterSVG(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\"><g id=\"L1\"><title>Layer 1</title>"
      "</g></svg>");
  model.setCurrentTextFontFamily("DejaVu Sans");
  model.setCurrentTextFontSize(12);
  std::vector<std::string> nids;
  for (int i = 0; i < texts; ++i) {
    // Ten texts to a row, 220 apart for a width of 200. The integer division comes before the
    // multiplication: text 23 lands at x = 660, y = 800.
    const std::optional<std::string> nid =
        model.text().createAreaText(i % 10 * 220.0, i / 10 * 400.0, 200, 2000, false, std::nullopt);
    // A text that could not be made is left out, so the returned list can be shorter than `texts`.
    if (!nid) continue;
    model.text().setTextAttr({*nid}, "data-wexo-text", story, true);
    nids.push_back(*nid);
  }
  // The set-up leaves the history here, so that an undo() in a timed loop concerns the measured
  // change and not the making of the texts.
  model.resetUndo();
  return nids;
}

// Seconds pango-view takes to lay out `text` at 200 points wide, start-up
// subtracted; negative when it is missing or fails.
double pango_seconds(const std::filesystem::path& dir, const std::string& text, long* peak_kb) {
  const std::filesystem::path file = dir / "story.txt";
  const std::filesystem::path empty = dir / "empty.txt";
  if (!platform::write_file_atomically(file, text) || !platform::write_file_atomically(empty, " ")) return -1;
  auto run = [&](const std::filesystem::path& input, long* peak) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = korvi::testing::run_program_with_peak(
        {"pango-view", "-q", "--font=DejaVu Serif 12", "--width=200", "--wrap=word", "--output=" + (dir / "out.png").string(),
         input.string()},
        peak);
    // Wall time of the whole process, including its start and the writing of the PNG, which is why
    // the near-empty run has to be subtracted.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok ? seconds : -1.0;
  };
  // The peak of the baseline run is dropped; the caller gets the one measured on the full text.
  long ignored = 0;
  const double base = run(empty, &ignored);
  const double full = run(file, peak_kb);
  if (base < 0 || full < 0) return -1;
  // Runs of 0.040 s and 0.052 s give 0.012 s. If noise makes the baseline the slower one, the
  // floor keeps the result positive: a negative value means failure to the callers, and they
  // divide by the total.
  return std::max(full - base, 1e-6);
}

void BM_FamilyOn100AreaTexts_VsPango(benchmark::State& state) {
  if (!korvi::testing::program_on_path("pango-view")) {
    state.SkipWithError("pango-view is not installed (scripts/install-deps --bench)");
    return;
  }
  skiabridge::WexoSkiaModel model;
  std::string all;
  const std::vector<std::string> nids = make_area_texts(model, 100, words(300, 3));
  // The same 300 words as in the frames, 100 times over in one file, so that a single start-up is
  // subtracted for all of them.
  for (int i = 0; i < 100; ++i) all += words(300, 3) + "\n\n";
  korvi::testing::TempDir dir;
  double pango = 0;
  double korvi = 0;
  long pango_peak = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(model.text().setTextAttr(nids, "font-family", "DejaVu Serif", false));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Just the facade's call is reported as the iteration's time; the undo and both pango-view
    // runs below stay outside it.
    state.SetIterationTime(seconds);
    korvi += seconds;
    // Brings back the former family, so that the next iteration again has a real change to make.
    model.undo();
    const double peer = pango_seconds(dir.path(), all, &pango_peak);
    if (peer < 0) {
      state.SkipWithError("pango-view failed");
      return;
    }
    pango += peer;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["korvi_ms"] = korvi / n * 1000;
  state.counters["pango_ms"] = pango / n * 1000;
  // A ratio of totals equals the ratio of the means, since the iteration count cancels out.
  state.counters["korvi_over_pango"] = korvi / pango;
  state.counters["korvi_peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["pango_peak_rss_MiB"] = pango_peak / 1024.0;
}

void BM_FontPreview2000Chars_VsPango(benchmark::State& state) {
  if (!korvi::testing::program_on_path("pango-view")) {
    state.SkipWithError("pango-view is not installed (scripts/install-deps --bench)");
    return;
  }
  std::string story = words(400, 1);
  // resize() counts bytes. The 400 words make 2,259 bytes, so this cuts the tail and the 'a'
  // filler goes unused. The cut falls inside "typography"; with other words or another seed it
  // could split the two bytes of é and leave invalid UTF-8.
  story.resize(2000, 'a');
  skiabridge::WexoSkiaModel model;
  const std::vector<std::string> nids = make_area_texts(model, 1, story);
  korvi::testing::TempDir dir;
  double pango = 0;
  double korvi = 0;
  long pango_peak = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(model.text().setTextAttrPreview(nids, "font-family", "DejaVu Serif", false));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    korvi += seconds;
    // Takes the place of the undo in the other benchmark: the preview is dropped, untimed, before
    // the next one is asked for.
    model.text().clearTextPreview();
    const double peer = pango_seconds(dir.path(), story, &pango_peak);
    if (peer < 0) {
      state.SkipWithError("pango-view failed");
      return;
    }
    pango += peer;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["korvi_ms"] = korvi / n * 1000;
  state.counters["pango_ms"] = pango / n * 1000;
  state.counters["korvi_over_pango"] = korvi / pango;
  state.counters["korvi_peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["pango_peak_rss_MiB"] = pango_peak / 1024.0;
}

}  // namespace

// Manual time is needed because the bodies report through SetIterationTime. The fixed count bounds
// the untimed work: 5 iterations already start pango-view 10 times.
BENCHMARK(BM_FamilyOn100AreaTexts_VsPango)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FontPreview2000Chars_VsPango)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
